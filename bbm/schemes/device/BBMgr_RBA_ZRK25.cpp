/*
 * Splits the chip at fixed block numbers and writes a bad-block map page, with a duplicate, for
 * each DUT. Initialize runs the base's steps and prepares one shared fill page. MapBlocks
 * redirects bad user blocks and picks the two map blocks, BMPBufferGenerate turns that state into
 * the page, and PageDataGet hands it out for page 0 of both blocks. The map page reads the
 * counters that MapBlocks leaves in m_stBadBlkInfo, so mapping has to come first.
 */
#include "BBMgr_RBA_ZRK25.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "Bch4Gf14.h"
#include "DeviceHostMemory.h"
#include "ErrorCodes.h"
#include "ProgAPI.h"
#include "Raise.h"

namespace {

constexpr uint32_t kUserBlocks = 1976;
constexpr uint32_t kReservedStart = 1984;
constexpr uint32_t kLastMapBlock = 1983;
// The code's parameter words: field order, correction level, sector and spare bytes.
constexpr uint32_t kFieldOrder = 14, kLevel = 4, kSector = 512, kSectorSpare = 16;

void PutBe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

BBMgrRBAZRK25::BBMgrRBAZRK25(BB_SCHEME_CTOR_PARAMS) : RbaMapLayout(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgrRBAZRK25::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgrRBAZRK25>(params); }

BBMgrRBAZRK25::~BBMgrRBAZRK25() {
  DeviceHostFree(m_prog_api_p, m_FillPageBuf_p);
}

// Returns whether the chip reaches past the fixed areas. A device of 2048 blocks gets 2048 - 1984
// = 64 reserved blocks; one of 1984 or fewer gets 0 and false.
bool BBMgrRBAZRK25::AreasSet() {
  m_dwUBAStart = 0, m_dwBBTBlock = kUserBlocks, m_usRBAStart = kReservedStart, m_dwBBTDupBlock = kUserBlocks + 1;
  m_dwUBASize = kUserBlocks;
  // A device that ends inside the fixed areas has no reserved area.
  m_dwRBASize = m_dev_blocks > kReservedStart ? m_dev_blocks - kReservedStart : 0;
  return m_dev_blocks > kReservedStart;
}

bool BBMgrRBAZRK25::Initialize() {
  RbaMapLayout::Initialize();
  if (!m_FillPageBuf_p) {
    m_FillPageBuf_p = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, m_page_sz_bytes, 0xFF, __LINE__, THIS_MODULE));
    // The main area must be zeroed before the spare is filled, because the parity is computed over
    // it. The page is the same for all DUTs and is built only once.
    std::memset(m_FillPageBuf_p, 0x00, m_mainarea_sz_bytes);
    SetSpareAreaValues(m_FillPageBuf_p, m_FillPageBuf_p + m_mainarea_sz_bytes);
  }
  return true;
}

// Everything from block 1976 up is dropped first, then the two logical map blocks are selected
// again. Reversing the steps would lose the map blocks.
void BBMgrRBAZRK25::SelectionSet() {
  for (uint32_t b = kUserBlocks; b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  m_prog_api_p->SectorSelectSet(1, m_dwBBTBlock, 1);
  m_prog_api_p->SectorSelectSet(1, m_dwBBTDupBlock, 1);
  m_prog_api_p->SectorSelectCommit();
}

void BBMgrRBAZRK25::nand_calculate_ecc_BRCM_bch(const uint8_t* data, uint8_t* parity, int m, int n, int k, int t,
                                                int data_bytes, int parity_bytes) {
  // The room check works from the constants above, while the caller's own parameters go to the
  // encoder unchanged.
  const Bch4Gf14Lengths lengths = Bch4Gf14LengthsGet(kFieldOrder, kLevel, kSector, kSectorSpare);
  if (lengths.parity_bytes > kSectorSpare)
    HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "bit_errors: Number of spare bytes must be at least %d\n",
                static_cast<int>(lengths.parity_bytes));
  Bch4Gf14Encode(data, parity, m, n, k, t, data_bytes, parity_bytes);
}

void BBMgrRBAZRK25::SetSpareAreaValues(uint8_t* page, uint8_t* spare) {
  (void)spare;
  const Bch4Gf14Lengths lengths = Bch4Gf14LengthsGet(kFieldOrder, kLevel, kSector, kSectorSpare);
  if (lengths.parity_bytes > kSectorSpare)
    HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "bit_errors: Number of spare bytes must be at least %d\n",
                static_cast<int>(lengths.parity_bytes));
  Bch4Gf14SpareFill(page, m_mainarea_sz_bytes, m_spare_sz_bytes, true);
}

void BBMgrRBAZRK25::MapBlocks(uint32_t dut) {
  BadBlkInfo& info = m_stBadBlkInfo[dut];
  BadBlkTable* list = m_bad_blk_list[dut];
  const uint32_t nb = m_bad_blk_cnt[dut];
  info.dwSignature = kSignature;
  // A bad block 0 is logged and reported as a failure, but mapping goes on. The text counts DUTs
  // downwards (index 0 prints as DUT4), while the socket mask uses the index itself.
  if (Listed(dut, 0)) {
    char text[64];
    std::snprintf(text, sizeof text, "0 block is bad block on DUT%d \n", static_cast<int>(4 - dut));
    m_prog_api_p->EvtLogPost(text);
    m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
  }
  const Relocation moved = RelocateFromTop(dut, m_dev_blocks - 1);
  // Counts the listed blocks below the map area plus those the relocation passed over; bad blocks
  // inside the map area itself are not counted.
  info.dwBadBlkCnt = ListedBetween(dut, 0, m_dwBBTBlock - 1) + moved.passed;
  info.dwReDirectBlkIdx = moved.next;
  for (uint32_t b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[dut][b] = m_dwUBAStart + b;
  // Starts from the identity map and redirects only blocks below the reserved area. An extra of 0
  // means no replacement, so such a block keeps its own number.
  for (uint32_t k = 0; k < nb; ++k)
    if (list[k].block < m_usRBAStart && list[k].extra) m_dwBlockMap[dut][list[k].block] = list[k].extra;
  // The map is searched upwards from 1976 and its duplicate downwards from 1983. With 1976 and
  // 1983 bad they land on 1977 and 1982. They must be two different blocks with the map below the
  // duplicate, or the call raises.
  uint32_t map = m_dwBBTBlock;
  while (map < kLastMapBlock && Listed(dut, map)) ++map;
  uint32_t dup = kLastMapBlock;
  while (dup > map && Listed(dut, dup)) --dup;
  if (map >= kLastMapBlock || dup <= map) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, ".");
  m_dwBlockMap[dut][m_dwBBTBlock] = map;
  m_dwBlockMap[dut][m_dwBBTDupBlock] = dup;
}

void BBMgrRBAZRK25::BMPBufferGenerate(uint32_t dut) {
  const BadBlkInfo& info = m_stBadBlkInfo[dut];
  uint8_t* page = m_MapPageBuf_p[dut];
  std::memset(page, 0x00, m_mainarea_sz_bytes);
  PutBe32(page, info.dwSignature);
  PutBe32(page + 4, info.dwBadBlkCnt);
  PutBe32(page + 8, info.dwReDirectBlkIdx);
  uint32_t at = 12;
  // Each pair takes 8 bytes after the 12-byte head, and the loop stops before a pair would cross
  // into the spare: a 2048-byte main area holds 254. Blocks of the reserved area take no place.
  for (uint32_t k = 0; k < m_bad_blk_cnt[dut] && at + 8 <= m_mainarea_sz_bytes; ++k) {
    const BadBlkTable& entry = m_bad_blk_list[dut][k];
    if (entry.block >= m_usRBAStart) continue;
    PutBe32(page + at, entry.block);
    PutBe32(page + at + 4, entry.extra);
    at += 8;
  }
  std::memset(page + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
  // Comes last because the parity covers the finished main area; a later change to the page would
  // make it stale.
  SetSpareAreaValues(page, page + m_mainarea_sz_bytes);
}

void BBMgrRBAZRK25::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != m_dwBBTBlock && block != m_dwBBTDupBlock) return;
  if (page == 0) {
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_MapPageBuf_p[d];
    return;
  }
  // All DUTs share the one fill page, so gang mode still holds for these pages.
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_FillPageBuf_p;
}

BB_SCHEME_MODULE(275, "RBAZRK25", BBMgrRBAZRK25::Construct)
