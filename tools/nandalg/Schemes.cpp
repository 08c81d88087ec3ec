/*
 * Builds the scheme listing by asking each registry entry's own query function for its name, id
 * and file name, one tab-separated line per entry.
 */
#include "Schemes.h"

#include <cstdint>

#include "BBSchemeRegistry.h"

namespace runner {

std::string SchemeList() {
  const BBSchemeRegistry& registry = BBSchemeRegistry::Process();
  std::string text;
  for (int i = 0; i < registry.Count(); ++i) {
    const BadBlockMgr::BBSchemeQuery query = registry.Entry(i);
    void* name = nullptr;
    void* id = nullptr;
    void* file = nullptr;
    // The id is not tested for null: it is an integer carried in the pointer, so zero prints as 0.
    if (!query || !query(BadBlockMgr::BBQ_NAME, &name) || !query(BadBlockMgr::BBQ_UNIQUE_ID, &id) ||
        !query(BadBlockMgr::BBQ_FILE_NAME, &file) || !name || !file) {
      text += "?\tError querying BadBlocking Scheme\t?\n";
      continue;
    }
    text += std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id))) + "\t" +
            static_cast<const char*>(name) + "\t" + static_cast<const char*>(file) + "\n";
  }
  return text;
}

}  // namespace runner
