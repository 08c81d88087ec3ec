// Scheme 39, "Skip FennOne": Skip's layout, with page 15 of logical block 0 (the first
// good block of each chip) replaced by the chip's own table of its bad blocks, framed
// by two signatures and closed by a CRC-32 in the spare area. At most two of physical
// blocks 0-3 may be bad. Defined for byte-wide pages only.
#pragma once

#include <array>
#include <cstdint>

#include "BBMgr_Skip.h"
#include "TablePages.h"

class BBMgr_Skip_FennOne : public BBMgr_OwnPages<BBMgr_Skip_FennOne, BBMgr_SkipLayout> {
 public:
  static constexpr uint32_t kTablePage = 15;
  static constexpr uint32_t kEarlyBlocks = 4;
  static constexpr uint32_t kEarlyBadAllowed = 2;

  BBMgr_Skip_FennOne(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Refuses a 16-bit bus and a bad-block budget the page cannot list; the page buffers.
  bool Initialize() override;
  ~BBMgr_Skip_FennOne() override;

  bool OwnPage(uint32_t block, uint32_t page) const { return block == 0 && page == kTablePage; }
  // After the base checks: each chip's table page and the early-bad-block rule, whose
  // reports never stop the power-up.
  void OwnPagesBuild();

  // CRC-32 (0x04C11DB7, most significant bit first) by the unaugmented register method:
  // the first four bytes, complemented, start the register, every further byte is
  // shifted in, the result is complemented. The same as the CRC-32/BZIP2 of all but the
  // last four bytes XOR those four read most significant byte first. length >= 4.
  static constexpr std::array<uint32_t, 256> crc32_init() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
      table[i] = r;
    }
    return table;
  }
  static uint32_t calc_crc(const uint8_t* data, uint32_t length);

  uint32_t m_signature_1 = 0;
  uint32_t m_signature_2 = 0;
  uint32_t m_entries[4] = {};

 private:
  void TableBuild(uint32_t dut);
};
