// Small pieces the whole-device skip variants share: the large-page check, the memory
// refusal, a filled heap page and the build time one of them traces.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

// The schemes written for large-page chips only: a spare area other than 64 bus words
// raises ERR_RUNTIME "Only Large page devices supportted by this BBM now".
void RequireLargePage(BadBlockMgr& scheme);

// A refused heap or host allocation: ERR_RUNTIME "No Enough Memory!". Never returns.
[[noreturn]] void RaiseNoMemory(BadBlockMgr& scheme);

// bytes of the kernel heap, every byte fill; a refusal raises as above. Give it back
// with heap_free.
uint8_t* HeapPageFilled(BadBlockMgr& scheme, uint32_t bytes, uint8_t fill);

// The module's build time, one text for the whole build ("Mmm dd yyyy hh:mm:ss").
const char* ModuleBuildTime();
