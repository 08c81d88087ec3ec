// Host memory for the device-layout schemes' pages, maps and tables: a refusal is an
// ERR_RUNTIME error of the caller's module instead of a null the scheme would write through.
#pragma once

#include <cstdint>

#include "ProgAPI.h"

// bytes of host memory, every byte fill; raises ERR_RUNTIME "Unable to allocate memory" with
// the caller's line and file when the host refuses (or bytes is 0).
void* DeviceHostAlloc(FlashProgAPI* api, uint32_t bytes, uint8_t fill, uint16_t line, const char* file);
// Returns p to the host when set, and nulls it.
template <class T>
void DeviceHostFree(FlashProgAPI* api, T*& p) {
  if (p) api->MemFree(p);
  p = nullptr;
}
