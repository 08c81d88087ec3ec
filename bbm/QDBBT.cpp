#include "QDBBT.h"

#include "ecc/Hamming.h"

namespace {

constexpr uint32_t kHeaderZeros = 31;
constexpr uint32_t kHeaderMagic = 0x42425400;  // "BBT" and a zero byte
constexpr uint32_t kHeaderVersion = 0x200;

}  // namespace

void QDBBT::Prefill(uint32_t dut) {
  for (uint32_t copy = 0; copy < 2; ++copy) {
    const uint32_t header = 2 * copy * m_page_bytes;
    m_pages.Fill(dut, header, kHeaderZeros, 0x00);
    m_pages.Fill(dut, header + kHeaderZeros, 2 * m_page_bytes - kHeaderZeros, 0xFF);
  }
}

void QDBBT::HeaderWrite(uint32_t dut, uint32_t copy, uint32_t count) {
  const uint32_t header = 2 * copy * m_page_bytes;
  m_pages.PutBE32(dut, header, kHeaderMagic);
  PutWordIntoWorkspace(0, dut, header + 4);
  PutWordIntoWorkspace(copy, dut, header + 8);
  PutWordIntoWorkspace(kHeaderVersion, dut, header + 12);
  PutWordIntoWorkspace(count, dut, header + 16);
}

void QDBBT::SetMarkerInBBT0_and_BBT1(uint8_t state, uint32_t block, uint32_t dut) {
  const uint8_t* map = Page(dut, 0, 1);
  const uint64_t at = uint64_t{block} >> 2;
  if (!map || at >= m_main_bytes) return;
  const uint32_t shift = 2 * (block & 3);
  const uint8_t byte = static_cast<uint8_t>((map[at] & ~(3u << shift)) | (state & 3u) << shift);
  m_pages.PutByte(dut, m_page_bytes + static_cast<uint32_t>(at), byte);
  m_pages.PutByte(dut, 3 * m_page_bytes + static_cast<uint32_t>(at), byte);
}

void QDBBT::CodesWrite(uint32_t dut) {
  const uint8_t* area = m_pages.Buffer(dut);
  const uint32_t step = m_main_bytes / kCodes;
  if (!area || step < kChunkBytes) return;  // chunks must not overlap
  for (uint32_t page = 0; page < kPagesPerDut; ++page) {
    const uint32_t at = page * m_page_bytes;
    for (uint32_t k = 0; k < kCodes; ++k)
      m_pages.PutLE16(dut, at + m_main_bytes + 2 * k, NAND_m_Ecc1Calculate(area + at + k * step));
  }
}

void QDBBT::Build(uint32_t dut, const BadBlockMgr::BadBlkTable* list, uint32_t count) {
  HeaderWrite(dut, 0, count);
  HeaderWrite(dut, 1, count);
  for (uint32_t i = 0; i < count; ++i) SetMarkerInBBT0_and_BBT1(kStateBad, list[i].block, dut);
  CodesWrite(dut);
}

uint16_t QDBBT::NAND_m_Ecc1Calculate(const uint8_t* data) {
  const HammingParity p = HammingParityGet(data, kChunkBytes);
  uint32_t code = p.CP(1) | p.CP(3) << 1 | p.CP(5) << 2 | p.CP(0) << 12 | p.CP(2) << 13;
  for (unsigned m = 0; m < 8; ++m) code |= p.LP(2 * m + 1) << (3 + m);
  uint32_t parity = 0;
  for (uint32_t bits = code & 0x27FEu; bits; bits >>= 1) parity ^= bits & 1u;
  return static_cast<uint16_t>(code | parity << 15);
}

uint32_t QDBBT::SwapDWORD(uint32_t value, bool swap) {
  if (!swap) return value;
  return value >> 24 | (value >> 8 & 0xFF00u) | (value << 8 & 0xFF0000u) | value << 24;
}
