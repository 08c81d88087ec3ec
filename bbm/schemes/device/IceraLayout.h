// The ICERA boot layout shared by schemes 152 and 240: header blocks at the start of the
// chip (a header page with the boot-copy addresses and a bad-block bitmap page, both per
// DUT and coded), boot-code copies skipping the bad blocks of their area, and up to five
// file-system partitions, each skipping inside its own range with its own budget. At
// power-up the bitmap pages are read back, so that a chip programmed earlier keeps the
// bad blocks it recorded. The two schemes differ only in the code their header and bitmap
// pages carry (and one header field); a scheme class supplies those.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "schemes/bbt/ImxSupport.h"

class IceraLayout : public BadBlockMgr {
 public:
  static constexpr uint32_t kPartitions = 5;
  static constexpr uint32_t kFragmentBytes = 528;

  static const char* const SPNAMEs_FILESYSTEMPRTs_START_BLK[kPartitions];
  static const char* const SPNAMEs_FILESYSTEMPRTs_DATABLKs[kPartitions];

  // class_name names the scheme in its trace lines.
  IceraLayout(BB_SCHEME_CTOR_PARAMS, const char* class_name);

  bool Initialize() override;
  // Header blocks as they are; the boot area skips from H; a partition from its start,
  // a block in no partition from F.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks(); }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Pages 0 and 1 of a header block per DUT (header, bitmap); with bad header blocks
  // allowed, nothing for a DUT whose header block is bad.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then each DUT's header, boot and partition budgets.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
  int BB_QueryStyle() override { return 2; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  // Every active DUT's bitmap page of header block index, checked, merged.
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_dwNumHeaderCpy); }
  // The merged bitmaps, once every copy was accepted.
  int BB_GetBadBlockInfo(uint8_t* table) override;
  ~IceraLayout() override;

  // The first partition in use that holds block; -1 when none.
  int FindFSPartition(int block) const;
  // The header checksum: sums of three bytes of each group, folded by OR, complemented.
  static uint32_t CalculateChecksumI4(const uint8_t* data, int bytes);

  uint32_t m_dwRBAStart = 0;
  uint32_t m_dwRBASize = 0;
  uint32_t m_dwUBAStart = 0;
  uint32_t m_dwUBASize = 0;
  int32_t m_iLastTablePage = -1;
  uint8_t* m_BadBlockInfo_p = nullptr;
  uint32_t m_dwNumHeaderCpy = 4;
  uint32_t m_dwMaxBBallowedWithinHeaderArea = 0;
  uint32_t m_dwBootCodeBlocks = 1;
  uint32_t m_dwBootCodeCopies = 4;
  uint32_t m_dwImageFSStartBlock = 16;
  uint32_t m_dwFSPartStart[kPartitions] = {};
  uint32_t m_dwFSPartBlocks[kPartitions] = {};
  int32_t m_iFSPartMaxBB[kPartitions] = {};
  uint32_t m_dwBootSpareBlocks = 0;

 protected:
  // Whether partition i has data blocks below the image's end.
  bool PartitionInUse(uint32_t i) const;
  // The page's codes, written in place; the page is in the device's byte order.
  virtual void PageCodesPut(uint8_t* page) = 0;
  // Whether a bitmap page read back (device order) carries intact codes; may trace.
  virtual bool PageCodesIntact(int index, uint32_t dut, uint8_t* page) = 0;
  // Header bytes the scheme adds for DUT d (device order), before the checksum.
  virtual void HeaderFieldsPut(uint8_t* page, uint32_t dut) { (void)page, (void)dut; }
  // Byte offset of fragment f's code in the page.
  uint32_t CodeOffset(uint32_t f) const { return m_mainarea_sz_bytes + 8 + 16 * f; }
  uint32_t Fragments() const { return m_page_sz_bytes / kFragmentBytes; }

  const char* m_class_name;
  uint8_t* m_HeaderBuf_p[4] = {};
  uint8_t* m_BBTBuf_p[4] = {};
  uint8_t* m_EccBuf_p[4] = {};

 private:
  void HeaderBuild(uint32_t dut, uint32_t block, const uint8_t* image, const uint32_t boot_first[4][4]);
  void BitmapBuild(uint32_t dut);
  // Reads DUT d's page (16 bits per bus word) into its code buffer, in device order.
  void ReadPageToDeviceOrder(uint32_t dut, uint16_t* read);

  ImxHostArea m_pages;  // the twelve page buffers, one after the other
};
