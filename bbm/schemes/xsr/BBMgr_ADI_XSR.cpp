#include "BBMgr_ADI_XSR.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "XsrCodes.h"
#include "ose/dbgprintf.h"

namespace {

// FF FF FF FF FF FE FF FF, the code, FF FF FF FF.
void CodeAt8(const uint8_t* sector, uint8_t* spare) { BBMgr_ADI_XSR::GetECC(sector, spare + 8); }

constexpr GbbmSetDesc kSet = [] {
  GbbmSetDesc d;
  d.form = GbbmForm::kSixBlocks;
  d.lpcb_names_second = true;
  d.page1 = GbbmPage1::kPartInfo;
  d.parti_version = 0x00010000;
  d.locked_floor = BBMgr_ADI_XSR::kBootBlocks;
  d.page5 = GbbmPage5::kEmptyMap;
  d.spare16 = GbbmSpare16::kMarks5And21;
  d.large_code = CodeAt8;
  d.large_index_checked = false;
  return d;
}();
static_assert(GbbmSetDescValid(kSet));

constexpr XsrPageTable kPages = [] {
  XsrPageTable t;
  t.empty_map_tail = true;
  return t;
}();

}  // namespace

BBMgr_ADI_XSR::BBMgr_ADI_XSR(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_XsrFamily(kSet, kPages, false, false, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_ADI_XSR::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_ADI_XSR>(params); }

BBMgr_ADI_XSR::~BBMgr_ADI_XSR() { dbgprintf("BBMgr_ADI_XSR: dtor\n"); }

void BBMgr_ADI_XSR::GetECC(const uint8_t* sector, uint8_t* code) { AdiCode3(sector, code); }

bool BBMgr_ADI_XSR::Initialize() {
  dbgprintf("BBMgr_ADI_XSR::Initialize\n");
  InitializePartInfo();
  BudgetRead();
  const uint32_t rba_first_read = m_blk_bad_max + ControlBlocks();
  BuffersAllocate(nullptr);
  m_usRBAStartNo = Setting(m_spec_func_RBA_start);
  m_usRBABlkAmount = Setting(m_spec_func_RBA_size);
  m_dwBootLoaderBlks = Setting(kBootSizeName);
  EvtLogPostF("m_usRBAStartNo=%d, m_usRBABlkAmount=%d m_dwBootLoaderBlks = %d", static_cast<int>(m_usRBAStartNo),
              static_cast<int>(m_usRBABlkAmount), static_cast<int>(m_dwBootLoaderBlks));
  UnlockedPost();
  if (rba_first_read != m_usRBABlkAmount) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "RBA block number does not match");
  if (m_img_blocks > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks exceed device blks");
  if (uint64_t{m_usRBAStartNo} + m_usRBABlkAmount > m_dev_blocks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "RBA area exceeds device size.");
  if (m_UnlockedAreaStartBlk < kBootBlocks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Start of second partition is below UBA start");
  if (m_UnlockedAreaStartBlk >= m_usRBAStartNo)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Start of second partition overlaps with RBA area");
  if (m_dwBootLoaderBlks >= kBootBlocks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "bootloader block size overlaps with XSR area");
  // A shorter image would wrap the count of image blocks.
  if (m_img_blocks < m_usRBABlkAmount) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks do not cover RBA area");
  m_ImageAreaBlks = m_img_blocks - m_usRBABlkAmount;
  for (uint32_t b = m_dwBootLoaderBlks; b < kBootBlocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  for (uint32_t b = m_usRBAStartNo; b < m_usRBAStartNo + ControlBlocks(); ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
  for (uint32_t b = m_usRBAStartNo + ControlBlocks(); b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  return true;
}

void BBMgr_ADI_XSR::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= NumBlocksProgGet()) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  if (logical < kBootBlocks) {
    // Block 0 is never skipped: the base check reports it.
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = AdiBootArea::Block(*this, d, logical, false);
    return;
  }
  if (m_usRBAStartNo <= logical && logical <= m_dev_blocks) {
    const uint32_t k = logical - m_usRBAStartNo;
    if (k >= ControlBlocks()) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = ControlBlock(k, d);
    return;
  }
  if (logical >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "effective block number exceeds device size");
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = logical;
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i)
      if (m_bad_blk_list[d][i].block == logical) {
        phys[d] = m_bad_blk_list[d][i].extra;
        break;
      }
  }
}

bool BBMgr_ADI_XSR::BadBlocksReadNotify() {
  dbgprintf("BBMgr_ADI_XSR::Initialize\n");
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const bool stop = AdiBootArea::Check(
      *this, m_dwBootLoaderBlks,
      "There are too many bad blocks in BootLoader Area on the device need:%d blocks of padding on DUT%d \n", 2);
  return stop || PCBBufferGenerate();
}

BB_SCHEME_MODULE(172, "XSR with ADI solution", BBMgr_ADI_XSR::Construct)
