// Blank check: every word of the scheme's blocks against all ones, with the blocks and
// sockets that a scheme writing some blocks itself leaves out.
#include <cstring>
#include <optional>

#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandSpan.h"
#include "StdNandInternal.h"
#include "bus/Cpu.h"
#include "ose/dbgprintf.h"

int StdNand::BlankCheck() {
  DutsSwitchedOffGuard sockets(*this);
  SwitchToDie(0, nullptr);
  int result = StateMachinePath() ? BlankCheck_SM() : BlankCheck_Std();
  if (result == 0 && m_otp_info_p) result = BlankCheckOTP();
  if (result == 0 && ResetDevice()) result = ALG_BLANK_FAIL;
  return result;
}

int StdNand::AddressPageForCheck(uint32_t block, const uint32_t* dieRel, uint32_t page) {
  if (!TwoCycleRead()) return BlkAddSet(nand_cmd::kRead, true, block, dieRel, page, m_read_timeout, false) ? 3 : 0;
  if (BlkAddSet(nand_cmd::kRead, false, block, dieRel, page, m_read_timeout, false)) return 1;
  Command(nand_cmd::kReadConfirm);
  if (BusyWait(static_cast<int>(m_read_timeout), READ, DeviceAddrCompute(block, page), true)) return 2;
  Command(nand_cmd::kRead);
  Spin(10);
  return 0;
}

bool StdNand::ApplyBlankCheckExclusions(ImagePageInfo* window, uint32_t block, bool& partial) {
  partial = false;
  if (!window) return true;
  window->first_sector = block;
  window->data_offset = block * m_PagesPerBlock * m_PageBytes;
  DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  uint8_t* data[4] = {};
  m_bb_mgr_p->PageDataGet(block, 0, mode, data, *window);
  const uint32_t mask = CheckDutlife(mode, data) & 0xF;
  if (mask == 0) return false;
  if (mask == 0xF) return true;
  if (!SetDutsState(mask)) {
    SetDutsState(0xFF);
    return false;
  }
  partial = true;
  return true;
}

ImagePageInfo* StdNand::BlankCheckScratch(std::optional<HostBuffer>& buffer, ImagePageInfo& window) {
  if (!m_bb_mgr_p->BBMDisturbBlankCheck()) return nullptr;
  // Two pages of all ones, which the window ends with; the scheme puts page 0 of the
  // block there.
  buffer.emplace(m_FlashProgAPI_p, 2 * m_PageBytes, __LINE__, kStdNandSource);
  std::memset(buffer->data(), 0xFF, 2 * m_PageBytes);
  window = EngineWindow(buffer->data(), 2 * m_PageBytes);
  return &window;
}

int StdNand::BlankCheck_Std() {
  dbgprintf("StdNand::BlankCheck_Std()\n");
  FlashProgAPI* host = m_FlashProgAPI_p;
  std::optional<HostBuffer> scratch;
  ImagePageInfo window = {};
  ImagePageInfo* exclusions = BlankCheckScratch(scratch, window);
  const uint32_t blocks = m_bb_mgr_p->NumBlocksProgGet();
  const uint32_t offset = static_cast<uint32_t>(m_BlockOffset);
  SwitchToDie(0, nullptr);
  CeSet(PIN_LOW);
  int result = 0;
  for (uint32_t b = 0; b < blocks && !result; ++b) {
    if (!host->SectorSelectGet(1, b + offset)) continue;
    if (host->SysEvtChk()) {
      result = ALG_STOPPED;
      break;
    }
    bool partial = false;
    if (!ApplyBlankCheckExclusions(exclusions, b, partial)) continue;
    result = ForEachDieOfBlock(b, false, [&](const uint32_t* dieRel) -> int {
      for (uint32_t p = 0; p < m_PagesPerBlock; ++p) {
        if (AddressPageForCheck(b, dieRel, p)) return ALG_BLANK_FAIL;
        CompareSet(0xFFFF, m_DefBBMarkCompMask);
        const uint32_t address = DeviceAddrCompute(b, p);
        for (uint32_t k = 0; k < m_PageWords; ++k) {
          const uint16_t differ = GangRead();
          if (differ && !MisCompare(BLANK_CHECK, static_cast<uint8_t>(differ & 0xFF), address + k, 0xFFFF))
            return ALG_BLANK_FAIL;
        }
      }
      return 0;
    });
    if (partial) SetDutsState(0xFF);
  }
  if (ResetDevice()) result = ALG_BLANK_FAIL;
  return result;
}
