/*
 * Protects each page fragment with a 52-bit remainder from a bit-serial shift register.
 * Calculate4bitECC runs it over the fragments and stores the results in the page; PageCodesIntact
 * runs the same routine and compares the spare area before and after. A separate hook adds a
 * translated block number to the header page.
 */
#include "BBMgr_ICERA_4bitECC.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"

namespace {

constexpr uint64_t kFeedback = 0x974798D860000u;
// The code's data length: no call of this scheme reaches it.
constexpr uint32_t kMaxDataBits = 8139;

void PutLe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

BadBlockMgr* BBMgr_ICERA_4bitECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_ICERA_4bitECC>(params);
}

void BBMgr_ICERA_4bitECC::CalculateParity(const uint8_t* data, int bytes, uint32_t* out) {
  uint64_t r = 0;
  // Rounds up to whole 32-bit words: 520 bytes give 4160 bits and 528 give 4224.
  uint32_t bits = static_cast<uint32_t>((bytes + 3) / 4) * 32;
  if (bits > kMaxDataBits) bits = kMaxDataBits;
  for (uint32_t i = 0; i < bits; ++i) {
    const uint32_t d = data[i / 8] >> (i % 8) & 1u;
    const uint64_t f = (r & 1u) ^ d;
    r >>= 1;
    // The mask fits in 52 bits, so r stays below 2^52 and out[1] holds at most 20 bits.
    if (f) r ^= kFeedback;
  }
  out[0] = static_cast<uint32_t>(r);
  out[1] = static_cast<uint32_t>(r >> 32);
}

int BBMgr_ICERA_4bitECC::Calculate4bitECC(uint8_t* page) {
  const uint32_t fragments = Fragments();
  for (uint32_t f = 0; f < fragments; ++f) {
    uint32_t words[2];
    // The last fragment leaves out its own parity bytes, which end the page.
    CalculateParity(page + kFragmentBytes * f, f + 1 == fragments ? 520 : 528, words);
    PutLe32(page + CodeOffset(f), words[0]);
    PutLe32(page + CodeOffset(f) + 4, words[1]);
  }
  return 0;
}

bool BBMgr_ICERA_4bitECC::PageCodesIntact(int index, uint32_t dut, uint8_t* page) {
  (void)index, (void)dut;
  uint8_t* saved = static_cast<uint8_t*>(m_spare_sz_bytes ? m_prog_api_p->MemAlloc(m_spare_sz_bytes) : nullptr);
  if (!saved) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate memory");
  uint8_t* spare = page + m_mainarea_sz_bytes;
  std::memcpy(saved, spare, m_spare_sz_bytes);
  // Overwrites the codes in the caller's page, so after a mismatch it holds the fresh ones.
  Calculate4bitECC(page);
  const bool same = std::memcmp(saved, spare, m_spare_sz_bytes) == 0;
  m_prog_api_p->MemFree(saved);
  return same;
}

void BBMgr_ICERA_4bitECC::HeaderFieldsPut(uint8_t* page, uint32_t dut) {
  uint32_t phys[4];
  const uint32_t h = m_dwNumHeaderCpy;
  // With two header copies and three blocks per boot copy, copy 4 fills logical blocks 11 to 13,
  // and 2 + 4 * 3 - 1 = 13 is translated.
  BlockNumTranslate_Skip(h + 4 * m_dwBootCodeBlocks - 1, phys, h);
  PutLe32(page + 56, phys[dut]);
}

BB_SCHEME_MODULE(240, "BBM ICERA 4bit ECC", BBMgr_ICERA_4bitECC::Construct)
