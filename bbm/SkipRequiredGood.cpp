#include "SkipRequiredGood.h"

#include "ErrorCodes.h"
#include "Raise.h"
#include "SkipSupport.h"
#include "ose/dbgprintf.h"

BBMgr_RequiredGoodSkip::BBMgr_RequiredGoodSkip(const RequiredGoodLayout& layout, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMarkTable(MARKS_KEPT, BB_SCHEME_CTOR_ARGS), m_good_start(0), m_good_blocks(0), m_layout(layout) {}

uint32_t BBMgr_RequiredGoodSkip::AreaSetting(const char* name) {
  uint32_t value = 0;
  if (!m_prog_api_p->SFValueGet(name, &value)) HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "Missed Special Feature '%s'", name);
  return value;
}

bool BBMgr_RequiredGoodSkip::Initialize() {
  dbgprintf("BBMgr_FennMP::Initialize ()\n");
  BadBlockMgr::Initialize();
  RequireLargePage(*this);
  if (m_layout.area_from_settings) {
    m_good_start = AreaSetting(m_spec_func_needed_good_blk_start);
    m_good_blocks = AreaSetting(m_spec_func_needed_good_blk_size);
    dbgprintf("RequiredGood Block start=#%d, Number of Required good block=#%d\n", static_cast<int>(m_good_start),
              static_cast<int>(m_good_blocks));
  } else {
    m_good_start = m_layout.fixed_start;
    m_good_blocks = m_layout.fixed_blocks;
  }
  if (MarkTableCreate(m_spare_size, REFUSAL_LEAVES_NONE)) MarkTableFill(m_layout.marks);
  return true;
}

int BBMgr_RequiredGoodSkip::ReportBadBlock(uint16_t dut_mask, uint32_t block) {
  if (!m_is_initialized) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "not intialized");
  if (block < m_good_start || block - m_good_start >= m_good_blocks) return BadBlockMgr::ReportBadBlock(dut_mask, block);
  int result = 0;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(dut_mask & (1u << d))) continue;
    ++m_bad_blk_found[d];
    dbgprintf("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n",
              m_layout.class_name, static_cast<int>(block), static_cast<int>(m_good_start),
              static_cast<int>(m_good_start + m_good_blocks - 1));
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), block * 4096 + 2048, 0))
      result = 1;
  }
  return result;
}
