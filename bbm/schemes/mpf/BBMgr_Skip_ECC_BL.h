// Scheme 261, "Skip ECC BL": the QMP partition scheme for a boot loader that finds its
// own blocks around the bad ones. Page 0 of block 0 carries, per socket, the physical
// blocks of logical blocks 1 to 32 on that socket in main bytes 8-39 (low 8 bits each),
// and a SmartMedia code of each 256-byte chunk of the main area at the start of the
// spare area; the rest of that spare area is erased.
//
// The boot page is laid out for a main area of 2048 bytes, the only size the scheme
// takes (in bytes, on either bus).
#pragma once

#include <cstdint>

#include "QmpFamily.h"

// The code of one 256-byte chunk as the boot loader checks it: the inverted line
// parities (first byte L7 L'7 .. L4 L'4, second byte L3 L'3 .. L0 L'0, where Lj is the
// parity of the bytes whose index has bit j set and L'j of those where it is clear)
// and the column byte (~CP5..CP0 << 2) | 3. Stored second line byte, first line byte,
// column byte.
void SmartMediaChunkEcc(const uint8_t* chunk, uint8_t out[3]);

class BBMgr_Skip_ECC_BL : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_Skip_ECC_BL(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The family's, then each DUT's block table and boot page buffer from the host, all
  // 0xFF (ERR_RUNTIME "No Enough Memory!" when refused).
  bool Initialize() override;
  // The family's; then, whatever the host answered, each DUT's block table from its map.
  bool BadBlocksReadNotify() override;
  // The family's page; page 0 of block 0 per DUT with its boot page.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgr_Skip_ECC_BL() override;

  // Per DUT: byte k is the low 8 bits of logical block k + 1's physical block (k = 0..32;
  // byte 33 stays 0xFF). Host memory.
  uint8_t* m_boot_block_table[kDuts] = {};
  // Per DUT: the boot page as last built, m_full_page_sz_bytes + 100 bytes of host memory.
  uint8_t* m_boot_page[kDuts] = {};

 private:
  void BootPageBuild(uint32_t dut, const uint8_t* image_page);
};
