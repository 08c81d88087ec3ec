#include "DeviceHostMemory.h"

#include <cstring>

#include "ErrorCodes.h"

void* DeviceHostAlloc(FlashProgAPI* api, uint32_t bytes, uint8_t fill, uint16_t line, const char* file) {
  void* p = bytes ? api->MemAlloc(bytes) : nullptr;
  if (!p) api->ExceptionThrow(ERR_RUNTIME, line, file, "Unable to allocate memory");
  std::memset(p, fill, bytes);
  return p;
}
