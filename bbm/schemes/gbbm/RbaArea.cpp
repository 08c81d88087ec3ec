#include "RbaArea.h"

#include "ErrorCodes.h"

namespace {
void Raise(const BadBlockMgr& s, const char* module, uint16_t line, uint32_t code, const char* message) {
  s.m_prog_api_p->ExceptionThrow(code, line, module, message);
}
}  // namespace

void RbaAreaCheck(const BadBlockMgr& s, const char* module, const RbaArea& area) {
  const uint64_t rba_end = uint64_t{area.rba_start} + area.rba_blocks;
  if (s.m_img_blocks > s.m_dev_blocks) Raise(s, module, __LINE__, ERR_RUNTIME, "Image blks exceed device blks");
  if (area.uba_start >= s.m_dev_blocks) Raise(s, module, __LINE__, ERR_RUNTIME, "UBA area exceeds device size.");
  if (rba_end > s.m_dev_blocks) Raise(s, module, __LINE__, ERR_RUNTIME, "RBA area exceeds device size.");
  if (rba_end != s.m_dev_blocks) Raise(s, module, __LINE__, ERR_RUNTIME, "RBA area is not at the end of the device");
  if (area.rba_start <= area.uba_start && area.uba_start <= rba_end)
    Raise(s, module, __LINE__, ERR_RUNTIME, "UBA start block is in RBA area.");
}

uint32_t RbaImageAreaBlocks(const BadBlockMgr& s, const char* module, const RbaArea& area) {
  const uint64_t taken = uint64_t{area.uba_start} + (area.uba_start < area.rba_start ? area.rba_blocks : 0);
  if (s.m_img_blocks < taken)
    Raise(s, module, __LINE__, ERR_RUNTIME, "Image blks do not cover UBA start and RBA area");
  return static_cast<uint32_t>(s.m_img_blocks - taken);
}

void RbaImageTranslate(const BadBlockMgr& s, const char* module, const RbaArea& area, uint32_t logical,
                       uint32_t phys[4]) {
  uint64_t p = uint64_t{logical} + area.uba_start;
  if (area.uba_start <= area.rba_start && area.rba_start <= p) p += area.rba_blocks;
  if (p >= s.m_dev_blocks) Raise(s, module, __LINE__, ERR_RUNTIME, "effective block number exceeds device size");
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) {
    phys[d] = static_cast<uint32_t>(p);
    for (uint32_t i = 0; i < s.m_bad_blk_cnt[d]; ++i)
      if (s.m_bad_blk_list[d][i].block == p) {
        phys[d] = s.m_bad_blk_list[d][i].extra;
        break;
      }
  }
}
