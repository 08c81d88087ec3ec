// Verify of an image window on the processor-driven path: the dispatcher, the block
// loop, the per-block allowances and the page loop, and the READ addressing that Verify
// and Read share.
#include <optional>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

namespace {

// timing_flags bit 4: the die is reset after each verified block.
constexpr uint32_t kTimingResetAfterVerifyBlock = 0x10;
// chip_flags bit 30: the two-cycle READ of a verified page runs with interrupts masked.
constexpr uint32_t kChipMaskVerifyRead = 0x40000000;
// A block allowance at or above this is no allowance.
constexpr uint32_t kNoBlockAllowance = 0x0FFFFFFF;
// The host's operation code of a verify that walks the blocks of a read.
constexpr uint32_t kHostOpVerifyAsRead = 13;

}  // namespace

bool StdNand::ReadPageAddress(uint32_t block, const uint32_t* phys, uint32_t page, bool maskIrq) {
  if (!TwoCycleRead()) return BlkAddSet(nand_cmd::kRead, true, block, phys, page, m_read_timeout, false) != 0;
  {
    std::optional<IrqGuard> masked;
    if (maskIrq) masked.emplace();
    if (BlkAddSet(nand_cmd::kRead, false, block, phys, page, m_read_timeout, false)) return true;
    Command(nand_cmd::kReadConfirm);
  }
  if (BusyWait(static_cast<int>(m_read_timeout), READ, DeviceAddrCompute(block, page), true)) return true;
  // Data output starts after the status poll.
  Command(nand_cmd::kRead);
  if (m_DevParms_p->cmd_flags & dev_flag::kCmdMaskPageData8) Command(nand_cmd::kReadConfirm);
  Spin(10);
  return false;
}

int StdNand::Verify(ImagePageInfo& info) {
  DutsSwitchedOffGuard sockets(*this);
  const ImagePath path = ChooseImagePath(info);
  if (path == ImagePath::kStd) RefuseStreamWindow(info);

  SwitchToDie(0, nullptr);
  int result = ALG_OK;
  switch (path) {
    case ImagePath::kStd: result = Verify_Std(info); break;
    case ImagePath::kStream: result = PV_ZK(info, VERIFY); break;
    case ImagePath::kStateMachine: result = Verify_SM(info); break;
  }
  if (result == ALG_OK && m_otp_info_p) result = VerifyOTP(info);
  if (result == ALG_OK && ResetDevice()) result = ALG_VERIFY_FAIL;
  return result;
}

uint32_t StdNand::VerifyWindowEnd(const ImagePageInfo& info, uint32_t op) {
  return WindowEnd(info, op == kHostOpVerifyAsRead ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet());
}

int StdNand::Verify_Std(ImagePageInfo& info) {
  const uint32_t first = info.first_sector;
  dbgprintf("StdNand::Verify() blk %d to %d\n", static_cast<int>(first),
            static_cast<int>(first + info.num_sectors - 1));
  const uint32_t end = VerifyWindowEnd(info, HostOpCode());
  CeSet(PIN_LOW);

  int result = ForEachImageBlock(first, end, false, ALG_VERIFY_FAIL,
                                 [&](uint32_t b, const uint32_t* dieRel) { return VerifyBlock_Std(info, b, dieRel); });
  if (ResetDevice()) result = ALG_VERIFY_FAIL;
  return result;
}

int StdNand::VerifyBlock_Std(ImagePageInfo& info, uint32_t block, const uint32_t* phys) {
  const int b = static_cast<int>(block);
  // The scheme's per-sector figure (-1: none) against the setting, compared unsigned.
  const uint32_t perSector = static_cast<uint32_t>(m_bb_mgr_p->ErrorBitsAllowedPerSector(b));
  m_ErrBitsAllowed[0] = perSector < m_ErrBitsAllowed[1] ? perSector : m_ErrBitsAllowed[1];
  if (static_cast<uint32_t>(m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(b)) < kNoBlockAllowance) {
    dbgprintf("TotallyErrorBitsAllowedInBlock needs to run with FPGA.\n");
    ENGINE_RAISE(ERR_CONFIG, "TotallyErrorBitsAllowedInBlock not supported on VXI");
  }
  // A block the chip keeps with on-chip ECC is compared on its main area only.
  const uint32_t excluded = QueryExpOnChipECCState(b) ? m_SpareWords : 0;
  const bool maskRead = (m_DevParms_p->chip_flags & kChipMaskVerifyRead) != 0;

  int result = ALG_OK;
  for (uint32_t page = 0; page < m_PagesPerBlock && result == ALG_OK; ++page) {
    PageData p;
    const uint32_t keep = FetchPage(info, block, page, p);
    if (!keep) continue;
    result = OnPageDuts(keep, [&] {
      if (ReadPageAddress(block, phys, page, maskRead)) return int{ALG_ADDRESS_FAIL};
      // A page shorter than the excluded spare compares nothing.
      const uint32_t compared = p.words > excluded ? p.words - excluded : 0;
      if (p.mode == BadBlockMgr::DATA_MODE_GANG) return PageVerifyGang(block, page, p.data[0], compared);
      if (p.mode == BadBlockMgr::DATA_MODE_SET) return PageVerifySet(block, page, p.data, compared);
      return int{ALG_OK};
    });
  }
  if (m_DevParms_p->timing_flags & kTimingResetAfterVerifyBlock) {
    if (ResetDie()) result = ALG_VERIFY_FAIL;
    // The reset leaves chip enable high; the next block's cycles must reach the chips.
    CeSet(PIN_LOW);
  }
  return result;
}
