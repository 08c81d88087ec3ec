// The object buffer: last in, first out. Elements are aligned for any type (objects
// with 64-bit fields and pointers are placed here), so a request of 0 bytes takes one
// alignment unit.
#include <cstdio>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "SourceFile.h"
#include "ose/dbgprintf.h"

namespace {

alignas(LM_Phapi::kBufAlign) constinit uint8_t PsHeapBuff[LM_Phapi::kBufBytes] = {};
// bounds[0] is the buffer start, bounds[i] the end of element i.
constinit uint32_t g_bounds[LM_Phapi::kBufMaxElements + 1] = {};
constinit uint32_t g_elements = 0;
constinit uint32_t g_high_water = 0;

}  // namespace

void* LM_Phapi::AlignedBufGet(uint32_t size) {
  if (g_elements == kBufMaxElements) {
    ExceptionThrow(ERR_ALIGNED_BUF, __LINE__, THIS_MODULE, "too many elements allocated");
    return nullptr;
  }
  const uint32_t asked = size ? size : 1;
  const uint32_t start = g_bounds[g_elements];
  const uint64_t end = start + (uint64_t{asked} + kBufAlign - 1) / kBufAlign * kBufAlign;
  if (end > kBufBytes) {
    char text[48];
    std::snprintf(text, sizeof text, "unable to alloc %u bytes", static_cast<unsigned>(asked));
    ExceptionThrow(ERR_ALIGNED_BUF, __LINE__, THIS_MODULE, text);
    return nullptr;
  }
  g_bounds[++g_elements] = static_cast<uint32_t>(end);
  if (end > g_high_water) g_high_water = static_cast<uint32_t>(end);
  return PsHeapBuff + start;
}

void LM_Phapi::AlignedBufFree(void*) {
  if (g_elements == 0) {
    dbgprintf("LM_Phapi::AlignedBufFree: no element in place\n");
    return;
  }
  --g_elements;
}

uint32_t LM_Phapi::AlignedBufElements() { return g_elements; }
uint32_t LM_Phapi::AlignedBufHighWater() { return g_high_water; }

void LM_Phapi::AlignedBufReset() {
  g_elements = 0;
  g_high_water = 0;
}
