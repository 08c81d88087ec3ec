#include "ErasedPageSkip.h"

#include <cstring>

#include "SkipSupport.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kHostOpProgram = 3;

}  // namespace

ErasedPageSkip::~ErasedPageSkip() { heap_free(m_erased_page); }

void ErasedPageSkip::Allocate(BadBlockMgr& scheme, uint32_t page_bytes) {
  if (m_erased_page) return;
  m_erased_page = HeapPageFilled(scheme, page_bytes, 0xFF);
  m_bytes = page_bytes;
}

void ErasedPageSkip::Apply(BadBlockMgr& scheme, uint32_t block, uint32_t page, uint8_t* data[4]) const {
  const uint32_t* op = scheme.m_prog_api_p->CurrentOpGet();
  if (!op || *op != kHostOpProgram || !m_erased_page || !data[0]) return;
  if (std::memcmp(data[0], m_erased_page, m_bytes) != 0) return;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) data[d] = nullptr;
  dbgprintf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(block), static_cast<int>(page));
}
