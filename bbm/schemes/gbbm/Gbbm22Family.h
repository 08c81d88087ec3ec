// The GBBM 2.2 schemes: the reserved-area layout with six control blocks per DUT and the
// seven-page set (two "ULOCKPCH" headers naming each other, "LOCKPCHD" naming its
// partner, a partition table from "NumOfPartEntry" and the numbered partition settings,
// four-sector block maps and the EPIA page), the set pages kept in the host's work
// space, composed 2048-byte control pages with the complemented SmartMediaECC of each
// control sector. The two schemes differ only in whether the first image page of an
// operation rebuilds the sets.
#pragma once

#include "GbbmFamily.h"

class BBMgr_Gbbm22Family : public BBMgr_GbbmFamily {
 public:
  static constexpr uint32_t kWorkSpacePages = 4 * 7;

  // The partition list, the budget, the work space (ERR_WORKSPACE "Work Space not large
  // enough, check Database !!!" when it cannot hold the 28 set pages), the areas, "EPIAID",
  // "EPIASize" and the optional "EPIAInf1", "EPIAInf2" texts, the checks; the six control
  // blocks selected.
  bool Initialize() override;
  // Control blocks 0, 1, 3 and 5 are erased but for the 2048-byte pages of block 3; 2 holds
  // the unlocked-area header and map, 4 the locked-area header, partition table and map.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

  static constexpr const char* kPartCountName = "NumOfPartEntry";
  static constexpr const char* kEpiaIdName = "EPIAID";
  static constexpr const char* kEpiaSizeName = "EPIASize";
  static constexpr const char* kEpiaInf1Name = "EPIAInf1";
  static constexpr const char* kEpiaInf2Name = "EPIAInf2";

 protected:
  // rebuild_each_operation: block 0 page 0 runs PCBBufferGenerate again first.
  BBMgr_Gbbm22Family(bool rebuild_each_operation, const char* module, BB_SCHEME_CTOR_PARAMS);

 private:
  // "NumOfPartEntry" and the four settings of each of its partitions, all required; more
  // than the table's 31 is refused.
  void InitializePartInfo();
  // The first 252 bytes of a text setting, when present, at info.
  void EpiaTextRead(const char* name, uint8_t* info);

  bool m_rebuild_each_operation;
};
