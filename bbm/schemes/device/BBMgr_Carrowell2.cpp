#include "BBMgr_Carrowell2.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"

namespace {

const Carrowell2Layout::AreaTable kTables[] = {{79, 90, BBMgr_Carrowell2::kRunIndex, 2}};

}  // namespace

BBMgr_Carrowell2::BBMgr_Carrowell2(BB_SCHEME_CTOR_PARAMS)
    : Carrowell2Layout(BB_SCHEME_CTOR_ARGS, kTables, 1, 0, kTail, 513) {}

BadBlockMgr* BBMgr_Carrowell2::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Carrowell2>(params);
}

void BBMgr_Carrowell2::FixedSlotsPut(uint32_t dut) {
  const int d = static_cast<int>(dut);
  Store_Address_Into_Managment_Block(d, 1, 65);
  Store_Address_Into_Managment_Block(d, 19, 193);
  Store_Address_Into_Managment_Block(d, 21, 449);
  Store_Address_Into_Managment_Block(d, 23, 513);
  Store_Address_Into_Managment_Block(d, 24, m_dev_blocks - kTail);
  Store_Address_Into_Managment_Block(d, 25, m_dev_blocks);
}

void BBMgr_Carrowell2::DynamicSlotsPut(uint32_t dut) {
  const int d = static_cast<int>(dut);
  Store_Address_Into_Managment_Block(d, 0, Search_Valid_Block(d, 1));
  Store_Address_Into_Managment_Block(d, 20, Search_Valid_Block(d, 193));
  Store_Address_Into_Managment_Block(d, 22, Search_Valid_Block(d, 449));
  uint32_t* region = m_dwRegionStart[dut];
  region[0] = Assign_Dynamic_Region(d, 65, 2);
  for (uint32_t k = 1; k < 7; ++k) region[k] = Assign_Dynamic_Region(d, region[k - 1] + 2, 2);
  region[kRunIndex] = Assign_Dynamic_Region(d, region[6] + 2, 3);
  for (uint32_t k = 0; k < 7; ++k) {
    Store_Address_Into_Managment_Block(d, 2 + 2 * k, region[k]);
    Store_Address_Into_Managment_Block(d, 3 + 2 * k, region[k] + 2);
  }
  Store_Address_Into_Managment_Block(d, 16, region[kRunIndex]);
  Store_Address_Into_Managment_Block(d, 17, region[kRunIndex] + 3);
  Store_Address_Into_Managment_Block(d, 18, region[kRunIndex] + 3);
}

void BBMgr_Carrowell2::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const uint32_t e = GroupBase(0), tail = m_dev_blocks - kTail;
  const uint32_t l = logical;
  if (l == 0) return Capped(l, phys, 0, m_dev_blocks);
  if (l <= 64) return Capped(l, phys, 1, 64);
  if (l < e && l >= 513) return Capped(l, phys, 513, e - 1);
  if (l >= e && l < tail) return GroupTranslate(l, phys);
  if (l >= tail && l < m_dev_blocks) return Capped(l, phys, tail, m_dev_blocks - 1);
  if (l >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  if (l >= 193) return Capped(l, phys, l >= 449 ? 449 : 193, l >= 449 ? 512 : 448);
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t* region = m_dwRegionStart[d];
    if (l <= 78)
      phys[d] = region[(l - 65) / 2] + (l - 65) % 2;
    else if (l <= 81)
      phys[d] = region[kRunIndex] + (l - 79);
    else
      phys[d] = 192;
  }
}

BB_SCHEME_MODULE(51, "Carrowell2", BBMgr_Carrowell2::Construct)
