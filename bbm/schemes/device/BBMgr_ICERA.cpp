/*
 * Computes and checks the 16-bit codes of a page, with one parity routine behind both directions.
 * PageCodesPut writes a code for each fragment, and PageCodesIntact recomputes them over the same
 * byte state, stopping at the first that differs. Both must walk the fragments in ascending order,
 * because the last code covers the earlier ones.
 */
#include "BBMgr_ICERA.h"

#include "BBSchemeRegistry.h"
#include "ecc/Hamming.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_ICERA::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_ICERA>(params); }

uint32_t BBMgr_ICERA::mphalnand_ECCCalculate(const uint8_t* data, uint32_t bytes) {
  const HammingParity parity = HammingParityGet(data, bytes / 4 * 4);
  const uint32_t x = parity.column;
  const auto bit = [x](unsigned i) { return x >> i & 1u; };
  const uint32_t p0 = bit(0) ^ bit(1) ^ bit(5) ^ bit(6) ^ bit(7);
  const uint32_t p1 = bit(1) ^ bit(3) ^ bit(4) ^ bit(7);
  const uint32_t p2 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4) ^ bit(6);
  const uint32_t p3 = bit(0) ^ bit(2) ^ bit(3) ^ bit(5);
  // One byte 0x01 at offset 3 gives column 1 and lineOdd 3, so p0, p2 and p3 are set and the
  // result is 3 << 4 | 0xD = 0x3D.
  return p0 | p1 << 1 | p2 << 2 | p3 << 3 | parity.lineOdd << 4;
}

void BBMgr_ICERA::PageCodesPut(uint8_t* page) {
  for (uint32_t f = 0; f < Fragments(); ++f) {
    uint8_t* code = page + CodeOffset(f);
    code[0] = code[1] = 0;
    const uint32_t c = mphalnand_ECCCalculate(page + kFragmentBytes * f, kFragmentBytes);
    code[0] = static_cast<uint8_t>(c), code[1] = static_cast<uint8_t>(c >> 8);
  }
}

bool BBMgr_ICERA::PageCodesIntact(int index, uint32_t dut, uint8_t* page) {
  for (uint32_t f = 0; f < Fragments(); ++f) {
    const uint32_t at = CodeOffset(f);
    const uint32_t stored = page[at] + 256u * page[at + 1];
    // The code was computed with its own two bytes at zero, so they must be zero again here.
    page[at] = page[at + 1] = 0;
    const uint32_t c = mphalnand_ECCCalculate(page + kFragmentBytes * f, kFragmentBytes);
    if (c != stored) {
      dbgprintf("BBMgr_ICERA::BB_TableAnalyzeResult pageindex = #%d\n", index);
      dbgprintf("dut#%d ecc mismatch while  fragment = 0x%X, ecclocation = #%d offset = #%d\n", static_cast<int>(dut),
                static_cast<unsigned>(f), static_cast<int>(at), static_cast<int>(kFragmentBytes * f));
      dbgprintf("ecc = 0x%X, realecc = 0x%X\n", static_cast<unsigned>(stored), static_cast<unsigned>(c));
      return false;
    }
    // Puts the code back, since the last fragment's sum was made with it in place.
    page[at] = static_cast<uint8_t>(c), page[at + 1] = static_cast<uint8_t>(c >> 8);
  }
  return true;
}

BB_SCHEME_MODULE(152, "BBM ICERA", BBMgr_ICERA::Construct)
