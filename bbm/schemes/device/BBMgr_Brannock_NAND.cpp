#include "BBMgr_Brannock_NAND.h"

#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"

const char* const BBMgr_Brannock_NAND::BBM1_MARKER = "m1Bb";
const char* const BBMgr_Brannock_NAND::BBM0_MARKER = "bB0m";
const char* const BBMgr_Brannock_NAND::BBT1_MARKER = "t1Bb";
const char* const BBMgr_Brannock_NAND::BBT0_MARKER = "bB0t";
const char* const BBMgr_Brannock_NAND::NFI_MARKER = "fN0i";

namespace {

constexpr uint32_t kMarkEntries = 64;

}  // namespace

BBMgr_Brannock_NAND::BBMgr_Brannock_NAND(BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS),
      m_dwBBTPages(0),
      m_usMarkerLen(static_cast<uint16_t>(std::strlen(BBM1_MARKER))),
      m_dwBoundaryBlock(m_dev_blocks - m_blk_bad_max - 1) {}

BadBlockMgr* BBMgr_Brannock_NAND::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Brannock_NAND>(params);
}

BBMgr_Brannock_NAND::~BBMgr_Brannock_NAND() {
  delete[] m_BlankPage_p;
  for (uint32_t d = 0; d < kDuts; ++d) {
    delete[] m_BBT_p[d];
    delete[] m_BBM_p[d];
  }
  SpecialBBmarkTableFree(m_prog_api_p, m_SpecialBBMark_p);
}

uint32_t BBMgr_Brannock_NAND::BBMPages() const {
  const uint32_t n = MainBytes() ? 2 * m_dev_blocks / MainBytes() : 0;
  return n + (n < 1024 && m_page_size > 512 ? 1 : 0);
}

bool BBMgr_Brannock_NAND::Initialize() {
  BadBlockMgr::Initialize();
  const uint32_t quarter = 4 * MainBytes();
  m_dwBBTPages = quarter ? (m_dev_blocks + quarter - 1) / quarter : 0;
  const std::size_t page = m_page_sz_bytes;
  if (!m_BlankPage_p) {
    m_BlankPage_p = new (std::nothrow) uint8_t[page];
    if (!m_BlankPage_p) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate Blank Page memory");
  }
  std::memset(m_BlankPage_p, 0xFF, page);
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_BBM_p[d]) m_BBM_p[d] = new (std::nothrow) uint8_t[page * BBMPages() + 1];
    if (!m_BBM_p[d]) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate BBM table memory");
    if (!m_BBT_p[d]) m_BBT_p[d] = new (std::nothrow) uint8_t[page * m_dwBBTPages + 1];
    if (!m_BBT_p[d]) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate BBT table memory");
  }
  if (m_img_blocks > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks exceed device blks");
  if (!m_SpecialBBMark_p) MarkTableBuild();
  return true;
}

void BBMgr_Brannock_NAND::MarkTableBuild() {
  if (m_bus_width != 8 && m_bus_width != 16)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "device data width specified niether 16 nor 8!?");
  uint32_t valid = 0, offset = 0, masks = 0;
  m_prog_api_p->SFValueGet("Special BB Mark Valid", &valid);
  m_prog_api_p->SFValueGet("Bad Block Marker Offset", &offset);
  m_prog_api_p->SFValueGet("Bad Block Mark Masks", &masks);
  m_SpecialBBMark_p = SpecialBBmarkTableBuild(m_prog_api_p, kMarkEntries);
  if (!m_SpecialBBMark_p) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Unable to allocate BB mark table memory");
  const char* range = "Bad Block Marker Offset out of range";
  const bool wide = m_bus_width == 16;
  uint16_t code = wide ? 1 : 3;
  if (wide && valid && masks == 1) code = 3;
  if (wide && valid && masks == 2) code = 5;
  const bool five = wide ? m_page_size == 256 : m_page_size == 512;
  SpecialBBmarkTableSet(m_prog_api_p, m_SpecialBBMark_p, 0, code, __LINE__, THIS_MODULE, range);
  if (five) SpecialBBmarkTableSet(m_prog_api_p, m_SpecialBBMark_p, 5, code, __LINE__, THIS_MODULE, range);
  if (valid) SpecialBBmarkTableSet(m_prog_api_p, m_SpecialBBMark_p, offset, code, __LINE__, THIS_MODULE, range);
}

void BBMgr_Brannock_NAND::WordPut(uint8_t* page, uint32_t w, uint16_t v) {
  page[2 * w] = static_cast<uint8_t>(v >> 8);
  page[2 * w + 1] = static_cast<uint8_t>(v);
}

void BBMgr_Brannock_NAND::UPDATE_BBT(uint32_t block, uint8_t* table) {
  const uint32_t per_page = 4 * MainBytes();
  if (block / per_page >= m_dwBBTPages) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Bad BBT table");
  uint8_t* page = table + std::size_t{block / per_page} * m_page_sz_bytes;
  if (m_bus_width == 16) {
    const uint32_t w = (block / 8) % (MainBytes() / 2);
    const uint16_t v = static_cast<uint16_t>((page[2 * w] << 8 | page[2 * w + 1]) & ~(3u << (2 * (block % 8))));
    WordPut(page, w, v);
  } else {
    page[(block / 4) % MainBytes()] &= static_cast<uint8_t>(~(3u << (2 * (block % 4))));
  }
}

uint16_t BBMgr_Brannock_NAND::UPDATE_BBM(uint32_t block, uint8_t* table, uint32_t replacement) {
  const uint32_t per_page = MainBytes() / 2;
  const uint16_t entry = static_cast<uint16_t>(replacement - PoolStart());
  // A map that cannot hold the block has no entry for it.
  if (per_page == 0 || block / per_page >= BBMPages()) return entry;
  uint8_t* page = table + std::size_t{block / per_page} * m_page_sz_bytes;
  const uint32_t at = (2 * block) % MainBytes();
  if (m_bus_width == 16) {
    WordPut(page, at / 2, entry);
  } else {
    page[at] = static_cast<uint8_t>(entry), page[at + 1] = static_cast<uint8_t>(entry >> 8);
  }
  return entry;
}

uint32_t BBMgr_Brannock_NAND::FindReplacement(uint32_t block, uint16_t j, int dut) {
  (void)block;
  uint32_t left = j;
  for (uint32_t r = PoolStart(); r < m_dev_blocks; ++r) {
    if (ListedBetween(static_cast<uint32_t>(dut), r, r)) continue;
    if (left-- == 0) return r;
  }
  return 0xFFFFFFFFu;
}

void BBMgr_Brannock_NAND::MapTableGenerate() {
  if (m_dev_blocks > 8192) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBM table is larger than one block");
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memset(m_BBT_p[d], 0xFF, std::size_t{m_dwBBTPages} * m_page_sz_bytes);
    std::memset(m_BBM_p[d], 0xFF, std::size_t{BBMPages()} * m_page_sz_bytes);
    for (uint32_t j = 0; j < m_bad_blk_cnt[d]; ++j) {
      BadBlkTable& entry = m_bad_blk_list[d][j];
      UPDATE_BBT(entry.block, m_BBT_p[d]);
      if (entry.block + m_blk_bad_max + 6 > m_dev_blocks) continue;
      entry.extra = FindReplacement(entry.block, static_cast<uint16_t>(j), static_cast<int>(d));
      UPDATE_BBM(entry.block, m_BBM_p[d], entry.extra);
    }
  }
}

bool BBMgr_Brannock_NAND::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) {
    const uint32_t first = TableFirst();
    for (uint32_t b = first; b < first + kTableBlocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
    // Blocks past the table blocks hold no part of this layout.
    for (uint32_t b = first + kTableBlocks; b < NumBlocksProgGet(); ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
    for (uint32_t b = m_dev_blocks - m_blk_bad_max; b < m_dev_blocks; ++b) {
      m_prog_api_p->SectorSelectSet(0, b, 1);
      m_prog_api_p->SectorSelectSet(1, b, 0);
    }
    MapTableGenerate();
  }
  m_prog_api_p->SectorSelectCommit();
  return stop;
}

void BBMgr_Brannock_NAND::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const uint32_t first = TableFirst();
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = logical;
    if (logical < first) {
      for (uint32_t j = 0; j < m_bad_blk_cnt[d]; ++j)
        if (m_bad_blk_list[d][j].block == logical) {
          phys[d] = m_bad_blk_list[d][j].extra;
          break;
        }
    } else if (logical < first + kTableBlocks) {
      phys[d] = SkipFromTop(d, m_dev_blocks - (logical - first + 1));
    }
  }
}

void BBMgr_Brannock_NAND::InsertTableMarker(uint32_t logical, uint8_t* page) {
  static const char* const markers[kTableBlocks] = {NFI_MARKER, BBT0_MARKER, BBT1_MARKER, BBM0_MARKER, BBM1_MARKER};
  std::memcpy(page + m_page_sz_bytes - m_usMarkerLen, markers[logical - TableFirst()], m_usMarkerLen);
  page[MainBytes() + 1] = 0x00;
}

void BBMgr_Brannock_NAND::ECC_Hamming_3BYTE(const uint8_t* sector, uint8_t* code, uint8_t bus) {
  uint32_t x = 0;
  uint32_t wp[8][2] = {};
  for (uint32_t w = 0; w < 256; ++w) {
    const uint32_t v = bus == 2 ? uint32_t{sector[2 * w]} << 8 | sector[2 * w + 1]
                                : sector[2 * w] | uint32_t{sector[2 * w + 1]} << 8;
    x ^= v;
    const uint32_t parity = static_cast<uint32_t>(__builtin_popcount(v) & 1);
    for (uint32_t k = 0; k < 8; ++k) wp[k][w >> k & 1u] ^= parity;
  }
  uint32_t cp[4][2] = {};
  for (uint32_t j = 0; j < 16; ++j)
    for (uint32_t k = 0; k < 4; ++k) cp[k][j >> k & 1u] ^= x >> j & 1u;
  for (uint32_t v = 0; v < 2; ++v) {
    uint32_t byte = 0;
    for (uint32_t k = 0; k < 4; ++k) byte |= wp[k][v] << (4 + k) | cp[k][v] << k;
    code[v] = static_cast<uint8_t>(byte);
  }
  uint32_t high = 0;
  for (uint32_t k = 0; k < 4; ++k) high |= wp[4 + k][1] << (4 + k) | wp[4 + k][0] << k;
  code[2] = static_cast<uint8_t>(high);
}

void BBMgr_Brannock_NAND::PageCodesPut(uint8_t* page) const {
  const uint32_t sectors = MainBytes() / 512;
  uint8_t* spare = page + MainBytes();
  // Codes that would run past the spare area are left out.
  const auto fits = [this](uint32_t at, uint32_t n) { return 40 + at + n <= m_spare_sz_bytes; };
  const uint8_t bus = static_cast<uint8_t>(m_dev_word_size);
  for (uint32_t s = 0; s < sectors; ++s) {
    uint8_t a[3];
    ECC_Hamming_3BYTE(page + 512 * s, a, bus);
    if (bus == 1) {
      if (fits(3 * s, 3)) std::memcpy(spare + 40 + 3 * s, a, 3);
      continue;
    }
    // Two sectors at a time on a 16-bit bus.
    if (s % 2) continue;
    uint8_t b[3] = {0xFF, 0xFF, 0xFF};
    if (s + 1 < sectors) ECC_Hamming_3BYTE(page + 512 * (s + 1), b, bus);
    const uint8_t six[6] = {a[1], a[0], b[0], a[2], b[2], b[1]};
    const uint32_t n = s + 1 < sectors ? 6 : 3;
    if (fits(3 * s, n)) std::memcpy(spare + 40 + 3 * s, six, n);
  }
}

void BBMgr_Brannock_NAND::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  const uint32_t first = TableFirst();
  if (block < first || block >= first + kTableBlocks) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (page >= m_pages_per_blk) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  mode = DATA_MODE_SET;
  const bool map = block >= first + 3;
  const uint32_t pages = map ? BBMPages() : m_dwBBTPages;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (page >= pages) {
      data[d] = m_BlankPage_p;
      continue;
    }
    uint8_t* p = (map ? m_BBM_p[d] : m_BBT_p[d]) + std::size_t{page} * m_page_sz_bytes;
    PageCodesPut(p);
    if (page == 0) InsertTableMarker(block, p);
    data[d] = p;
  }
}

BB_SCHEME_MODULE(174, "Brannock NAND", BBMgr_Brannock_NAND::Construct)
