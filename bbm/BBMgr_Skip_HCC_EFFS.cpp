#include "BBMgr_Skip_HCC_EFFS.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kMagicMain = 0x42231ABB;
constexpr uint32_t kMagicSpare = 0x53749878;
constexpr uint32_t kChecksumAt = 4;
constexpr uint32_t kCountAt = 8;
constexpr uint32_t kCodeAt = 2052;
constexpr uint32_t kMagicSpareAt = 2056;

}  // namespace

BBMgr_Skip_HCC_EFFS::BBMgr_Skip_HCC_EFFS(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_OwnPages(BB_SCHEME_CTOR_ARGS), m_page_bytes((m_page_size + m_spare_size) * m_dev_word_size) {}

BadBlockMgr* BBMgr_Skip_HCC_EFFS::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_HCC_EFFS>(params);
}

BBMgr_Skip_HCC_EFFS::~BBMgr_Skip_HCC_EFFS() { dbgprintf("BBMgr_Skip_HCC_EFFS: dtor\n"); }

uint32_t BBMgr_Skip_HCC_EFFS::CRC32Helper(uint32_t crc, uint8_t byte) {
  for (int bit = 0; bit < 8; ++bit, byte >>= 1) crc = (byte ^ crc) & 1u ? crc >> 1 ^ 0x84088000u : crc >> 1;
  return crc;
}

uint32_t BBMgr_Skip_HCC_EFFS::CalculateECC_Page63_CRC32(const uint8_t* data, uint32_t length, uint8_t out[4]) {
  uint32_t crc = kChecksumInit;
  for (uint32_t i = 0; i < length; ++i) crc = CRC32Helper(crc, data[i]);
  for (uint32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> 8 * i);
  return crc;
}

uint32_t BBMgr_Skip_HCC_EFFS::CalculateECC_SpareArea(const uint8_t* main) {
  uint32_t code = 0;
  for (uint32_t k = 0; k < 8 * kMainBytes; ++k)
    if (main[k >> 3] >> (k & 7) & 1u) code ^= 0xFFFFu * (k + 1);
  return code;
}

bool BBMgr_Skip_HCC_EFFS::Initialize() {
  BadBlockMgr::Initialize();
  if (m_page_size * m_dev_word_size != kMainBytes || m_spare_size * m_dev_word_size < kSpareBytesUsed)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Not supported NAND GEOMETRY ");
  m_pages.Allocate(m_prog_api_p, m_page_bytes);
  return true;
}

void BBMgr_Skip_HCC_EFFS::InfoPageBuild(uint32_t dut) {
  uint8_t* page = m_pages.Buffer(dut);
  if (!page) return;
  const uint32_t n = m_bad_blk_cnt[dut];
  m_pages.Fill(dut, 0, m_page_bytes, 0xFF);
  m_pages.PutBE32(dut, 0, kMagicMain);
  m_pages.PutBE32(dut, kMagicSpareAt, kMagicSpare);
  m_pages.PutLE16(dut, kCountAt, static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i)
    m_pages.PutLE16(dut, kCountAt + 2 + 2 * i, static_cast<uint16_t>(m_bad_blk_list[dut][i].block));
  uint8_t checksum[4];
  CalculateECC_Page63_CRC32(page + kCountAt, kMainBytes - kCountAt, checksum);
  m_pages.PutBytes(dut, kChecksumAt, checksum, 4);
  m_pages.PutLE32(dut, kCodeAt, CalculateECC_SpareArea(page));
}

void BBMgr_Skip_HCC_EFFS::OwnPagesBuild() {
  for (uint32_t d = 0; d < kDuts; ++d) InfoPageBuild(d);
}

BB_SCHEME_MODULE(166, "Skip HCC EFFS", BBMgr_Skip_HCC_EFFS::Construct)
