#include "BBMgr_Skip_FennOne.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

constexpr std::array<uint32_t, 256> kCrcTable = BBMgr_Skip_FennOne::crc32_init();
// Signatures and count before the entries, the closing signature after them.
constexpr uint32_t kFrameWords = 3;

}  // namespace

BBMgr_Skip_FennOne::BBMgr_Skip_FennOne(BB_SCHEME_CTOR_PARAMS) : BBMgr_OwnPages(BB_SCHEME_CTOR_ARGS) {
  // The engine takes the mark offset before Initialize, so it is set here.
  m_bb_mark_offset = m_page_size == 2048 ? 0 : 5;
}

BadBlockMgr* BBMgr_Skip_FennOne::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_FennOne>(params);
}

BBMgr_Skip_FennOne::~BBMgr_Skip_FennOne() { dbgprintf("BBMgr_Skip_FennOne: dtor\n"); }

uint32_t BBMgr_Skip_FennOne::calc_crc(const uint8_t* data, uint32_t length) {
  uint32_t reg = ~LoadBE32(data);
  for (uint32_t i = 4; i < length; ++i) reg = (reg << 8 | data[i]) ^ kCrcTable[reg >> 24];
  return ~reg;
}

bool BBMgr_Skip_FennOne::Initialize() {
  // Its buffers hold main + spare bytes: half a page on a 16-bit bus. The entries, u32
  // each between the frame words, must fit the main area.
  if (m_bus_width != 8 || m_page_size < 4 * kFrameWords || m_blk_bad_max > m_page_size / 4 - kFrameWords)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Not supported NAND GEOMETRY ");
  m_signature_1 = 0xCEFAADBA;
  m_signature_2 = 0xAFDEFECA;
  for (uint32_t& n : m_entries) n = 0;
  m_pages.Allocate(m_prog_api_p, m_page_size + m_spare_size);
  return BadBlockMgr::Initialize();
}

void BBMgr_Skip_FennOne::TableBuild(uint32_t dut) {
  const uint32_t n = m_bad_blk_cnt[dut];
  m_entries[dut] = n;
  m_pages.Fill(dut, 0, m_pages.Bytes(), 0xFF);
  m_pages.PutBE32(dut, 0, m_signature_1);
  m_pages.PutLE32(dut, 4, n);
  for (uint32_t i = 0; i < n; ++i) m_pages.PutLE32(dut, 8 + 4 * i, m_bad_blk_list[dut][i].block & 0xFFFFu);
  m_pages.PutBE32(dut, 8 + 4 * n, m_signature_2);
  const uint8_t* page = m_pages.Buffer(dut);
  if (page) m_pages.PutLE32(dut, m_page_size + (m_page_size == 2048 ? 1 : 0), calc_crc(page, m_page_size));
}

void BBMgr_Skip_FennOne::OwnPagesBuild() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    TableBuild(d);
    uint32_t early = 0;
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      if (m_bad_blk_list[d][i].block >= kEarlyBlocks || ++early <= kEarlyBadAllowed) continue;
      char message[64];
      std::snprintf(message, sizeof message, "Too many early bad blocks on Skt%d", static_cast<int>(4 - d));
      m_prog_api_p->EvtLogPost(message);
      m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1);
    }
  }
}

BB_SCHEME_MODULE(39, "Skip FennOne", BBMgr_Skip_FennOne::Construct)
