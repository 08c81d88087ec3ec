#include "BBMgr_Fenn_MultiPartition.h"

#include <algorithm>
#include <cstdio>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

BBMgr_FennMP::BBMgr_FennMP(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_FennMP: contruct\n");
}

BadBlockMgr* BBMgr_FennMP::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_FennMP>(params); }

BBMgr_FennMP::~BBMgr_FennMP() { dbgprintf("BBMgr_FennMP: dtor\n"); }

void BBMgr_FennMP::Required(const char* name, const char* missing, uint32_t& value) {
  if (!m_prog_api_p->SFValueGet(name, &value)) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, missing);
}

bool BBMgr_FennMP::Initialize() {
  BadBlockMgr::Initialize();
  Required(kBootMaxName, "Missed Special Feature 'FMP: BootCode Parition MaxBB'", m_dwBootCodeMaxBB);
  Required(kTokensMaxName, "Missed Special Feature 'FMP: Tokens Parition MaxBB'", m_dwTokensMaxBB);
  Required(kTokensStartName, "Missed FMP: Tokens Parition Physical Block starts'", m_dwTokensPhyStartBlock);
  Required(kOsStartName, "Missed FMP: OS Image Parition Physical Block starts'", m_dwOSImagePhyStartBlock);
  if (m_dwTokensPhyStartBlock < m_dwBootCodeMaxBB)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
  // Without wrap-around: an OS start at or below the tokens start leaves no room.
  if (int64_t{m_dwTokensMaxBB} >= int64_t{m_dwOSImagePhyStartBlock} - m_dwTokensPhyStartBlock)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
  for (uint32_t b = m_dwTokensPhyStartBlock - m_dwBootCodeMaxBB; b < m_dwTokensPhyStartBlock && b < m_dev_blocks; ++b)
    m_prog_api_p->SectorSelectSet(1, b, 0);
  for (uint32_t b = m_dwOSImagePhyStartBlock - m_dwTokensMaxBB; b < m_dwOSImagePhyStartBlock && b < m_dev_blocks; ++b)
    m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  dbgprintf("BBMgr_FennMP::Initialize ()\n");
  dbgprintf("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n", static_cast<int>(m_dwBootCodeMaxBB),
            static_cast<int>(m_dwTokensMaxBB), static_cast<int>(m_dwTokensPhyStartBlock),
            static_cast<int>(m_dwOSImagePhyStartBlock));
  return true;
}

uint32_t BBMgr_FennMP::NumBlocksProgGet() {
  const int64_t usable = int64_t{m_dev_blocks} + m_dwTokensMaxBB + m_dwBootCodeMaxBB - m_blk_bad_max;
  return static_cast<uint32_t>(std::clamp<int64_t>(usable, 0, m_img_blocks));
}

bool BBMgr_FennMP::InReserve(uint32_t block) const {
  const auto in = [block](uint32_t end, uint32_t size) { return block < end && int64_t{block} >= int64_t{end} - size; };
  return in(m_dwTokensPhyStartBlock, m_dwBootCodeMaxBB) || in(m_dwOSImagePhyStartBlock, m_dwTokensMaxBB);
}

uint32_t BBMgr_FennMP::PartitionStart(uint32_t block) const {
  if (block < m_dwTokensPhyStartBlock) return 0;
  return block < m_dwOSImagePhyStartBlock ? m_dwTokensPhyStartBlock : m_dwOSImagePhyStartBlock;
}

uint32_t BBMgr_FennMP::PartitionEnd(uint32_t block) const {
  if (block < m_dwTokensPhyStartBlock) return m_dwTokensPhyStartBlock;
  return block < m_dwOSImagePhyStartBlock ? m_dwOSImagePhyStartBlock : m_dev_blocks;
}

void BBMgr_FennMP::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (!InReserve(logical)) return SkipTranslate(logical, phys, PartitionStart(logical), SKIP_CHECK_ALL_DUTS);
  int64_t top = int64_t{m_dev_blocks} - 1;
  const auto listed = [&](uint32_t block) {
    for (uint32_t d = 0; d < kDuts; ++d)
      if (ListedBetween(d, block, block)) return true;
    return false;
  };
  while (top >= 0 && listed(static_cast<uint32_t>(top))) --top;
  if (top < 0 || int64_t{NumBlocksProgGet()} > top)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Too many BadBlocks ERROR: Please use another chip to load!");
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = static_cast<uint32_t>(top);
}

void BBMgr_FennMP::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                               ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (InReserve(block)) return;
  uint32_t phys[4];
  BlockNumTranslate(block, phys);
  for (uint32_t d = 0; d < kDuts; ++d)
    if (phys[d] >= PartitionEnd(block)) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
    }
}

bool BBMgr_FennMP::DutChecked(uint32_t dut) {
  char line[96];
  const uint32_t count = m_bad_blk_cnt[dut];
  const uint32_t boot = ListedBetween(dut, 0, m_dwTokensPhyStartBlock);
  const uint32_t tokens = m_dwOSImagePhyStartBlock > m_dwTokensPhyStartBlock
                              ? ListedBetween(dut, m_dwTokensPhyStartBlock + 1, m_dwOSImagePhyStartBlock)
                              : 0;
  if (count > m_blk_bad_max)
    std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                  static_cast<int>(count), static_cast<int>(SocketNumChange(dut + 1)), static_cast<int>(m_blk_bad_max));
  else if (boot > m_dwBootCodeMaxBB)
    std::snprintf(line, sizeof line, "There are too many bad blocks#%d in bootcode partition on DUT%d \n",
                  static_cast<int>(boot), static_cast<int>(dut));
  else if (tokens > m_dwTokensMaxBB)
    std::snprintf(line, sizeof line, "There are too many bad blocks#%d in tokens partition on DUT%d \n",
                  static_cast<int>(tokens), static_cast<int>(dut));
  else
    return true;
  m_prog_api_p->EvtLogPost(line);
  return m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
}

bool BBMgr_FennMP::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) stop = !DutChecked(d) || stop;
  return stop;
}

BB_SCHEME_MODULE(93, "Fenn MultiPartition", BBMgr_FennMP::Construct)
