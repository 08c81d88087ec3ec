// Scheme 249, "Multi bad block scheme multi partition style" (the BCH-4 twin of 243): large
// pages whose controller stores a 4-bit BCH code after every 512-byte sector. The first
// partitions up to "ALG_MBBS: BBS 0 partition" keep their blocks in place, checked in
// groups (a boot loader kept in several copies: a group needs one good block); the others
// skip their bad blocks; and a Linux-MTD-style table pair with a version byte lives in a
// reserved area at the device's top. The table is read back at every power-up: when every
// chip has one, its bad blocks replace the factory scan and it is written again with the
// next version. Blocks named by "Good Block %d number" must be good.
#pragma once

#include <cstdint>

#include "schemes/mpf/BBMgr_Qualcomm.h"
#include "ImxSupport.h"
#include "schemes/mpf/QmpPartitions.h"

class BBMgr_MBBS_MPF_BCH4 : public BBMgr_Qualcomm {
 public:
  static constexpr uint32_t kMainBytes = 2048;
  static constexpr uint32_t kSpareBytes = 64;
  static constexpr uint32_t kMaxBlocks = 4 * kMainBytes;
  // Logical spare bytes: the codes at 8s, the signature at 56, the version at 60.
  static constexpr uint32_t kSignatureAt = kMainBytes + 56;
  static constexpr uint32_t kVersionAt = kMainBytes + 60;
  static constexpr uint8_t m_sTableMagic[2][4] = {{0x42, 0x62, 0x74, 0x30}, {0x31, 0x74, 0x62, 0x42}};
  static constexpr uint8_t m_saBBMark[4] = {0xFC, 0xF3, 0xCF, 0x3F};

  explicit BBMgr_MBBS_MPF_BCH4(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  // Page 0 of logical n - 1 and n - 2: each DUT's table with its codes, in the physical
  // layout; their other pages: nothing; a DUT without a block: nothing.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks; a bad block that must be good fails its DUT (the host's stop ends
  // the power-up); the maps and the tables.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return true; }
  int BB_QueryStyle() override { return 2; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override;
  int BB_TableGetNumPages() override { return static_cast<int>(m_bbt_reserved); }
  int BB_GetBadBlockInfo(uint8_t* table) override;
  ~BBMgr_MBBS_MPF_BCH4() override;

  void MapBlocks();
  void MapBlocks_Branch1(uint32_t dut, uint32_t first, uint32_t last);
  void MapBlocks_Branch2(uint32_t dut, uint32_t first);
  void MapBlocks_BBT(uint32_t dut, uint32_t reserved);
  void CreateBBT();
  bool IsPartitionUsed(uint32_t n) const { return m_part.IsPartitionUsed(n); }
  // Sector s's 512 bytes and 8 code bytes at 520s, then the spare bytes from 32 on; and back.
  void ConvertLogicPageToPhysicalPage(const uint8_t* logic, uint8_t* phys);
  void ConvertPhysicalPageToLogicPage(const uint8_t* phys, uint8_t* logic);

  uint8_t* LogicPage(uint32_t dut) const { return m_pages.Get() + std::size_t{m_page_sz_bytes} * dut; }
  uint8_t* PhysPage(uint32_t dut) const { return m_pages.Get() + std::size_t{m_page_sz_bytes} * (kDuts + dut); }

  QmpPartitions m_part;  // End = Start + Size - 1; the names are formatted
  uint32_t m_bbs_last = 0;
  uint8_t* m_bad_flags[kDuts] = {};
  uint8_t* m_must_be_good = nullptr;
  uint32_t m_bbt_location = 0;
  uint32_t m_bbt_reserved = 4;
  uint32_t m_group_size = 3;
  uint32_t m_bbt_init_version = 0;
  uint8_t m_bbt_reset_version = 0;
  uint8_t m_BBTExist = 0;
  uint32_t* m_block_map[kDuts] = {};
  // Per block, 1: no physical block on the DUT, so no data there (the map names the
  // block's own number).
  uint8_t* m_no_data[kDuts] = {};

 private:
  void PartitionsRead();
  void Deselect();
  void GoodBlocksRead();

  ImxHostArea m_pages;  // four logical pages, four physical ones, one page of read-back words
  ImxHostArea m_arrays;  // the maps, the flags, the must-be-good array
};

// The 4-bit BCH code of 512 bytes over GF(2^13) of x^13 + x^11 + x^10 + x^9 + x^7 + x^4 + 1:
// the data MSB first, the 52 parity bits highest power first and 12 zero bits; reads
// data[0 .. data_bytes - 1], writes out[0 .. out_bytes - 1].
void BCH_4bits_m13(const uint8_t* data, uint8_t* out, uint32_t data_bytes, uint32_t out_bytes);
