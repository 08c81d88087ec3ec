// What the i.MX schemes share beyond their formats: a block of host memory that is always
// given back, refused with the scheme's own text.
#pragma once

#include <cstdint>

#include "ProgAPI.h"

// The one text for a geometry the family's formats cannot hold.
constexpr const char* kImxGeometryMessage = "Not supported NAND GEOMETRY ";

class ImxHostArea {
 public:
  ImxHostArea() = default;
  ~ImxHostArea() { Release(); }
  ImxHostArea(const ImxHostArea&) = delete;
  ImxHostArea& operator=(const ImxHostArea&) = delete;

  // bytes of host memory, every byte fill, unless the area exists already (then it is
  // returned as it is). A refusal, or a size beyond 32 bits, raises ERR_RUNTIME message
  // with the caller's line and file.
  uint8_t* Allocate(FlashProgAPI* api, uint64_t bytes, uint8_t fill, const char* message, uint16_t line,
                    const char* file);
  void Release();
  uint8_t* Get() const { return m_area; }

 private:
  FlashProgAPI* m_api = nullptr;
  uint8_t* m_area = nullptr;
};
