// Page compares with bit-error allowances: an addressed page read back from every
// socket at once, against one buffer for all sockets or each socket's own data, and the
// judgement of each DUT's bit errors against the page and block allowances.
#include <algorithm>
#include <bit>
#include <climits>

#include "ByteOrder.h"
#include "StdNand.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "ose/dbgprintf.h"

namespace {

// Mode register bit 3: the next gang read compares each DUT with its own data register.
constexpr uint16_t kModePerSocketCompare = 0x8;

int AsAllowance(uint32_t allowed) { return allowed > INT_MAX ? INT_MAX : static_cast<int>(allowed); }

}  // namespace

uint16_t StdNand::PageElement(const uint8_t* data, uint32_t index) const {
  return m_DataWidth == 8 ? data[index] : LoadBE16(data + 2 * index);
}

bool StdNand::JudgeDutBitErrors(uint32_t block, uint32_t page, uint32_t dut, uint32_t errors) {
  const int b = static_cast<int>(block), p = static_cast<int>(page), socket = static_cast<int>(4 - dut),
            n = static_cast<int>(errors);
  uint32_t& left = m_VerifyDutState[dut];
  const bool pass = errors <= m_ErrBitsAllowed[0] && errors <= left;
  if (pass)
    dbgprintf("Verify blk %d page %d - pass Skt%d (%d bit-errors)\n", b, p, socket, n);
  else
    Post("Verify blk %d page %d - fail Skt%d (%d bit-errors) - PageErrorBitsAllowed %d\n", b, p, socket, n,
         static_cast<int>(m_ErrBitsAllowed[1]));
  if (left >= errors) {
    left -= errors;
  } else {
    Post("Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors left allowed in this block)\n", b, p,
         socket, n, static_cast<int>(left));
    left = 0;
  }
  return pass;
}

uint16_t StdNand::ProcessVerifyBitFail(uint32_t block, uint32_t page, uint16_t mask, const int* counts) {
  if (!counts) return StateMachineBitFail(block, page, mask);
  uint16_t failing = 0;
  for (uint32_t d = 0; d < 4; ++d) {
    if (counts[d] <= 0) continue;
    if (!JudgeDutBitErrors(block, page, d, static_cast<uint32_t>(counts[d]))) failing |= static_cast<uint16_t>(1u << d);
  }
  return failing;
}

int StdNand::PageVerifyGang(uint32_t block, uint32_t page, const uint8_t* data, uint32_t words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  uint32_t records[4] = {};
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  const uint32_t allowed = m_ErrBitsAllowed[0];
  const bool eight = m_DataWidth == 8;
  uint32_t mask = 0;
  if (allowed > 0) {
    const int a = AsAllowance(allowed);
    mask = eight ? api.DataCompareBuff8(data, words, a, records) : api.DataCompareBuff16(data, words, a, records);
    int counts[4];
    for (uint32_t d = 0; d < 4; ++d) counts[d] = static_cast<int>(records[d] >> 24);
    // For its lines and the block accounting; the verdict stays the compare's.
    ProcessVerifyBitFail(block, page, 0, counts);
  } else {
    mask = eight ? api.DataCompareBuff8(data, words) : api.DataCompareBuff16(data, words);
  }
  if (!mask) return ALG_OK;

  const uint16_t expected = bus::Read16(m_CompareDataRegAddr);
  const bool goOn = MisCompare(VERIFY, static_cast<uint8_t>(mask & 0xFF), DeviceAddrCompute(block, page), expected);
  if (allowed > 0)
    for (uint32_t d = 0; d < 4; ++d)
      if (mask & (1u << d))
        Post("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d\n", static_cast<int>(d),
             static_cast<int>(records[d] >> 24), static_cast<int>(records[d] & 0xFFFFFF), static_cast<int>(block),
             static_cast<int>(page));
  return goOn ? ALG_OK : ALG_VERIFY_FAIL;
}

int StdNand::PageVerifySet(uint32_t block, uint32_t page, uint8_t* const* data, uint32_t words) {
  NANDHardwareAPI& api = *m_nand_api_p;
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  if (words == 0) return ALG_OK;
  const uint32_t allowed = m_ErrBitsAllowed[0];
  const uint16_t bits = m_DataWidth == 8 ? 0xFF : 0xFFFF;

  // Each DUT's errors are counted up to the first element at which it fails, where it
  // is judged and reported; a DUT that never fails is charged its page total once, at
  // the end.
  uint32_t counts[4] = {};
  uint32_t failed = 0;
  for (uint32_t j = 0; j < words; ++j) {
    uint16_t expected[4];
    for (uint32_t d = 0; d < 4; ++d) {
      expected[d] = data[d] ? PageElement(data[d], j) : 0;
      bus::Write16(api.m_DutDataReg[d], expected[d]);
    }
    const uint16_t mode = bus::Read16(api.m_ModeReg);
    bus::Write16(api.m_ModeReg, static_cast<uint16_t>(mode | kModePerSocketCompare));
    const uint32_t m = GangRead() & 0xF & ~failed;
    bus::Write16(api.m_ModeReg, mode);
    for (uint32_t d = 0; d < 4; ++d) bus::Write16(api.m_DutDataReg[d], 0);
    if (!m) continue;

    uint32_t now = 0;
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(m & (1u << d))) continue;
      const uint16_t got = bus::Read16(m_ReadBackReg[d]);
      counts[d] += static_cast<uint32_t>(std::popcount(static_cast<uint16_t>((got ^ expected[d]) & bits)));
      if (counts[d] > std::min(allowed, m_VerifyDutState[d])) now |= 1u << d;
    }
    if (!now) continue;
    failed |= now;
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(now & (1u << d))) continue;
      JudgeDutBitErrors(block, page, d, counts[d]);
      if (allowed > 0)
        Post("Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d\n", static_cast<int>(d),
             static_cast<int>(counts[d]), static_cast<int>(j), static_cast<int>(block), static_cast<int>(page));
    }
    if (!MisCompare(VERIFY, static_cast<uint8_t>(now), DeviceAddrCompute(block, page) + j, 0)) return ALG_VERIFY_FAIL;
  }
  for (uint32_t d = 0; d < 4; ++d)
    if (counts[d] && !(failed & (1u << d))) JudgeDutBitErrors(block, page, d, counts[d]);
  return ALG_OK;
}
