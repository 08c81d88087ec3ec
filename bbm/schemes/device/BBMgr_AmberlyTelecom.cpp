#include "BBMgr_AmberlyTelecom.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "BBSchemeRegistry.h"
#include "ProgAPI.h"
#include "ecc/Hamming.h"

namespace {

constexpr uint32_t kSpareBlock = 64;

void PutLe16(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }

}  // namespace

BBMgrAMBERLY::BBMgrAMBERLY(BB_SCHEME_CTOR_PARAMS) : RbaMapLayout(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgrAMBERLY::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrAMBERLY>(params); }

bool BBMgrAMBERLY::AreasSet() {
  const uint32_t n = m_dev_blocks;
  const uint32_t r = n - 20 * (n / 1024) - 2;
  if (n < 1024) return false;
  m_usRBAStart = r, m_dwUBASize = r - 1, m_dwBBTBlock = n - 2, m_dwBBTDupBlock = n - 1;
  m_dwRBASize = n - r - 2, m_dwUBAStart = 0;
  return true;
}

void BBMgrAMBERLY::SelectionSet() {
  m_prog_api_p->SectorSelectSet(1, m_dwBBTBlock, 1);
  m_prog_api_p->SectorSelectSet(1, m_dwBBTDupBlock, 1);
  m_prog_api_p->SectorSelectCommit();
  for (uint32_t b = m_usRBAStart; b + 2 < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
}

void BBMgrAMBERLY::Calculate_ECC(const uint8_t* data, uint8_t* code) {
  EccGen3(data, true);
  std::memcpy(code, ecc_gen, 3);
}

void BBMgrAMBERLY::SetSpareAreaValues(const uint8_t* page, uint8_t* spare) { Calculate_ECC(page, spare + 6); }

void BBMgrAMBERLY::MapBlocks(uint32_t dut) {
  BadBlkInfo& info = m_stBadBlkInfo[dut];
  BadBlkTable* list = m_bad_blk_list[dut];
  const uint32_t nb = m_bad_blk_cnt[dut];
  info.dwSignature = kSignature;
  const Relocation moved = RelocateFromTop(dut, m_dev_blocks - 3);
  info.dwBadBlkCnt = SwapEndian(static_cast<uint16_t>(moved.given + moved.passed));
  for (uint32_t b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[dut][b] = b;
  for (uint32_t k = 0; k < nb; ++k) m_dwBlockMap[dut][list[k].block] = list[k].extra;
  // The map and its duplicate sit on the chip's last two blocks, bad or not.
  for (uint32_t logical : {m_dwBBTBlock, m_dwBBTDupBlock}) {
    if (Listed(dut, logical)) {
      char text[96];
      std::snprintf(text, sizeof text, "Not enough blocks for bad block table area %d on DUT%d \n",
                    static_cast<int>(logical), static_cast<int>(4 - dut));
      m_prog_api_p->EvtLogPost(text);
      m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
    }
    m_dwBlockMap[dut][logical] = logical;
  }
}

void BBMgrAMBERLY::BMPBufferGenerate(uint32_t dut) {
  const BadBlkInfo& info = m_stBadBlkInfo[dut];
  uint8_t* page = m_MapPageBuf_p[dut];
  std::memset(page, 0xFF, m_mainarea_sz_bytes);
  page[0] = static_cast<uint8_t>(info.dwSignature >> 8), page[1] = static_cast<uint8_t>(info.dwSignature);
  // Held swapped, so its memory bytes are the little-endian count.
  PutLe16(page + 2, SwapEndian(info.dwBadBlkCnt));
  uint32_t at = 4;
  for (uint32_t k = 0; k < m_bad_blk_cnt[dut] && at + 4 <= m_mainarea_sz_bytes; ++k) {
    const BadBlkTable& entry = m_bad_blk_list[dut][k];
    if (entry.block >= m_dwBBTBlock) continue;
    PutLe16(page + at, entry.block);
    PutLe16(page + at + 2, entry.extra);
    at += 4;
  }
  uint8_t spare[kSpareBlock];
  std::memset(spare, 0xFF, sizeof spare);
  SetSpareAreaValues(page, spare);
  const uint32_t room = m_spare_sz_bytes < kSpareBlock ? m_spare_sz_bytes : kSpareBlock;
  std::memset(page + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
  std::memcpy(page + m_mainarea_sz_bytes, spare, room);
}

void BBMgrAMBERLY::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                               ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if ((block != m_dwBBTBlock && block != m_dwBBTDupBlock) || page != 0) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_MapPageBuf_p[d];
}

BB_SCHEME_MODULE(218, "AMBERLY", BBMgrAMBERLY::Construct)
