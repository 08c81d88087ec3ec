// The image operations and the blank check through the FPGA's page state machine: the
// machine programs or compares one page from one buffer and address slot while the
// processor loads the next page into the other. A page's result is taken just before
// the next page starts, the last one after the block. Pages the scheme gives per socket
// go through the processor with the bus taken back for them.
#include <algorithm>
#include <cstring>
#include <optional>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "StdNandSpan.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

namespace {

// The host's operation code of the verify that follows a program.
constexpr uint32_t kHostOpVerifyAfterProgram = 10;

}  // namespace

bool StdNand::StateMachinePath() const {
  return !(m_DevParms_p->chip_flags & dev_flag::kChipForceStdPath) && m_nand_api_p->SpeedUpInstalled();
}

void StdNand::GenerateDevAddr(const uint32_t* phys, uint32_t page, uint32_t* out) {
  if (m_AleStyle > 7) return;
  // One column cycle before the row on styles 0 and 1, two on the others.
  const uint32_t first = m_AleStyle <= 1 ? 1 : 2;
  for (uint32_t i = 0; i < 5; ++i) out[i] = 0;
  for (uint32_t d = 0; d < 4; ++d) {
    const uint32_t row = page + phys[d] * m_PagesPerBlock;
    for (uint32_t k = 0; k < 3; ++k) out[first + k] |= ((row >> (8 * k)) & 0xFF) << (8 * d);
  }
}

void StdNand::LoadBlockAllowances(uint32_t block) {
  const int b = static_cast<int>(block);
  // The scheme's per-sector figure (-1: none) against the setting, compared unsigned.
  const uint32_t perSector = static_cast<uint32_t>(m_bb_mgr_p->ErrorBitsAllowedPerSector(b));
  m_ErrBitsAllowed[0] = perSector < m_ErrBitsAllowed[1] ? perSector : m_ErrBitsAllowed[1];
  for (uint32_t& left : m_VerifyDutState) left = static_cast<uint32_t>(m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(b));
}

uint16_t StdNand::StateMachineBitFail(uint32_t block, uint32_t page, uint16_t mask) {
  NANDHardwareAPI& api = *m_nand_api_p;
  uint8_t sectors[16][4] = {};
  const uint16_t mainBytes = static_cast<uint16_t>(m_MainWords * m_DataWidth / 8);
  const uint32_t status = api.GetBitErrStatus(sectors, mainBytes);
  if (status == 0) return mask;
  const bool records = api.HasBitErrRecordBuffer();
  for (uint32_t d = 0; d < 4; ++d) {
    // Bits 4-7 mark a DUT that timed out: it stays failing whatever its count.
    if (!(mask & (1u << d)) || (mask & (0x10u << d))) continue;
    const uint32_t errors = records ? (status >> (8 * d)) & 0xFF : (status >> (4 * d)) & 0xF;
    if (JudgeDutBitErrors(block, page, d, errors)) mask = static_cast<uint16_t>(mask & ~(1u << d));
  }
  const uint32_t perSector = api.m_ErrBitsAllowedPerSector;
  if (records && perSector > 0) {
    const uint32_t rows = std::min<uint32_t>(mainBytes / 512, 16);
    for (uint32_t d = 0; d < 4; ++d) {
      for (uint32_t s = 0; s < rows; ++s) {
        if (sectors[s][d] <= perSector) continue;
        mask = static_cast<uint16_t>(mask | 1u << d);
        Post("Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- ErrBitsAllowedPerSector %d\n",
             static_cast<int>(block), static_cast<int>(page), static_cast<int>(s), static_cast<int>(4 - d),
             static_cast<int>(sectors[s][d]), static_cast<int>(perSector));
        break;
      }
    }
  }
  return mask;
}

bool StdNand::ReportStateMachineCompare(uint32_t block, uint32_t page, uint32_t result) {
  if (!result) return true;
  const uint16_t failing = ProcessVerifyBitFail(block, page, static_cast<uint16_t>(result), nullptr);
  if (!failing) return true;
  dbgprintf("Verify fail, blk %d, page %d\n", static_cast<int>(block), static_cast<int>(page));
  return MisCompare(VERIFY, static_cast<uint8_t>(failing & 0xFF), DeviceAddrCompute(block, page),
                    bus::Read16(m_CompareDataRegAddr));
}

// ---- Program ----

int StdNand::Program_SM(ImagePageInfo& info) {
  const uint32_t first = info.first_sector;
  const uint32_t end = WindowEnd(info, m_bb_mgr_p->NumBlocksProgGet());
  dbgprintf("StdNand::Program_SM() blk %d to %d\n", static_cast<int>(first), static_cast<int>(end - 1));
  if (first >= end) return ALG_OK;
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  CeSet(PIN_LOW);
  if (m_FlashProgAPI_p->SysEvtChk()) return ALG_STOPPED;

  NANDHardwareAPI& api = *m_nand_api_p;
  (void)GangRead();
  api.SM_Clear();
  api.SM_SetInterleavedVerify(m_VerifyAfterProg);
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  int result = ForEachImageBlock(first, end, true, ALG_PROGRAM_FAIL,
                                 [&](uint32_t b, const uint32_t* dieRel) { return ProgramBlock_SM(info, b, dieRel); });
  api.SM_ResetSwitchMask();
  if (result == ALG_OK) result = ProgStatusCheck();
  if (ResetDevice()) result = ALG_PROGRAM_FAIL;
  return result;
}

int StdNand::ProgramBlock_SM(ImagePageInfo& info, uint32_t block, const uint32_t* phys) {
  NANDHardwareAPI& api = *m_nand_api_p;
  CheckBlockFreePages(info, block);
  if (m_VerifyAfterProg) LoadBlockAllowances(block);
  const uint32_t busBytes = m_DataWidth / 8;
  SmBusGuard bus(api, m_SmOwnsBus);
  bus.Hand();
  m_SmPageInFlight = kNoPageInFlight;
  bool second = false;
  int result = ALG_OK;
  for (uint32_t page = 0; page < m_PagesPerBlock && result == ALG_OK; ++page) {
    PageData p;
    const uint32_t keep = FetchProgramPage(info, block, page, p);
    if (!keep) continue;
    ImageMarkCheck(p.words, p.data, p.mode, block, page);
    uint32_t address[5] = {};
    GenerateDevAddr(phys, page, address);
    api.SM_SetNandAddr(address, second);
    const bool gang = p.mode == BadBlockMgr::DATA_MODE_GANG;
    if (gang) api.CopyData2BRAM(p.data[0], second, p.words * busBytes);
    // The previous page's result; a page the host stops for is not started.
    result = GetProgResult(block, phys, page);
    if (result != ALG_OK) break;
    if (gang) {
      api.SM_DataWriteBuff8(p.words, second);
      m_SmPageInFlight = page;
    } else {
      bus.Back();
      result = OnPageDuts(keep, [&] { return ProgramSetPage(block, phys, page, p); });
      if (result == ALG_ADDRESS_FAIL) break;
      // The processor's status polls leave their own compare mask.
      bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
      bus.Hand();
    }
    second = !second;
  }
  if (result == ALG_OK) result = GetProgResult(block, phys, m_PagesPerBlock);
  return result;
}

int StdNand::ProgramSetPage(uint32_t block, const uint32_t* phys, uint32_t page, const PageData& p) {
  const uint32_t progTimeout = m_DevParms_p->prog_timeout;
  if (BlkAddSet(nand_cmd::kProgram, false, block, phys, page, progTimeout, false)) return ALG_ADDRESS_FAIL;
  if (p.mode == BadBlockMgr::DATA_MODE_SET) PageProgramSet(p.data, p.words);
  Command(nand_cmd::kProgramConfirm);
  Spin(10);
  const uint32_t address = DeviceAddrCompute(block, page);
  // Its failure report stands; the status below decides.
  BusyWait(static_cast<int>(progTimeout), PROGRAM, address, true);
  // The machine did not run this page: its status is read here, not at the next page.
  const uint16_t value = static_cast<uint16_t>(m_ReadyBit | 0x80);
  CompareSet(value, static_cast<uint16_t>(~(m_ReadyBit | 0x81)));
  Command(nand_cmd::kReadStatus);
  const uint16_t failing = GangRead();
  if (failing && !MisCompare(PROGRAM, static_cast<uint8_t>(failing & 0xFF), address, value)) return ALG_PROGRAM_FAIL;
  if (!m_VerifyAfterProg) return ALG_OK;
  // The machine compares every page it programs; this one is compared by the processor.
  if (ReadPageAddress(block, phys, page, false)) return ALG_ADDRESS_FAIL;
  const uint32_t excluded = QueryExpOnChipECCState(static_cast<int>(block)) ? m_SpareWords : 0;
  const uint32_t compared = p.words > excluded ? p.words - excluded : 0;
  return PageVerifySet(block, page, p.data, compared) != ALG_OK ? ALG_PROGRAM_FAIL : ALG_OK;
}

int StdNand::GetProgResultStateMachine(uint32_t block, uint32_t page) {
  NANDHardwareAPI& api = *m_nand_api_p;
  const uint32_t mask = api.SM_ProgData_GetResult();
  const uint16_t value = static_cast<uint16_t>(m_ReadyBit | 0x80);
  const uint32_t compared = m_SmPageInFlight;
  m_SmPageInFlight = kNoPageInFlight;
  if (mask) {
    dbgprintf("Program fail, log_blk %d, page %d\n", static_cast<int>(block), static_cast<int>(page));
    if (!MisCompare(PROGRAM, static_cast<uint8_t>(mask & 0xFF), DeviceAddrCompute(block, page), value))
      return ALG_PROGRAM_FAIL;
  }
  // With the compare after each program, its result comes with the program's.
  if (m_VerifyAfterProg && compared != kNoPageInFlight) {
    const uint32_t differ = api.SM_VerData_GetResult() & ~mask;
    if (!ReportStateMachineCompare(block, compared, differ)) return ALG_PROGRAM_FAIL;
  }
  return ALG_OK;
}

// ---- Verify ----

int StdNand::Verify_SM(ImagePageInfo& info) {
  const uint32_t first = info.first_sector;
  const uint32_t op = HostOpCode();
  const uint32_t end = VerifyWindowEnd(info, op);
  dbgprintf("StdNand::Verify_SM() blk %d to %d\n", static_cast<int>(first), static_cast<int>(end - 1));
  const uint32_t pages = m_PagesPerBlock / m_VerifyLevel;
  if (pages != m_PagesPerBlock)
    dbgprintf("StdNand::Verify_SM() - Verifying %d device pages per device block\n", static_cast<int>(pages));
  if (first >= end) return ALG_OK;
  if (m_VerifyAfterProg && op == kHostOpVerifyAfterProgram) {
    dbgprintf("%s - Skip separate Verify\n", stdnand_setting::kVerifyAfterProg);
    return ALG_OK;
  }

  NANDHardwareAPI& api = *m_nand_api_p;
  int result = ResetDevice() ? ALG_VERIFY_FAIL : ALG_OK;
  if (result == ALG_OK && m_FlashProgAPI_p->SysEvtChk()) result = ALG_STOPPED;
  if (result == ALG_OK) {
    (void)GangRead();
    CeSet(PIN_LOW);
    api.SM_Clear();
    bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
    result = ForEachImageBlock(first, end, false, ALG_VERIFY_FAIL,
                               [&](uint32_t b, const uint32_t* dieRel) { return VerifyBlock_SM(info, b, dieRel); });
  }
  api.SM_ResetSwitchMask();
  if (ResetDevice()) result = ALG_VERIFY_FAIL;
  return result;
}

int StdNand::VerifyBlock_SM(ImagePageInfo& info, uint32_t block, const uint32_t* phys) {
  NANDHardwareAPI& api = *m_nand_api_p;
  LoadBlockAllowances(block);
  const uint32_t pages = m_PagesPerBlock / m_VerifyLevel;
  const uint32_t excluded = QueryExpOnChipECCState(static_cast<int>(block)) ? m_SpareWords : 0;
  const uint32_t busBytes = m_DataWidth / 8;
  SmBusGuard bus(api, m_SmOwnsBus);
  bus.Hand();
  // The page whose compare runs and is not collected yet.
  uint32_t inFlight = kNoPageInFlight;
  bool second = false;
  int result = ALG_OK;
  for (uint32_t page = 0; page < pages && result == ALG_OK; ++page) {
    PageData p;
    const uint32_t keep = FetchPage(info, block, page, p);
    if (!keep) continue;
    uint32_t address[5] = {};
    GenerateDevAddr(phys, page, address);
    api.SM_SetNandAddr(address, second);
    const bool gang = p.mode == BadBlockMgr::DATA_MODE_GANG;
    if (gang) api.CopyData2BRAM(p.data[0], second, p.words * busBytes);
    if (inFlight != kNoPageInFlight) {
      const uint32_t compared = inFlight;
      inFlight = kNoPageInFlight;
      if (!ReportStateMachineCompare(block, compared, api.SM_VerData_GetResult())) result = ALG_VERIFY_FAIL;
    }
    // A page the host stops for is not started.
    if (result != ALG_OK) break;
    const uint32_t words = p.words > excluded ? p.words - excluded : 0;
    if (gang) {
      api.SM_DataCompareBuff8(words, second, true);
      inFlight = page;
    } else {
      bus.Back();
      result = OnPageDuts(keep, [&] {
        if (ReadPageAddress(block, phys, page, false)) return int{ALG_ADDRESS_FAIL};
        return p.mode == BadBlockMgr::DATA_MODE_SET ? PageVerifySet(block, page, p.data, words) : int{ALG_OK};
      });
      if (result == ALG_ADDRESS_FAIL) break;
      bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
      bus.Hand();
    }
    second = !second;
  }
  if (result == ALG_OK && inFlight != kNoPageInFlight &&
      !ReportStateMachineCompare(block, inFlight, api.SM_VerData_GetResult()))
    result = ALG_VERIFY_FAIL;
  return result;
}

// ---- BlankCheck ----

int StdNand::BlankCheck_SM() {
  dbgprintf("StdNand::BlankCheck_SM()\n");
  FlashProgAPI* host = m_FlashProgAPI_p;
  NANDHardwareAPI& api = *m_nand_api_p;
  std::optional<HostBuffer> scratch;
  ImagePageInfo window = {};
  ImagePageInfo* exclusions = BlankCheckScratch(scratch, window);
  const uint32_t blocks = m_bb_mgr_p->NumBlocksProgGet();
  const uint32_t pages = m_PagesPerBlock / m_VerifyLevel;
  if (pages != m_PagesPerBlock)
    dbgprintf("StdNand::BlankCheck_SM() - Checking %d device pages per device block\n", static_cast<int>(pages));

  int result = ResetDevice() ? ALG_BLANK_FAIL : ALG_OK;
  if (result == ALG_OK && host->SysEvtChk()) result = ALG_STOPPED;
  SmBusGuard bus(api, m_SmOwnsBus);
  if (result == ALG_OK) {
    const auto prepare = [&] {
      CeSet(PIN_LOW);
      api.SM_Clear();
      bus.Hand();
      bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
    };
    prepare();
    {
      // Page buffer 0 holds one erased page for every compare.
      HostBuffer erased(host, m_PageBytes + 10, __LINE__, kStdNandSource);
      std::memset(erased.data(), 0xFF, m_PageBytes + 10);
      api.CopyData2BRAM(erased.data(), false, m_PageBytes);
    }
    prepare();
  }
  const uint32_t offset = static_cast<uint32_t>(m_BlockOffset);
  for (uint32_t b = 0; b < blocks && result == ALG_OK; ++b) {
    if (!host->SectorSelectGet(1, b + offset)) continue;
    if (host->SysEvtChk()) {
      result = ALG_STOPPED;
      break;
    }
    // The exclusions and the die switch are the processor's cycles.
    bus.Back();
    bool partial = false;
    if (!ApplyBlankCheckExclusions(exclusions, b, partial)) continue;
    result = ForEachDieOfBlock(b, false, [&](const uint32_t* dieRel) -> int {
      bus.Hand();
      for (uint32_t p = 0; p < pages; ++p) {
        uint32_t address[5] = {};
        GenerateDevAddr(dieRel, p, address);
        api.SM_SetNandAddr(address, false);
        api.SM_DataCompareBuff8(m_PageWords, false, true);
        // Each page is waited for; an erased page has no bit errors to allow.
        const uint32_t differ = api.SM_VerData_GetResult();
        if (!differ) continue;
        dbgprintf("BlankCheck fail, blk %d, page %d\n", static_cast<int>(b), static_cast<int>(p));
        if (!MisCompare(BLANK_CHECK, static_cast<uint8_t>(differ & 0xFF), DeviceAddrCompute(b, p), 0xFFFF))
          return int{ALG_BLANK_FAIL};
      }
      bus.Back();
      return int{ALG_OK};
    });
    bus.Back();
    if (partial) SetDutsState(0xFF);
  }
  bus.Back();
  if (ResetDevice()) result = ALG_BLANK_FAIL;
  return result;
}
