// Scheme 174, "Brannock NAND": the user area stays at its own block numbers and each of its
// bad blocks goes to a replacement in a pool near the end of the device. Five table
// blocks, per DUT on the chip's top good blocks, carry two copies of the block map (where
// each bad block went) and three of a 2-bit-per-block bad-block table, each table page with
// a 3-byte code per 512-byte sector and the first page of each block with its marker.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "SpecialBBmarkTable.h"

class BBMgr_Brannock_NAND : public BadBlockMgr {
 public:
  static constexpr uint32_t kTableBlocks = 5;
  static const char* const BBM1_MARKER;
  static const char* const BBM0_MARKER;
  static const char* const BBT1_MARKER;
  static const char* const BBT0_MARKER;
  static const char* const NFI_MARKER;

  BBMgr_Brannock_NAND(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base, the blank page and the tables (heap), the mark table (host memory, once).
  bool Initialize() override;
  // The user area in place or on its replacement; the table blocks on the top good blocks.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks(); }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The table blocks per DUT (table pages with their codes, or the blank page); every other
  // page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base; then the table blocks selected, the device's top deselected, the tables built.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return true; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_SpecialBBMark_p; }
  ~BBMgr_Brannock_NAND() override;
  // Both tables of every DUT, and the replacements in word 1 of the list entries.
  virtual void MapTableGenerate();
  // The (j + 1)-th block at or above the pool's start not listed for the DUT.
  virtual uint32_t FindReplacement(uint32_t block, uint16_t j, int dut);
  virtual void UPDATE_BBT(uint32_t block, uint8_t* table);
  virtual uint16_t UPDATE_BBM(uint32_t block, uint8_t* table, uint32_t replacement);
  virtual void InsertTableMarker(uint32_t logical, uint8_t* page);

  // The 3-byte code of a 512-byte sector read as 256 words (bus 2: bus words, high byte
  // first in memory; bus 1: byte pairs, little-endian).
  static void ECC_Hamming_3BYTE(const uint8_t* sector, uint8_t* code, uint8_t bus);

  uint8_t* m_BlankPage_p = nullptr;
  uint32_t m_dwBBTPages;
  uint16_t m_usMarkerLen;
  uint32_t m_dwBoundaryBlock;
  uint8_t* m_BBT_p[4] = {};
  uint8_t* m_BBM_p[4] = {};
  SpecialBBmarkTable m_SpecialBBMark_p = nullptr;

 private:
  uint32_t MainBytes() const { return m_page_size * m_dev_word_size; }
  uint32_t BBMPages() const;
  uint32_t PoolStart() const { return m_dev_blocks - m_blk_bad_max - kTableBlocks; }
  uint32_t TableFirst() const { return m_img_blocks - m_blk_bad_max - kTableBlocks; }
  void MarkTableBuild();
  void PageCodesPut(uint8_t* page) const;
  // Bus word w of a page on a 16-bit bus, as the engine hands it (high byte first).
  static void WordPut(uint8_t* page, uint32_t w, uint16_t v);
};
