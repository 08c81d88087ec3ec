#include "ImxSupport.h"

#include <cstring>

#include "ErrorCodes.h"

uint8_t* ImxHostArea::Allocate(FlashProgAPI* api, uint64_t bytes, uint8_t fill, const char* message, uint16_t line,
                               const char* file) {
  if (m_area) return m_area;
  void* p = bytes == 0 || bytes > 0xFFFFFFFFu ? nullptr : api->MemAlloc(static_cast<uint32_t>(bytes));
  if (!p) api->ExceptionThrow(ERR_RUNTIME, line, file, message);
  std::memset(p, fill, static_cast<std::size_t>(bytes));
  m_api = api;
  m_area = static_cast<uint8_t*>(p);
  return m_area;
}

void ImxHostArea::Release() {
  if (m_area) m_api->MemFree(m_area);
  m_area = nullptr;
}
