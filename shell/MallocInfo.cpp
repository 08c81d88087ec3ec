// Allocation bookkeeping: a list of live allocations with where they were made, for
// tracing leaks.
#include <cinttypes>
#include <cstring>
#include <vector>

#include "LM_Phapi.h"
#include "ose/dbgprintf.h"

namespace {

struct MallocInfo {
  void* p;
  int line;
  char file[101];  // up to 100 characters
};

constinit std::vector<MallocInfo> g_list;

}  // namespace

void AddMallocInfo(void* p, int line, const char* file) {
  MallocInfo info{p, line, {}};
  if (file) std::strncpy(info.file, file, sizeof info.file - 1);
  g_list.push_back(info);
}

void RemoveMallocInfo(void* p) {
  for (auto it = g_list.begin(); it != g_list.end(); ++it) {
    if (it->p == p) {
      g_list.erase(it);
      return;
    }
  }
  dbgprintf("DynPtrArray::Remove: element not in list\n");
}

void DumpMallocInfo() {
  dbgprintf("DumpMallocInfo:\n");
  for (const MallocInfo& info : g_list)
    dbgprintf("MALLOC: p=0x%" PRIXPTR ", %s line %d\n", reinterpret_cast<uintptr_t>(info.p), info.file, info.line);
}

void MallocInfoTestReset() { g_list.clear(); }
