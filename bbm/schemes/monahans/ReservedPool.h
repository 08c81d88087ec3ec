// What the family's reserved-pool schemes share: the chip's last R blocks kept out of the
// image's selection, per socket R replacement words and one table page in host memory,
// the image blocks below the pool, and each power-up's table per socket, or a failure
// report for a socket with more bad blocks than the pool holds.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "ImagePageInfo.h"

namespace reserved_pool {
constexpr const char* kMemoryMessage = "No Enough memory allocated\n";
// The chip's last `reserved` blocks leave the program, verify and read selection.
void Deselect(FlashProgAPI* api, uint32_t dev_blocks, uint32_t reserved);
// Posts "Found too many bad blocks: ..." for the DUT and reports it failing in READ;
// true when the host answered stop.
bool OverflowReport(FlashProgAPI* api, uint32_t dut, uint32_t found, uint32_t reserved);
}  // namespace reserved_pool

class ReservedPoolScheme : public BadBlockMgr {
 public:
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override { BlockNumTranslate(logical, phys, 0); }
  // min(image blocks, blocks below the pool).
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The image's own page, never a table.
  void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) override {
    BadBlockMgr::PageDataGetRead(block, page, data, info);
  }
  // After the base checks: TableBuild for each socket the pool holds; any other socket is
  // reported and gets NoTable. True: a report was refused.
  bool BadBlocksReadNotify() override;
  ~ReservedPoolScheme() override;
  // The scheme's translation; ERR_ADDRESS for a result at or beyond the device end.
  virtual void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) = 0;

  uint32_t m_dwRsvBlocks;     // R
  uint32_t m_dwRsvAreaEnd;    // E, the block above the pool
  uint32_t* m_RelocBlk_p[4];  // per DUT, R replacements in list order (host memory)
  uint8_t* m_RelocPage_p[4];  // per DUT, the table page or table buffer (host memory)

 protected:
  ReservedPoolScheme(const char* file, uint32_t reserved, BB_SCHEME_CTOR_PARAMS);

  // The pool's blocks out of the selection, then the buffers where a DUT has none yet
  // (refused: ERR_RUNTIME kMemoryMessage).
  void PoolPrepare();
  virtual void TableBuild(uint32_t dut) = 0;
  // A socket the pool cannot hold keeps its blocks where they are and an erased table,
  // rather than what an earlier power-up left.
  virtual void NoTable(uint32_t dut);
  // R from the required "MON: Number of Reserved blocks" (preset 16), then PoolSizeCheck.
  void MonPoolSizeRead();
  // Refuses an R above the chip's blocks ("the value of '<setting>' is over range!") or one
  // whose table and the image bytes behind it do not fit the main area ("No Enough space
  // for the BB table\n"); then the trace line of R.
  void PoolSizeCheck(const char* setting);
  // Replacements of the DUT that its translation may use.
  uint32_t Relocated(uint32_t dut) const { return m_reloc_cnt[dut]; }
  void RelocatedSet(uint32_t dut, uint32_t n) { m_reloc_cnt[dut] = n; }
  // Listed blocks x of the DUT with low <= x < high.
  uint32_t ListedIn(uint32_t dut, uint64_t low, uint64_t high) const;
  // ERR_ADDRESS for any result at or beyond the device end.
  void RangeCheck(const uint32_t phys[4]);
  const char* File() const { return m_file; }

 private:
  const char* m_file;
  uint32_t m_reloc_cnt[4] = {};
};
