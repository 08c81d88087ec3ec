// Scheme 84, "Skip with WKT": Skip's layout for the image body, and the image's last four
// blocks, whose page 0 holds the WKT boot descriptor, on each chip's top good blocks. The
// descriptor's block numbers, written for a chip without bad blocks, are moved per chip to
// where the programmer puts the blocks, and the page's codes are computed again. Pages are
// 2048 + 64 bytes on an 8-bit bus, four 528-byte sectors.
#pragma once

#include "BadBlockMgr.h"
#include "ImxSupport.h"
#include "SpecialBBmarkTable.h"

class BBMgr_Skip_WKT : public BadBlockMgr {
 public:
  static constexpr uint32_t kDescriptorBlocks = 4;

  BBMgr_Skip_WKT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base, the mark table once (8-bit bus only), the four page buffers where absent.
  bool Initialize() override;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override { BlockNumTranslate(logical, phys, 0); }
  // N: the smaller of the image blocks and the device blocks less the bad-block budget.
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks(); }
  // The descriptor blocks are not read.
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet() - kDescriptorBlocks; }
  // Page 0 of the last four image blocks: per DUT, the image's page with its descriptor
  // patched; every other page the image's, for all DUTs.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // Only while there is a table: the engine's scan reads it.
  bool HasSpecialBBmark() override { return m_mark_table != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_mark_table; }
  ~BBMgr_Skip_WKT() override;
  // The body (logical below N - 4) by Skip's translation from first (ERR_ADDRESS for any DUT
  // past the device); the last four blocks at the top of each chip, below its bad blocks there.
  virtual void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t first);

  SpecialBBmarkTable m_mark_table = nullptr;

 private:
  // DUT dut's descriptor in page: fields 52 and 68, the entries, the codes.
  void DescriptorPatch(uint32_t dut, uint8_t* page) const;
  // v plus the DUT's leading listed bad blocks that lie at or below the growing result.
  uint32_t SkippedOver(uint32_t dut, uint32_t v) const;

  ImxHostArea m_page_area;  // one page per DUT
};
