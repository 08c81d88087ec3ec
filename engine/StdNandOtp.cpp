// OTP areas: after the main operation, each OTP entry of the device definition is read,
// programmed, verified or blank-checked as a host sector of its own, on every die that
// holds its block. The chip enters OTP mode by the entry's command sequence; the
// calling operation's final reset takes it out again.
#include "ByteOrder.h"
#include "StdNand.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "ose/dbgprintf.h"

namespace {

// The host's wait before the first entry of a read, and its sequence argument.
constexpr uint32_t kOtpReadWaitUs = 50000;
constexpr uint32_t kOtpSequenceArg = 5;
constexpr uint8_t kOtpFlagReadConfirm = 0x1;
constexpr uint8_t kOtpFlagProgramConfirm = 0x2;

}  // namespace

enum class StdNand::OtpOp : uint8_t { kRead, kProgram, kVerify, kBlankCheck };

struct StdNand::OtpStyle {
  OtpOp op;
  const char* entryTrace;  // with the entry's index; null: none per entry
  int failure;             // a failing die reset, a compare the host refuses
};

int StdNand::ReadOTP(ImagePageInfo& info) {
  static constexpr OtpStyle kStyle{OtpOp::kRead, "StdNand::ReadOTP() sector #%d\n", ALG_READ_FAIL};
  return OtpWalk(kStyle, &info);
}

int StdNand::ProgramOTP(ImagePageInfo& info) {
  static constexpr OtpStyle kStyle{OtpOp::kProgram, "StdNand::ProgramOTP() sector #%d\n", ALG_PROGRAM_FAIL};
  return OtpWalk(kStyle, &info);
}

int StdNand::VerifyOTP(ImagePageInfo& info) {
  static constexpr OtpStyle kStyle{OtpOp::kVerify, "StdNand_MT29FOTP::VerifyOTP() sector #%d\n", ALG_VERIFY_FAIL};
  return OtpWalk(kStyle, &info);
}

int StdNand::BlankCheckOTP() {
  static constexpr OtpStyle kStyle{OtpOp::kBlankCheck, nullptr, ALG_BLANK_FAIL};
  dbgprintf("StdNand::BlankCheckOTP()\n");
  return OtpWalk(kStyle, nullptr);
}

bool StdNand::OtpEntrySelected(const NAND_OTP_Entry& e, const ImagePageInfo* info) {
  const uint32_t sector = e.sector + static_cast<uint32_t>(m_BlockOffset);
  if (!info) return m_FlashProgAPI_p->SectorSelectGet(1, sector) || m_ForceOTPBlankCheck;
  const uint64_t first = info->first_sector;
  if (e.sector < first || e.sector >= first + info->num_sectors) return false;
  return m_FlashProgAPI_p->SectorSelectGet(1, sector);
}

uint8_t* StdNand::OtpWindowData(const NAND_OTP_Entry& e, const ImagePageInfo& info, uint64_t words) {
  // The entry's words sit at its sector's place in the window; they must lie inside it.
  uint64_t start = 0, size = 0, windowStart = 0;
  SectorExtent(e.sector, start, size);
  SectorExtent(info.first_sector, windowStart, size);
  const uint64_t busBytes = m_DataWidth / 8;
  if (!info.beg_data_p || !info.end_data_p || info.end_data_p < info.beg_data_p || start < windowStart)
    m_FlashProgAPI_p->ExceptionThrow(ERR_ADDRESS, __LINE__, kStdNandSource, nullptr);
  const uint64_t span = static_cast<uint64_t>(info.end_data_p - info.beg_data_p) + 1;
  const uint64_t at = (start - windowStart) * busBytes;
  if (at > span || words * busBytes > span - at)
    m_FlashProgAPI_p->ExceptionThrow(ERR_ADDRESS, __LINE__, kStdNandSource, nullptr);
  return info.beg_data_p + at;
}

int StdNand::OtpWalk(const OtpStyle& style, ImagePageInfo* info) {
  const NAND_OTP_Info& otp = *m_otp_info_p;
  int result = ALG_OK;
  uint32_t i = 0;
  for (; i < otp.num_entries && result == ALG_OK; ++i) {
    const NAND_OTP_Entry& e = otp.entries[i];
    if (!OtpEntrySelected(e, info)) continue;
    if (style.entryTrace) dbgprintf(style.entryTrace, static_cast<int>(i));
    uint64_t start = 0, words = 0;
    SectorExtent(e.sector, start, words);
    uint8_t* data = info ? OtpWindowData(e, *info, words) : nullptr;

    uint32_t dieRel[4], dieIdx[4];
    BlockNumTranslate(e.block, nullptr, dieRel, dieIdx);
    for (uint32_t die = 0; die < Dies() && result == ALG_OK; ++die) {
      if (!CheckDieExist(die, dieIdx) || !SwitchToDie(die, dieIdx)) continue;
      CeSet(PIN_LOW);
      if (ResetDie()) return style.failure;
      if (style.op == OtpOp::kRead && i == 0) m_FlashProgAPI_p->Wait(kOtpReadWaitUs);
      CeSet(PIN_LOW);
      // A count beyond the record's 14 bytes sends those 14.
      for (uint32_t k = 0; k < otp.entry_seq_count && k < sizeof otp.entry_seq; ++k) Command(otp.entry_seq[k]);
      uint32_t rows[4];
      for (uint32_t d = 0; d < 4; ++d) rows[d] = dieRel[d] * m_PagesPerBlock + e.page;
      const bool program = style.op == OtpOp::kProgram;
      CommandAddressed(program ? nand_cmd::kProgram : nand_cmd::kRead, e.column, rows, false);
      if (!program) {
        if (otp.flags & kOtpFlagReadConfirm) Command(otp.read_confirm_cmd);
        CeSet(PIN_LOW);
        m_FlashProgAPI_p->OTPSequenceBegin(kOtpSequenceArg);
      }
      const uint32_t address = DeviceAddrCompute(dieRel[0], e.page) + e.column;
      switch (style.op) {
        case OtpOp::kRead: OtpReadData(data, words); break;
        case OtpOp::kProgram: OtpProgramData(otp, data, words); break;
        case OtpOp::kVerify:
        case OtpOp::kBlankCheck:
          if (!OtpCompare(style.op == OtpOp::kVerify ? data : nullptr, words, address)) result = style.failure;
          break;
      }
    }
  }
  if (style.op == OtpOp::kBlankCheck && i == otp.num_entries && result == ALG_OK)
    dbgprintf("StdNand::BlankCheck()  BlankCheck OTP pages finished\n");
  return result;
}

void StdNand::OtpReadData(uint8_t* dest, uint64_t words) {
  const BusAddr port = m_nand_api_p->m_SingleSktPort;
  for (uint64_t k = 0; k < words; ++k) {
    const uint16_t w = bus::Read16(port);
    if (m_DataWidth == 8) {
      *dest++ = static_cast<uint8_t>(w);
    } else if (m_DataWidth == 16) {
      StoreBE16(dest, w);
      dest += 2;
    }
  }
}

void StdNand::OtpProgramData(const NAND_OTP_Info& otp, const uint8_t* data, uint64_t words) {
  CeSet(PIN_LOW);
  const uint32_t n = static_cast<uint32_t>(words);
  if (m_DataWidth == 8) {
    m_nand_api_p->DataWriteBuff8(data, n);
  } else if (m_DataWidth == 16) {
    m_nand_api_p->DataWriteBuff16(data, n);
  }
  if (otp.flags & kOtpFlagProgramConfirm) Command(otp.prog_confirm_cmd);
  CeSet(PIN_LOW);
  m_FlashProgAPI_p->OTPSequenceBegin(kOtpSequenceArg);
}

bool StdNand::OtpCompare(const uint8_t* expected, uint64_t words, uint32_t address) {
  // A verify compares the window's words, a blank check against all ones.
  const DEV_OP_E op = expected ? VERIFY : BLANK_CHECK;
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  if (!expected) bus::Write16(m_CompareDataRegAddr, 0xFFFF);
  for (uint64_t k = 0; k < words; ++k) {
    uint16_t value = 0xFFFF;
    if (expected) {
      value = m_DataWidth == 8 ? expected[k] : LoadBE16(expected + 2 * k);
      bus::Write16(m_CompareDataRegAddr, value);
    }
    const uint16_t mask = GangRead();
    if (mask && !MisCompare(op, static_cast<uint8_t>(mask & 0xFF), address + static_cast<uint32_t>(k), value))
      return false;
  }
  return true;
}
