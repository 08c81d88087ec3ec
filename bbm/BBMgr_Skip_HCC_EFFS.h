// Scheme 166, "Skip HCC EFFS": Skip's layout, with the last page of logical block 0
// replaced by each chip's bad-block information page for the HCC EFFS file system: a
// magic number, a checksum, the chip's list of bad blocks, and in the spare area a code
// over the main area and a second magic number. A 2048-byte main area with at least 12
// spare bytes.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"
#include "TablePages.h"

class BBMgr_Skip_HCC_EFFS : public BBMgr_OwnPages<BBMgr_Skip_HCC_EFFS, BBMgr_Skip> {
 public:
  static constexpr uint32_t kMainBytes = 2048;
  static constexpr uint32_t kSpareBytesUsed = 12;
  static constexpr uint32_t kChecksumInit = 1;

  BBMgr_Skip_HCC_EFFS(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  ~BBMgr_Skip_HCC_EFFS() override;

  bool OwnPage(uint32_t block, uint32_t page) const { return block == 0 && page == m_pages_per_blk - 1; }
  // Every chip's page, whatever the base checks found.
  void OwnPagesBuild();

  // The checksum: a CRC taken least significant bit first with 0x84088000 (0x00011021
  // reflected), no final inversion. One byte into crc:
  static uint32_t CRC32Helper(uint32_t crc, uint8_t byte);
  // Over length bytes from kChecksumInit; the result also goes to out, u32 LE.
  static uint32_t CalculateECC_Page63_CRC32(const uint8_t* data, uint32_t length, uint8_t out[4]);
  // Over kMainBytes: the XOR of 0xFFFF x (k + 1) for every set bit k = 8 x byte + bit.
  static uint32_t CalculateECC_SpareArea(const uint8_t* main);

  uint32_t m_page_bytes;

 private:
  void InfoPageBuild(uint32_t dut);
};
