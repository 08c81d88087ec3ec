#include "SkipSupport.h"

#include <cstdlib>
#include <cstring>

#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/Heap.h"

void RequireLargePage(BadBlockMgr& scheme) {
  if (scheme.m_spare_size != 64)
    HOST_RAISE(scheme.m_prog_api_p, ERR_RUNTIME, "Only Large page devices supportted by this BBM now");
}

void RaiseNoMemory(BadBlockMgr& scheme) {
  HOST_RAISE(scheme.m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  // The compiler does not carry [[noreturn]] through a virtual call.
  std::abort();
}

uint8_t* HeapPageFilled(BadBlockMgr& scheme, uint32_t bytes, uint8_t fill) {
  auto* page = static_cast<uint8_t*>(bytes ? heap_alloc(bytes) : nullptr);
  if (!page) RaiseNoMemory(scheme);
  std::memset(page, fill, bytes);
  return page;
}

const char* ModuleBuildTime() { return __DATE__ " " __TIME__; }
