// Scheme 51, "Carrowell2": the Carrowell2 layout with seven pairs and a run of three in
// its dynamic area, three groups ending 330 blocks below the device's end, and the
// address table of image block 79 pointing into the run's third block.
#pragma once

#include "Carrowell2Layout.h"

class BBMgr_Carrowell2 : public Carrowell2Layout {
 public:
  static constexpr uint32_t kTail = 330;
  static constexpr uint32_t kRunIndex = 7;  // T among the region starts

  BBMgr_Carrowell2(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;

 protected:
  void FixedSlotsPut(uint32_t dut) override;
  void DynamicSlotsPut(uint32_t dut) override;
};
