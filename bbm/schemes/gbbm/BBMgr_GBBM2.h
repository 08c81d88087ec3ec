// Scheme 33, "Samsung GBBM2": the image area from "UBA area: Start block" on, its bad
// blocks replaced from the reserved block area, and three control blocks per DUT: the
// unlocked-area control block ("ULOCKPCH" twice, two erased pages, then the unlocked-area
// map in every page), its partner left erased, and the locked-area control block in the
// last good block ("LOCKPCHD" twice, the image's own pages 2 and 3, then the locked-area
// map). Pages of 2048 bytes get composed control pages; 2048-word pages are not served.
#pragma once

#include "GbbmFamily.h"

class BBMgr_GBBM2 : public BBMgr_GbbmFamily {
 public:
  BBMgr_GBBM2(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The budget, the buffers, the areas, "OS: Start block" and "OS: Number of blocks"
  // (required, not used), the checks; the three control blocks selected.
  bool Initialize() override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~BBMgr_GBBM2() override;

  // Named, never read.
  static constexpr const char* kPartitionSignature1 = "Partition Info Signature (first half)";
  static constexpr const char* kPartitionSignature2 = "Partition Info Signature (second half)";
  static constexpr const char* kPartitionVersion = "Partition Info version";
  static constexpr const char* kVersionPartition0 = "Version Partition 0";
  static constexpr const char* kVersionPartition1 = "Version Partition 1";
  // Required, not used.
  static constexpr const char* kOsStart = "OS: Start block";
  static constexpr const char* kOsBlocks = "OS: Number of blocks";
};
