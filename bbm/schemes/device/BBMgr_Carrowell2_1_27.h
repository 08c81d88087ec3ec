// Scheme 65, "Carrowell2": the Carrowell2 layout of the later product: a single block, seven
// pairs and two runs of four in its dynamic area, 4 or 5 groups (one per language, from a
// setting) ending at the device's end, and the address tables of image blocks 80 and 84
// pointing into the third block of each run.
#pragma once

#include "Carrowell2Layout.h"

class BBMgr_Carrowell2_1 : public Carrowell2Layout {
 public:
  static constexpr const char* kLanguageCount = "Carrowell2 - language cnt";
  static constexpr uint32_t kQ1 = 8, kQ2 = 9;  // the runs among the region starts
  // The group count (m_dwGroupCount) is the number of languages.

  BBMgr_Carrowell2_1(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;


 protected:
  // The required group count, 4 or 5.
  void SettingsRead() override;
  void FixedSlotsPut(uint32_t dut) override;
  void DynamicSlotsPut(uint32_t dut) override;
};
