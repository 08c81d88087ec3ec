// Pages that hold nothing but erased bytes are left unprogrammed: a freshly erased page
// already reads 0xFF, and leaving it alone keeps it writable for the target. Only a
// program operation skips them; Verify and Read still get the image page, so the chip
// is compared against it.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class ErasedPageSkip {
 public:
  ErasedPageSkip() = default;
  ErasedPageSkip(const ErasedPageSkip&) = delete;
  ErasedPageSkip& operator=(const ErasedPageSkip&) = delete;
  ~ErasedPageSkip();

  // The reference: page_bytes of 0xFF from the kernel heap (main and spare area, in
  // bytes on either bus). A refusal raises ERR_RUNTIME "No Enough Memory!".
  void Allocate(BadBlockMgr& scheme, uint32_t page_bytes);
  // In a program operation (host operation 3), a page equal to the reference: all four
  // data pointers null and the trace "Page Skip on Blk = %d, Page = %d\n".
  void Apply(BadBlockMgr& scheme, uint32_t block, uint32_t page, uint8_t* data[4]) const;

 private:
  uint8_t* m_erased_page = nullptr;
  uint32_t m_bytes = 0;
};
