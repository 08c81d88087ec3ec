// Scheme 118, "Mirtek Bad Block Management": three fixed areas (blocks 0-383, 384-1023,
// 1024-2046), each filled with the image from its start, skipping its bad blocks; pages 0-7
// of block 0 are per DUT a 16 KB system block of the target's file system, recording every
// bad block met by the skip, each 512-byte sector with a Reed-Solomon code over GF(2^10).
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_MirtekQ4_Skip : public BadBlockMgr {
 public:
  static constexpr uint32_t kSysDataBytes = 16384;
  static constexpr uint32_t kSysPages = 8;
  static constexpr uint32_t kSysPageBytes = 2112;
  static constexpr uint32_t kSectorBytes = 528;
  static const char* const m_sBootDMSSSize;
  static const char* const m_sData1Size;
  static const char* const m_sData2Size;
  static const char* const m_nand_nfs_id;
  static const char* const m_ULVFS_SYS_VER;

  BBMgr_MirtekQ4_Skip(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The three sizes and their limits, the block maps, the selection, the base.
  bool Initialize() override;
  // The DUT's block map; a block between areas raises ERR_RUNTIME.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks(); }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Pages 0-7 of block 0: the DUT's system pages; every other page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base; when it goes on, maps, system data and system pages of every DUT.
  bool BadBlocksReadNotify() override;
  ~BBMgr_MirtekQ4_Skip() override;

  void BMPBufferGenerate();
  void MapBlocks(int dut);
  void init_system_block(int dut);
  void fill_q4_system_parameters(int dut);
  void gen_nand_system_block_image(int dut);
  void add_bad_block(int area, int block);
  static int getLogicalPartion(int block) { return block >= 1024 ? 2 : block >= 384 ? 1 : 0; }
  // The 8 parity bytes of the 520 bytes at source, written after them at destination (the
  // 520 bytes with every 4-byte group reversed, then the parity of what was written).
  void shm_gen_ecc520(const uint8_t* source, uint8_t* destination);
  // Parity of 520 bytes as they lie on the flash.
  static void ecc_gen_ecc(const uint8_t* written, uint8_t* parity);
  static uint32_t SwapEndian(uint32_t v) { return v << 24 | (v & 0xFF00u) << 8 | (v >> 8 & 0xFF00u) | v >> 24; }

  uint32_t m_dwData1Start = 384;
  uint32_t m_dwData2Start = 1024;
  uint32_t m_dwData2End = 2047;
  uint32_t m_dwBootDMSSSize = 0;
  uint32_t m_dwData1Size = 0;
  uint32_t m_dwData2Size = 0;
  uint32_t* m_dwBlockMap[4] = {};
  uint8_t* m_SysData_p[4] = {};
  uint8_t* m_SysPage_p[4] = {};
  uint8_t* m_CurSysData_p = nullptr;

 private:
  // Maps logical first .. end - 1 from physical from, skipping and recording bad blocks;
  // the next candidate afterwards.
  uint32_t MapArea(uint32_t dut, uint32_t first, uint32_t end, uint32_t from);
};
