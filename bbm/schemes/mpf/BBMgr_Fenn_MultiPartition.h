// Scheme 93, "Fenn MultiPartition": three partitions one after the other, boot code
// from block 0, tokens from a settable block and the OS image from another up to the
// device end. Each partition's data skips its bad blocks from the partition's first
// block; the last blocks of the boot-code and tokens partitions are a reserve that
// absorbs them and that the image leaves unprogrammed.
//
// Beyond the layout:
//  - a block that a DUT's bad blocks push out of its partition (the host went on after
//    the budget report) gets no data on that DUT;
//  - reserve blocks outside the device are not withdrawn.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_FennMP : public BadBlockMgr {
 public:
  static constexpr const char* kBootMaxName = "FMP: BootCode Parition MaxBB";
  static constexpr const char* kTokensMaxName = "FMP: Tokens Parition MaxBB";
  static constexpr const char* kTokensStartName = "FMP: Tokens Parition Physical Block starts";
  static constexpr const char* kOsStartName = "FMP: OS Image Parition Physical Block starts";

  explicit BBMgr_FennMP(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The four settings and their checks, both reserves withdrawn (one commit).
  bool Initialize() override;
  // A reserve block: the highest block good on every DUT. Any other: the skip from its
  // partition's first block; ERR_ADDRESS past the device end on any DUT.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base window; no data for a DUT whose block left the partition.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then each DUT's count and the two budgets.
  bool BadBlocksReadNotify() override;
  ~BBMgr_FennMP() override;

  bool InReserve(uint32_t block) const;
  // The first block of the block's partition, and the first block after it.
  uint32_t PartitionStart(uint32_t block) const;
  uint32_t PartitionEnd(uint32_t block) const;

  uint32_t m_dwBootCodeMaxBB = 0;
  uint32_t m_dwTokensMaxBB = 0;
  uint32_t m_dwTokensPhyStartBlock = 0;
  uint32_t m_dwOSImagePhyStartBlock = 0;

 private:
  void Required(const char* name, const char* missing, uint32_t& value);
  // The DUT's checks up to the first that fails; false when the host answered stop.
  bool DutChecked(uint32_t dut);
};
