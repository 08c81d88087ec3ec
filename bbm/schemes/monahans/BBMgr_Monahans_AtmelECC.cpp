#include "schemes/monahans/BBMgr_Monahans_AtmelECC.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ecc/Hamming.h"
#include "ose/dbgprintf.h"

void Compute256(const uint8_t* data, uint8_t* code) {
  const HammingParity p = HammingParityGet(data, 256);
  code[0] = static_cast<uint8_t>(~p.LinePairs(4, 4));
  code[1] = static_cast<uint8_t>(~p.LinePairs(0, 4));
  code[2] = static_cast<uint8_t>(~(p.Columns() << 2));
}

void ECC_Monahans_2_3BByte(const uint8_t* sector, uint8_t* code) {
  for (uint32_t h = 0; h < 2; ++h) {
    uint8_t half[256];
    for (uint32_t i = 0; i < 256; ++i) half[i] = sector[256 * h + (i ^ 1u)];
    Compute256(half, code + 3 * h);
  }
}

BBMgr_Monahans_AtmelECC::BBMgr_Monahans_AtmelECC(BB_SCHEME_CTOR_PARAMS)
    : MonahansRelocScheme({"BBMgr_Monahans_AtmelECC", THIS_MODULE}, BB_SCHEME_CTOR_ARGS), m_bECCByteSwap(0) {}

BadBlockMgr* BBMgr_Monahans_AtmelECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Monahans_AtmelECC>(params);
}

void BBMgr_Monahans_AtmelECC::SpareSettingsRead() {
  uint32_t swap = 0;
  if (m_prog_api_p->SFValueGet("ECC Byte Swap Enable", &swap) && swap) m_bECCByteSwap = 1;
}

void BBMgr_Monahans_AtmelECC::TableCodeApply(uint8_t* page) {
  const uint32_t main = MainBytes();
  const bool exchange = m_dev_word_size == 2 && !m_bECCByteSwap;
  for (uint32_t j = 0; 512 * (j + 1) <= main && 40 + 6 * (j + 1) <= m_spare_sz_bytes; ++j) {
    uint8_t code[6];
    ECC_Monahans_2_3BByte(page + 512 * j, code);
    uint8_t* out = page + main + 40 + 6 * j;
    for (uint32_t b = 0; b < 6; ++b) out[b] = code[exchange ? b ^ 1u : b];
  }
}

void BBMgr_Monahans_AtmelECC::TranslateNote(uint32_t logical, uint32_t dut, uint32_t replacement) const {
  dbgprintf("blk= %x, translated_block_nums[%x]= %x\n", logical, dut, replacement);
}

BB_SCHEME_MODULE(201, "Monahans with AtmelECC", BBMgr_Monahans_AtmelECC::Construct)
