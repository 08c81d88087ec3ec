// Scheme 172, "XSR with ADI solution": the XSR layout behind a boot-code area. Blocks 0 to
// 7 hold "BootCode SizeBlock" blocks of boot code with plain bad-block skipping; the image
// is mapped block for block from there, bad blocks of the locked (from block 8) and
// unlocked parts replaced from the RBA; six control blocks per DUT carry a partition
// table of version 0x00010000, both LPCB headers naming each other's block, an empty map
// as a sixth sector and the ADI code in the spare of 2048-byte control pages.
#pragma once

#include "XsrFamily.h"

class BBMgr_ADI_XSR : public BBMgr_XsrFamily {
 public:
  static constexpr uint32_t kBootBlocks = AdiBootArea::kBlocks;

  BBMgr_ADI_XSR(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions, the budget, the buffers, the RBA and boot settings and their checks;
  // the boot blocks past the boot code and the RBA past the control blocks deselected.
  bool Initialize() override;
  // Boot blocks skip bad blocks; RBA start + k is control block k; any other block is
  // itself or its replacement.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base check, then per DUT too many bad blocks for the boot code; then the sets.
  bool BadBlocksReadNotify() override;
  ~BBMgr_ADI_XSR() override;

  // The ADI code of the sector's 512 bytes.
  static void GetECC(const uint8_t* sector, uint8_t* code);

  static constexpr const char* kBootSizeName = AdiBootArea::kSizeName;
  uint32_t m_dwBootLoaderBlks = 0;
};
