// Program of an image window on the processor-driven path: the dispatcher, the block
// loop, the page loop and the program status checks. A page's status is taken just
// before the next page is addressed, so its program time overlaps with fetching the
// next page; the last page's status is taken after the loop.
#include <algorithm>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

namespace {

// cmd_flags bit 12: the status of each page is read at once after its confirm.
constexpr uint32_t kCmdStatusAtOnce = 0x1000;

}  // namespace

// ---- shared by the image operations ----

StdNand::ImagePath StdNand::ChooseImagePath(const ImagePageInfo& info) {
  if (!StateMachinePath()) return ImagePath::kStd;
  if (IsSupported(SUPPORT_STREAM_PATH, nullptr) && info.source_kind == kStreamSource) return ImagePath::kStream;
  return ImagePath::kStateMachine;
}

void StdNand::RefuseStreamWindow(const ImagePageInfo& info) {
  // A host told that streaming works may hand a stream even when this path is forced;
  // the loops here would take it for memory.
  if (info.source_kind == kStreamSource)
    ENGINE_RAISE(ERR_CONFIG, "Image window from mass storage is not supported on the processor-driven path");
}

uint32_t StdNand::WindowEnd(const ImagePageInfo& info, uint32_t count) {
  const uint64_t end = uint64_t{info.first_sector} + info.num_sectors;
  return static_cast<uint32_t>(std::min<uint64_t>(end, count));
}

uint32_t StdNand::HostOpCode() {
  const uint32_t* op = m_FlashProgAPI_p->CurrentOpGet();
  return op ? op[0] : 0;
}

uint32_t StdNand::CheckDutlife(DATA_MODE_E mode, uint8_t* const* data) {
  if (mode == BadBlockMgr::DATA_MODE_GANG) return data[0] ? 0xFF : 0;
  uint32_t given = 0;
  for (uint32_t d = 0; d < 4; ++d)
    if (data[d]) given |= 1u << d;
  if (given == 0xF) return 0xFF;
  if (given == 0) return 0;
  const uint32_t active = LM_Phapi::ActiveDUTMaskGet() & 0xF;
  const uint32_t kept = active & given;
  return kept == active ? 0xFF : kept;
}

uint32_t StdNand::FetchPage(ImagePageInfo& info, uint32_t block, uint32_t page, PageData& out) {
  out.words = m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
  m_bb_mgr_p->PageDataGet(block, page, out.mode, out.data, info);
  return CheckDutlife(out.mode, out.data) & 0xF;
}

uint32_t StdNand::FetchProgramPage(ImagePageInfo& info, uint32_t block, uint32_t page, PageData& out) {
  return SkipPageAsFree(block, page) ? 0 : FetchPage(info, block, page, out);
}

// ---- Program ----

int StdNand::Program(ImagePageInfo& info) {
  DutsSwitchedOffGuard sockets(*this);
  const ImagePath path = ChooseImagePath(info);
  if (path == ImagePath::kStd) RefuseStreamWindow(info);

  SwitchToDie(0, nullptr);
  FirstProgramMarks();
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  CeSet(PIN_LOW);
  if (m_PendingFirstOps & 1) {
    // A failure here keeps the tasks pending for the next Program.
    const int first = FirstProgramTasks();
    if (first) return first;
  }

  int result = ALG_OK;
  switch (path) {
    case ImagePath::kStd: result = Program_Std(info); break;
    case ImagePath::kStream: result = PV_ZK(info, PROGRAM); break;
    case ImagePath::kStateMachine: result = Program_SM(info); break;
  }
  if (result == ALG_OK && m_otp_info_p) result = ProgramOTP(info);
  if (result == ALG_OK && ResetDevice()) result = ALG_PROGRAM_FAIL;
  m_PendingFirstOps &= static_cast<uint8_t>(~1u);
  return result;
}

int StdNand::Program_Std(ImagePageInfo& info) {
  const uint32_t first = info.first_sector;
  dbgprintf("StdNand::Program() blk %d to %d\n", static_cast<int>(first),
            static_cast<int>(first + info.num_sectors - 1));
  const uint32_t end = WindowEnd(info, m_bb_mgr_p->NumBlocksProgGet());

  int result = ResetDevice() ? ALG_PROGRAM_FAIL : ALG_OK;
  CeSet(PIN_LOW);
  m_ProgComplete = false;
  if (result == ALG_OK)
    result = ForEachImageBlock(first, end, true, ALG_PROGRAM_FAIL,
                               [&](uint32_t b, const uint32_t* dieRel) { return ProgramBlock_Std(info, b, dieRel); });
  if (result == ALG_OK) result = ProgStatusCheck();
  if (ResetDevice()) result = ALG_PROGRAM_FAIL;
  if (result == ALG_OK) m_ProgComplete = true;
  return result;
}

int StdNand::ProgramBlock_Std(ImagePageInfo& info, uint32_t block, const uint32_t* phys) {
  CheckBlockFreePages(info, block);
  const uint32_t cmd = m_DevParms_p->cmd_flags;
  const uint32_t progTimeout = m_DevParms_p->prog_timeout;
  int result = ALG_OK;
  for (uint32_t page = 0; page < m_PagesPerBlock && result == ALG_OK; ++page) {
    PageData p;
    const uint32_t keep = FetchProgramPage(info, block, page, p);
    if (!keep) continue;
    result = OnPageDuts(keep, [&] {
      ImageMarkCheck(p.words, p.data, p.mode, block, page);
      int r = GetProgResult(block, phys, page);
      if (r != ALG_OK) return r;
      if (BlkAddSet(nand_cmd::kProgram, false, block, phys, page, progTimeout, false)) return int{ALG_ADDRESS_FAIL};
      if (p.mode == BadBlockMgr::DATA_MODE_GANG)
        PageProgramGang(p.data[0], p.words);
      else if (p.mode == BadBlockMgr::DATA_MODE_SET)
        PageProgramSet(p.data, p.words);
      Command(nand_cmd::kProgramConfirm);
      Spin(10);
      if (cmd & kCmdStatusAtOnce) r = GetProgResult(block, phys, page);
      return r;
    });
  }
  return result;
}

// ---- status ----

uint16_t StdNand::PollProgramStatus(bool delayFirst, uint16_t& compareValue) {
  // Against ready, not write-protected and no FAIL: a gang read then shows each DUT that
  // is busy, protected or failed.
  compareValue = static_cast<uint16_t>(m_ReadyBit | 0x80);
  CompareSet(compareValue, static_cast<uint16_t>(~(m_ReadyBit | 0x81)));
  if (delayFirst && m_uSdelayBusyPoll) Spin(m_uSdelayBusyPoll * 10);
  Command(nand_cmd::kReadStatus);
  const int polls = static_cast<int>(m_DevParms_p->prog_timeout);
  const bool again = (m_DevParms_p->chip_flags & dev_flag::kChipStatusAgain) != 0;
  uint16_t mask = 0;
  for (int i = 0; i < polls; ++i) {
    if (i && again) Command(nand_cmd::kReadStatus);
    mask = GangRead();
    if (mask == 0) return 0;
    Spin(10);
  }
  return mask;
}

int StdNand::GetProgResult(uint32_t block, const uint32_t* phys, uint32_t page) {
  (void)phys;
  // The machine's own page loop asks the machine; a page the processor programmed, even
  // on an FPGA with a machine, is polled.
  if (m_SmOwnsBus) return GetProgResultStateMachine(block, page);
  uint16_t compareValue = 0;
  const uint16_t mask = PollProgramStatus(true, compareValue);
  if (!mask) return ALG_OK;
  dbgprintf("Program fail, log_blk %d, page %d\n", static_cast<int>(block), static_cast<int>(page));
  return MisCompare(PROGRAM, static_cast<uint8_t>(mask & 0xFF), DeviceAddrCompute(block, page), compareValue)
             ? ALG_OK
             : ALG_PROGRAM_FAIL;
}

int StdNand::ProgStatusCheck() {
  uint16_t compareValue = 0;
  const uint16_t mask = PollProgramStatus(false, compareValue);
  if (!mask) return ALG_OK;
  return MisCompare(PROGRAM, static_cast<uint8_t>(mask & 0xFF), 0, compareValue) ? ALG_OK : ALG_PROGRAM_FAIL;
}
