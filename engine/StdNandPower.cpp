// Power-up, the identification checks and power-down. A power-up prepares the interface
// and pins, switches the supplies on, resets and identifies the chips, scans their
// factory marks and hands the bad blocks to the scheme in its fixed order; power-down
// rescans, reports blocks whose marks changed and switches the supplies off.
#include <cstdio>
#include <cstring>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"
#include "ose/ose.h"

namespace {

// "1, " for socket 1 (DUT 3) up to "4, " for socket 4 (DUT 0), in socket order.
void AppendSockets(char* text, size_t size, uint32_t dutMask) {
  for (uint32_t socket = 1; socket <= 4; ++socket) {
    if (!(dutMask & (1u << (4 - socket)))) continue;
    const size_t used = std::strlen(text);
    std::snprintf(text + used, size - used, "%u, ", static_cast<unsigned>(socket));
  }
}

}  // namespace

void StdNand::PostFailedSockets(const char* head, uint32_t dutMask) {
  char text[200];
  std::snprintf(text, sizeof text, "%s", head);
  AppendSockets(text, sizeof text, dutMask);
  m_FlashProgAPI_p->EvtLogPost(text);
}

// ---- power-up ----

void StdNand::PowerUp() {
  DutsSwitchedOffGuard sockets(*this);
  dbgprintf("StdNand::PowerUp\n");
  SetUpPrePowerUp();
  const uint16_t* level = m_DevParms_p->supply_levels;
  if (m_DevParms_p->chip_flags & dev_flag::kChipSupply3First) {
    m_FlashProgAPI_p->PowerSupply3Set(level[2], 0);
    m_FlashProgAPI_p->PowerSupply1Set(level[0], 0);
  } else {
    m_FlashProgAPI_p->PowerSupply1Set(level[0], 0);
    m_FlashProgAPI_p->PowerSupply3Set(level[2], 0);
  }
  m_FlashProgAPI_p->PowerSupply2Set(level[1], 1);
  SetUpPostPowerUp();
  m_StreamPos = ~uint64_t{0};
}

void StdNand::SetUpPrePowerUp() {
  dbgprintf("StdNand::SetUpPrePowerUp\n");
  // Sockets still off from an earlier cycle come back on with the mask cleared.
  RestoreSwitchedOffDuts();
  m_PendingFirstOps = 0xFF;
  m_ChipECCState = 0xF0;
  for (uint32_t& state : m_VerifyDutState) state = 0xFFFFFFFFu;
  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  SetUpInterface();
  FlashProgAPI* host = m_FlashProgAPI_p;
  if (host->PinValid(m_pinSE)) host->PinLevelSet(m_pinSE, PIN_LOW, 0, 0);
  host->PinLevelSet(kPinWp, PIN_LOW, 0, 0);
  const uint32_t adapter = m_DevParms_p->adapter_no;
  if (adapter != 531 && adapter != 294) host->PinLevelSet(kPin179, PIN_LOW, 0, 0);
  CeSet(PIN_HIGH);
}

void StdNand::SetUpPostPowerUp() {
  static constexpr PostPowerUpStyle kStyle = {"StdNand::SetUpPostPowerUp\n", kStdNandSource, true, true, false};
  PostPowerUpSequence(kStyle);
}

void StdNand::PostPowerUpSequence(const PostPowerUpStyle& style) {
  FlashProgAPI* host = m_FlashProgAPI_p;
  dbgprintf("%s", style.trace);
  Spin(10000);
  if (style.switch_to_die_first) SwitchToDie(0, nullptr);
  host->PinLevelSet(kPinWp, PIN_HIGH, 0, 0);
  const uint32_t adapter = m_DevParms_p->adapter_no;
  if (adapter != 531 && !(style.adapter_294_keeps_179 && adapter == 294))
    host->PinLevelSet(kPin179, PIN_LOW, 0, 0);
  CeSet(PIN_HIGH);
  host->DevicePoweredSet(true);
  delay(10);

  if (ResetDevice()) Raise(ERR_RUNTIME, __LINE__, style.source, "Unknown error calling ResetDie");
  // Failing sockets have been reported to the host; the answer is not needed here.
  if (style.id_loop_always || !m_SafetyIDCheckOff) IDCheckLoop(256);
  if (BadBlockMemUpdate(m_PrimaryBadBlockInfo_p))
    Raise(ERR_RUNTIME, __LINE__, style.source, "Unknown error calling BadBlockMemUpdate");

  m_MarkBadResult = static_cast<uint32_t>(
      m_bb_mgr_p->GetBlocksToMarkBad(m_NewBadCnt, m_NewBadList, m_BlankPage_p, &m_MarkBadParam));
  if (m_MarkBadResult != 2) {
    // The copy is released at power-down; one still here means no power-down came.
    if (m_ScanCopy_p) Raise(ERR_RUNTIME, __LINE__, style.source, "Memory Leak Detected");
    m_ScanCopy_p = static_cast<uint8_t*>(heap_alloc(m_DevBlocks));
    if (!m_ScanCopy_p) Raise(ERR_RUNTIME, __LINE__, style.source, "No Enough Memory!");
    std::memcpy(m_ScanCopy_p, m_PrimaryBadBlockInfo_p, m_DevBlocks);
    AddNewBadBlocksToTable(m_PrimaryBadBlockInfo_p);
  }

  m_bb_mgr_p->NewDevicesNotify();
  for (uint32_t block = 0; block < m_DevBlocks; ++block) {
    const uint8_t bad = m_PrimaryBadBlockInfo_p[block];
    if (bad && m_bb_mgr_p->ReportBadBlock(bad, block) != 0)
      Raise(ERR_RUNTIME, __LINE__, style.source, "Unknown error calling ReportBadBlock");
  }
  m_bb_mgr_p->ReportBackBadBlock(m_PrimaryBadBlockInfo_p);
  m_bb_mgr_p->PostBadBlockInfo();
  if (m_bb_mgr_p->BadBlocksReadNotify())
    Raise(ERR_RUNTIME, __LINE__, style.source, "unexpected number or position of bad blocks see eventlog");
  if (ResetDevice()) Raise(ERR_RUNTIME, __LINE__, style.source, "Unknown error calling ResetDie");
  PreProgVeriBlocksFlagRestore();
}

void StdNand::PreProgVeriBlocksFlagRestore() {
  const uint32_t n = m_bb_mgr_p->GetNumBlocksPreProg();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t phys[4] = {};
    const uint32_t block = m_bb_mgr_p->GetPreProgBlock(i, phys);
    // Flags exist for the entries Initialize counted, no further.
    if (block < m_ImgBlocks && i < m_PreProgFlagCount && m_PreProgFlags[i]) {
      m_FlashProgAPI_p->SectorSelectSet(1, block + static_cast<uint32_t>(m_BlockOffset), 1);
      m_PreProgFlags[i] = 0;
    }
  }
}

// ---- identification ----

void StdNand::ExtraReadIdIfAsked(uint16_t compareValue) {
  if (!(m_DevParms_p->chip_flags & dev_flag::kChipStatusAgain)) return;
  ReadIdCommand();
  bus::Write16(m_CompareDataRegAddr, compareValue);
}

bool StdNand::IDCheckRound(int round) {
  const uint16_t maker = m_DevParms_p->maker_id;
  const uint16_t device = m_DevParms_p->device_id;
  CeSet(PIN_LOW);
  ExtraReadIdIfAsked(maker);
  ReadIdCommand();
  m_nand_api_p->SetDataPins(round % 2 == 0 ? 0xFFFF : 0x0000, true);
  uint16_t expected = maker;
  bus::Write16(m_CompareDataRegAddr, expected);
  uint16_t read = GangRead();
  if (read == 0) {
    expected = device;
    bus::Write16(m_CompareDataRegAddr, expected);
    read = GangRead();
  }
  bool pass = true;
  if (read != 0) {
    pass = MisCompare(ID_CHECK, static_cast<uint8_t>(read & 0xFF), 0, expected);
    PostFailedSockets("StdNand::IDCheckLoop(): failed on socket(s): ", read);
  }
  if ((m_DevParms_p->timing_flags & dev_flag::kTimingResetInIdLoop) && ResetDie()) pass = false;
  return pass;
}

bool StdNand::IDCheckLoop(int count) {
  Post("StdNand::IDCheckLoop: count = %d", count);
  SwitchToDie(0, nullptr);
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  bool pass = true;
  for (uint32_t die = 0; die < Dies() && pass; ++die) {
    SwitchToDie(die, nullptr);
    for (int k = 0; k < count; ++k) {
      if (!IDCheckRound(k)) {
        pass = false;
        break;
      }
      CeSet(PIN_HIGH);
    }
  }
  CeSet(PIN_HIGH);
  if (ResetDevice()) pass = false;
  return pass;
}

int StdNand::IDCheck() {
  DutsSwitchedOffGuard sockets(*this);
  dbgprintf("StdNand::IDCheck()\n");
  SwitchToDie(0, nullptr);
  bool pass = true;
  for (uint32_t die = 0; die < Dies() && pass; ++die) {
    SwitchToDie(die, nullptr);
    const uint16_t maker = m_DevParms_p->maker_id;
    CeSet(PIN_LOW);
    ExtraReadIdIfAsked(maker);
    ReadIdCommand();
    CompareSet(maker, m_DefBBMarkCompMask);
    uint16_t read = GangRead();
    if (read && !MisCompare(ID_CHECK, static_cast<uint8_t>(read & 0xFF), 0, maker)) pass = false;
    if (!pass) break;
    const uint16_t device = m_DevParms_p->device_id;
    bus::Write16(m_CompareDataRegAddr, device);
    read = GangRead();
    if (read && !MisCompare(ID_CHECK, static_cast<uint8_t>(read & 0xFF), 0, device)) return 0;
    for (uint32_t i = 0; i < m_ExtraIdCnt; ++i) {
      bus::Write16(m_CompareDataRegAddr, m_ExtraId[i]);
      read = GangRead();
      if (read && !MisCompare(ID_CHECK, static_cast<uint8_t>(read & 0xFF), 0xED00 + i, m_ExtraId[i])) return 0;
    }
  }
  if (ResetDevice()) pass = false;
  return pass ? 1 : 0;
}

// ---- power-down ----

void StdNand::PowerDown() {
  DutsSwitchedOffGuard sockets(*this);
  FlashProgAPI* host = m_FlashProgAPI_p;
  dbgprintf("StdNand::PowerDown()\n");
  if (!host) return;
  // After a refused Initialize there is no interface or scheme to rescan through; the host
  // may still ask for power-down, and the chips must lose their supplies all the same.
  if (!m_nand_api_p || !m_bb_mgr_p) {
    SuppliesOff();
    return;
  }
  SwitchToDie(0, nullptr);
  ResetDevice();
  uint32_t changed = 0;
  if (m_CheckBBMarkInData && host->SysEvtChk() == 0 && !BadBlockMemUpdate(m_SecondaryBadBlockInfo_p)) {
    if (m_MarkBadResult == 1 || (m_MarkBadResult != 2 && m_ReadSincePowerUp))
      AddNewBadBlocksToTable(m_SecondaryBadBlockInfo_p);
    m_ReadSincePowerUp = false;
    const uint32_t active = LM_Phapi::ActiveDUTMaskGet();
    for (uint32_t block = 0; block < m_DevBlocks; ++block) {
      const uint8_t was = m_PrimaryBadBlockInfo_p[block];
      const uint8_t now = m_SecondaryBadBlockInfo_p[block];
      const uint32_t diff = (was ^ now) & active;
      if (!diff) continue;
      Post("Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n", static_cast<int>(block), was, now);
      changed |= diff;
    }
  }
  if (changed) MisCompare(READ, static_cast<uint8_t>(changed), 0, 0);

  std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  heap_free(m_ScanCopy_p);
  m_ScanCopy_p = nullptr;
  std::memset(m_BlankPage_p, 0xFF, m_PageBytes);
  m_bb_mgr_p->CleanUpGetBlocksToMarkBad(m_NewBadCnt, m_NewBadList);

  CeSet(PIN_HIGH);
  host->PinLevelSet(kPinWp, PIN_LOW, 0, 0);
  Spin(1000);
  SuppliesOff();
  if (m_nand_api_p->SpeedUpInstalled()) m_nand_api_p->ZK_Reset();
}

void StdNand::SuppliesOff() {
  FlashProgAPI* host = m_FlashProgAPI_p;
  host->DevicePoweredSet(false);
  host->PowerSupply1Set(0, 0);
  host->PowerSupply2Set(0, 0);
  host->PowerSupply3Set(0, 1);
}
