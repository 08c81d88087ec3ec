// Read of the socket that the FPGA selects for reading (its one-socket port) into the
// host's window, page by page, as the scheme places each page.
#include "ByteOrder.h"
#include "StdNand.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "ose/dbgprintf.h"

namespace {

// The host's bracket around an access it must know of.
constexpr uint32_t kReadAccessBegin = 1;
constexpr uint32_t kReadAccessEnd = 2;

}  // namespace

int StdNand::Read(ImagePageInfo& info) {
  DutsSwitchedOffGuard sockets(*this);
  FlashProgAPI* host = m_FlashProgAPI_p;
  const uint32_t first = info.first_sector;
  const uint32_t end = WindowEnd(info, m_bb_mgr_p->NumBlocksReadGet());
  dbgprintf("StdNand::Read()  blk %d to %d\n", static_cast<int>(first), static_cast<int>(end - 1));
  m_ReadSincePowerUp = true;
  SwitchToDie(0, nullptr);
  CeSet(PIN_LOW);

  const BusAddr port = m_nand_api_p->m_SingleSktPort;
  const bool eight = m_DataWidth == 8;
  int result = ALG_OK;
  for (uint32_t b = first; b < end && result == ALG_OK; ++b) {
    if (host->SysEvtChk()) {
      result = ALG_STOPPED;
      break;
    }
    result = ForEachDieOfBlock(b, false, [&](const uint32_t* dieRel) {
      for (uint32_t page = 0; page < m_PagesPerBlock; ++page) {
        uint8_t* dest = nullptr;
        const uint32_t words = m_bb_mgr_p->NumWordsReadPerPageGet(b, page);
        m_bb_mgr_p->PageDataGetRead(b, page, dest, info);
        // The window does not hold this page.
        if (!dest) continue;
        host->ReadAccessSet(kReadAccessBegin);
        const bool failed = ReadPageAddress(b, dieRel, page, false);
        host->ReadAccessSet(kReadAccessEnd);
        if (failed) return int{ALG_READ_FAIL};
        for (uint32_t i = 0; i < words; ++i) {
          const uint16_t word = bus::Read16(port);
          if (eight)
            dest[i] = static_cast<uint8_t>(word);
          else
            StoreBE16(dest + 2 * i, word);
        }
      }
      return int{ALG_OK};
    });
  }
  if (result == ALG_OK && m_otp_info_p) result = ReadOTP(info);
  host->ReadAccessSet(kReadAccessBegin);
  if (ResetDevice()) result = ALG_READ_FAIL;
  host->ReadAccessSet(kReadAccessEnd);
  if (result == ALG_OK) m_bb_mgr_p->NewImageDataNotify();
  return result;
}
