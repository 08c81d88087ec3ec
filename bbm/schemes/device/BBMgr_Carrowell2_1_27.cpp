#include "BBMgr_Carrowell2_1_27.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"

namespace {

const Carrowell2Layout::AreaTable kTables[] = {{80, 0, BBMgr_Carrowell2_1::kQ1, 2}, {84, 10, BBMgr_Carrowell2_1::kQ2, 2}};

}  // namespace

BBMgr_Carrowell2_1::BBMgr_Carrowell2_1(BB_SCHEME_CTOR_PARAMS)
    : Carrowell2Layout(BB_SCHEME_CTOR_ARGS, kTables, 2, 20, 0, 449) {}

BadBlockMgr* BBMgr_Carrowell2_1::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Carrowell2_1>(params);
}

void BBMgr_Carrowell2_1::SettingsRead() {
  SFValueGetPrivate(kLanguageCount, &m_dwGroupCount, __LINE__, THIS_MODULE);
  if (m_dwGroupCount != 4 && m_dwGroupCount != 5)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Parameter out of range: Carrowell2 - language cnt ");
}

void BBMgr_Carrowell2_1::FixedSlotsPut(uint32_t dut) {
  const int d = static_cast<int>(dut);
  Store_Address_Into_Managment_Block(d, 1, 65);
  Store_Address_Into_Managment_Block(d, 22, 129);
  Store_Address_Into_Managment_Block(d, 24, 385);
  Store_Address_Into_Managment_Block(d, 26, 449);
}

void BBMgr_Carrowell2_1::DynamicSlotsPut(uint32_t dut) {
  const int d = static_cast<int>(dut);
  Store_Address_Into_Managment_Block(d, 0, Search_Valid_Block(d, 1));
  Store_Address_Into_Managment_Block(d, 23, Search_Valid_Block(d, 129));
  Store_Address_Into_Managment_Block(d, 25, Search_Valid_Block(d, 385));
  uint32_t* region = m_dwRegionStart[dut];
  region[0] = Search_Valid_Block(d, 65);
  region[1] = Assign_Dynamic_Region(d, region[0] + 1, 2);
  for (uint32_t k = 2; k <= 7; ++k) region[k] = Assign_Dynamic_Region(d, region[k - 1] + 2, 2);
  region[kQ1] = Assign_Dynamic_Region(d, region[7] + 2, 4);
  region[kQ2] = Assign_Dynamic_Region(d, region[kQ1] + 4, 4);
  Store_Address_Into_Managment_Block(d, 2, region[0]);
  for (uint32_t k = 1; k <= 7; ++k) {
    Store_Address_Into_Managment_Block(d, 1 + 2 * k, region[k]);
    Store_Address_Into_Managment_Block(d, 2 + 2 * k, region[k] + 2);
  }
  Store_Address_Into_Managment_Block(d, 17, region[kQ1]);
  Store_Address_Into_Managment_Block(d, 18, region[kQ1] + 4);
  Store_Address_Into_Managment_Block(d, 19, region[kQ2]);
  Store_Address_Into_Managment_Block(d, 20, region[kQ2] + 4);
  Store_Address_Into_Managment_Block(d, 21, region[kQ2] + 4);
}

void BBMgr_Carrowell2_1::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const uint32_t e = GroupBase(0), l = logical;
  if (l >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  if (l == 0) return Capped(l, phys, 0, m_dev_blocks);
  if (l <= 64) return Capped(l, phys, 1, 64);
  if (l >= e) return GroupTranslate(l, phys);
  if (l >= 449) return Capped(l, phys, 449, e - 1);
  if (l >= 385) return Capped(l, phys, 385, 448);
  if (l >= 129) return Capped(l, phys, 129, 384);
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t* region = m_dwRegionStart[d];
    if (l == 65)
      phys[d] = region[0];
    else if (l <= 79)
      phys[d] = region[(l - 64) / 2] + (l % 2);
    else if (l <= 83)
      phys[d] = region[kQ1] + (l - 80);
    else if (l <= 87)
      phys[d] = region[kQ2] + (l - 84);
    else
      phys[d] = 128;
  }
}

BB_SCHEME_MODULE(65, "Carrowell2", BBMgr_Carrowell2_1::Construct)
