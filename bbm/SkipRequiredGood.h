// The skip layout for large-page chips whose first blocks hold code the target cannot
// move: a bad block inside the required-good area is reported as a failing socket at
// power-up and is not listed, so it does not shift the translation; bad blocks
// elsewhere are skipped. The schemes differ only in where the area comes from, in their
// trace and in the mark table they keep (which the engine is not handed).
#pragma once

#include <cstdint>

#include "SkipMarkTable.h"

struct RequiredGoodLayout {
  const char* class_name;  // in the report trace
  // The area: fixed, or from the settings "Required good block area: Start block" and
  // "... Number of blocks", both required.
  bool area_from_settings;
  uint32_t fixed_start;
  uint32_t fixed_blocks;
  SpecialBBmarkLayout marks;  // a table of m_spare_size entries
};

class BBMgr_RequiredGoodSkip : public BBMgr_SkipMarkTable {
 public:
  // The base's, then the large-page check, the area and the mark table. A refused table
  // leaves the scheme without one.
  bool Initialize() override;
  // A block inside the area: counted as found, traced and reported per DUT of the mask
  // (READ, address block x 4096 + 2048, data 0), not listed; 1 when the host refused a
  // report. Elsewhere: the base's.
  int ReportBadBlock(uint16_t dut_mask, uint32_t block) override;

  uint32_t m_good_start;
  uint32_t m_good_blocks;

 protected:
  BBMgr_RequiredGoodSkip(const RequiredGoodLayout& layout, BB_SCHEME_CTOR_PARAMS);

 private:
  // A required area setting; missing: ERR_RUNTIME "Missed Special Feature '<name>'".
  uint32_t AreaSetting(const char* name);

  const RequiredGoodLayout& m_layout;
};
