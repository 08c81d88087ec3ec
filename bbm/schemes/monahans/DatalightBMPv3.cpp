/*
 * Builds, per socket, the page that records which reserved block stands in for which bad block,
 * and serves it as two logical blocks behind the user area. Setup sizes both areas, allocates the
 * page buffers and empties the bad-block lists; once the lists are filled, MapsBuild has the
 * derived scheme generate the maps. Generation also leaves each replacement in its list entry and
 * the map blocks' position in m_map_block, which translation reads, so it must come first. The map
 * walks rely on lists in ascending block order.
 */
#include "schemes/monahans/DatalightBMPv3.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint8_t kSignature[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
constexpr const char* kCopyAssert = "assert failed: bmp_copy<2 && bmp_copy>=0";

unsigned Ones(uint32_t v) {
  unsigned n = 0;
  // Each step clears the lowest set bit, so the loop runs once per one bit and not at all for 0.
  for (; v; v &= v - 1) ++n;
  return n;
}

uint32_t WithParity(uint32_t v, int mode, int bit) {
  const uint32_t mask = 1u << bit;
  const unsigned ones = Ones(v & ~mask);
  v &= ~mask;
  // The old value of the parity bit is left out of the count. In mode 1, 1000 (0x3E8, six ones)
  // becomes 0x800003E8, while 7 (three ones) stays as it is.
  if ((mode == 1) == (ones % 2 == 0)) v |= mask;
  return v;
}

}  // namespace

uint32_t DatalightBlockSizeCode(uint32_t block_bytes) {
  for (uint32_t e = 15; e <= 21; ++e)
    if (block_bytes == 1u << e) return e;
  return block_bytes;
}

uint32_t DclEcc(const uint8_t* data, uint32_t count) {
  uint32_t col = 0xFF, a = 0xFFFFFFFFu, b = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t x = data[i];
    uint32_t t = 0;
    static const uint8_t kColumn[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
    for (unsigned c = 0; c < 6; ++c) t |= (Ones(x & kColumn[c]) & 1u) << c;
    col ^= t;
    // Only bytes of odd parity change a line parity: a gathers their indexes and b the
    // complements, so bit k of a covers bytes with index bit k set and bit k of b those with it
    // clear. Starting from all ones gives the inverted form.
    if (Ones(x) & 1u) a ^= i, b ^= ~i;
  }
  uint32_t e = col & 0x3F;
  // Thirteen index bits fill the word up to bit 31; the index of a byte at 8192 or above loses its
  // higher bits here.
  for (unsigned k = 0; k < 13; ++k) e |= (b >> k & 1u) << (6 + 2 * k) | (a >> k & 1u) << (7 + 2 * k);
  return e;
}

DatalightMapScheme::DatalightMapScheme(const char* file, BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS),
      m_rba_start(0),
      m_rba_blocks(0),
      m_uba_start(0),
      m_uba_blocks(0),
      m_bmp_page_bytes(0),
      m_bmp_page{},
      m_blank_page(nullptr),
      m_special_bbmark(nullptr),
      m_last_block(dev_blocks - 1),
      m_map_block{},
      m_file(file) {}

DatalightMapScheme::~DatalightMapScheme() {
  for (auto& copies : m_bmp_page)
    for (uint8_t*& page : copies) {
      heap_free(page);
      page = nullptr;
    }
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
  heap_free(m_blank_page);
  m_blank_page = nullptr;
}

void DatalightMapScheme::InsertParityBit(uint16_t& field, int mode, int bit) {
  if (bit < 0 || bit > 15) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "parity bit location invalid");
  field = static_cast<uint16_t>(WithParity(field, mode, bit));
}

void DatalightMapScheme::InsertParityBit(uint32_t& field, int mode, int bit) {
  if (bit < 0 || bit > 31) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "parity bit location invalid");
  field = WithParity(field, mode, bit);
}

void DatalightMapScheme::MapPagesAllocate() {
  m_bmp_page_bytes = (m_page_size + m_spare_size) * m_dev_word_size;
  // Buffers from an earlier call are kept and only refilled with FF. The fill after the check
  // relies on ExceptionThrow not returning.
  const auto get = [this](uint8_t*& page) {
    if (!page) page = static_cast<uint8_t*>(heap_alloc(m_bmp_page_bytes));
    if (!page) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Malloc is not successful.");
    std::memset(page, 0xFF, m_bmp_page_bytes);
  };
  for (auto& copies : m_bmp_page)
    for (uint8_t*& page : copies) get(page);
  get(m_blank_page);
}

void DatalightMapScheme::SpecialBBmarkCreate() {
  // Set before the early return, so that HasSpecialBBmark depends on the bus width and not on
  // whether a table was obtained.
  m_mark_table_used = true;
  if (m_dev_word_size != 2 || m_special_bbmark) return;
  m_special_bbmark = SpecialBBmarkTableBuild(m_prog_api_p, 7);
  SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, 0, 3, __LINE__, File(), nullptr);
  SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, 2, 3, __LINE__, File(), nullptr);
}

void DatalightMapScheme::MapPagesWrite(uint32_t dut, const DatalightBMPv3Fields& f, const uint32_t* map) {
  // The parity bits go into local copies, because the caller passes the same fields for each
  // socket.
  uint32_t below = f.below_reserved, code = f.block_code, reserved = f.reserved;
  InsertParityBit(below, 1, 31);
  InsertParityBit(code, 1, 15);
  InsertParityBit(reserved, 1, 15);
  for (uint32_t copy = 0; copy < 2; ++copy) {
    uint8_t* p = m_bmp_page[dut][copy];
    std::memset(p, 0xFF, m_bmp_page_bytes);
    std::memcpy(p, kSignature, sizeof kSignature);
    for (uint32_t at : {8u, 16u}) StoreLE32(p + at, below);
    for (uint32_t at : {12u, 20u}) StoreLE16(p + at, static_cast<uint16_t>(code));
    StoreLE16(p + 14, copy ? 0xFFFF : 0x0000);
    StoreLE16(p + 22, m_mainarea_sz_bytes <= 512 ? 512 : 2048);
    for (uint32_t at : {26u, 28u}) StoreLE16(p + at, static_cast<uint16_t>(reserved));
    for (uint32_t k = 0; k < MapEntries(); ++k) StoreLE32(p + 32 + 4 * k, map[k]);
    // The bus takes each pair high byte first, whatever the host's byte order.
    if (m_dev_word_size != 1)
      for (uint32_t i = 0; i + 1 < m_bmp_page_bytes; i += 2) std::swap(p[i], p[i + 1]);
  }
}

bool DatalightMapScheme::MapRoomCheck(uint32_t dut, uint32_t n) {
  bool refused = false;
  char line[96];
  // A finding does not end the checks: it counts as refused only if the host answers false, and
  // both findings can be reported for one socket.
  const auto report = [&] {
    m_prog_api_p->EvtLogPost(line);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1)) refused = true;
  };
  // Two blocks are kept for the map copies: with 24 reserved blocks a list of 22 passes and one of
  // 23 is reported. The sum is 64-bit so that it cannot wrap.
  if (uint64_t{n} + 2 > m_rba_blocks) {
    std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n", static_cast<int>(n),
                  static_cast<int>(dut + 1));
    report();
  }
  // Each limit is the number of map entries less the two for the map blocks: (2048 - 32) / 4 = 504
  // gives 502. For other main-area sizes the limit is 0 and this check is skipped.
  const uint32_t limit = m_mainarea_sz_bytes == 512 ? 118 : m_mainarea_sz_bytes == 2048 ? 502 : m_mainarea_sz_bytes == 4096 ? 1014 : 0;
  if (limit && n > limit) {
    std::snprintf(line, sizeof line, "Map table is too small for %d blocks on DUT%d \n", static_cast<int>(n),
                  static_cast<int>(dut + 1));
    report();
  }
  return refused;
}

// Entry k stays in step with block m_last_block - k, which the callers continue from. With last
// block 1023 and 1022 listed, entries 0 and 1 become bad, entries 2 and 3 the map blocks, the
// copies go to 1020 and 1021, and k and used both end at 4.
void DatalightMapScheme::MapPairWalk(uint32_t dut, uint32_t* map, uint32_t& k, uint32_t& used) {
  uint32_t t = m_last_block;
  used = 2;
  k = 0;
  const BadBlkTable* list = m_bad_blk_list[dut];
  const uint32_t n = m_bad_blk_cnt[dut];
  bool open = true;
  for (uint32_t i = n; i-- > 0 && open;) {
    const uint32_t block = list[i].block;
    if (block == t) {
      MapSet(map, k++, kMapBad);
      --t, ++used;
    } else if (block + 1 == t) {
      MapSet(map, k++, kMapBad);
      MapSet(map, k++, kMapBad);
      t -= 2, used += 2;
    } else {
      open = false;
    }
    MapSet(map, k, kMapOwn);
    MapSet(map, k + 1, kMapOwn);
  }
  // Needed for an empty list, where the loop above never runs and the two top blocks hold the
  // copies.
  MapSet(map, k, kMapOwn);
  MapSet(map, k + 1, kMapOwn);
  k += 2;
  // t is the upper block of the pair, so copy 0 takes the one below it.
  m_map_block[dut] = t - 1;
}

void DatalightMapScheme::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  // Tested first, since these two numbers would otherwise be taken for ordinary blocks. The
  // sockets may differ, as each has its own map position.
  if (logical == m_uba_blocks || logical == m_uba_blocks + 1) {
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_map_block[d] + (logical - m_uba_blocks);
    return;
  }
  const uint32_t b = logical >= m_rba_start ? logical + m_rba_blocks : logical;
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = b;
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i)
      if (m_bad_blk_list[d][i].block == b) {
        phys[d] = m_bad_blk_list[d][i].extra;
        break;
      }
  }
}

uint32_t DatalightMapScheme::NumWordsProgPerPageGet(uint32_t block, uint32_t page) {
  (void)page;
  return !m_prog_spare && block < m_uba_blocks ? m_page_size : m_page_size + m_spare_size;
}

uint32_t DatalightMapScheme::NumWordsReadPerPageGet(uint32_t block, uint32_t page) {
  (void)block, (void)page;
  return m_prog_spare ? m_page_size + m_spare_size : m_page_size;
}

void DatalightMapScheme::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  if (block < m_uba_blocks) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (page != 0) {
    // The blank page is the same for all sockets, so one gang transfer serves them; page 0 below
    // needs a buffer per socket.
    mode = DATA_MODE_GANG;
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_blank_page;
    return;
  }
  const uint32_t copy = block - m_uba_blocks;
  if (copy >= 2) m_prog_api_p->ExceptionThrow(ERR_ASSERT, __LINE__, File(), kCopyAssert);
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_bmp_page[d][copy];
}

void DatalightMapScheme::MapAreaInitialize() {
  // The product is formed before the shift: 1024 blocks reserve 24 and 2048 reserve 48.
  const uint32_t reserved = m_dev_blocks * 24 >> 10;
  m_blk_bad_max = reserved;
  BadBlockMgr::Initialize();
  MapAreaSet(reserved);
  SpecialBBmarkCreate();
  char line[64];
  const uint64_t bytes = uint64_t{m_page_size + (m_prog_spare == 1 ? m_spare_size : 0)} * m_dev_word_size *
                         m_uba_blocks * m_pages_per_blk;
  std::snprintf(line, sizeof line, "Max user data size = %d bytes", static_cast<int>(bytes));
  m_prog_api_p->EvtLogPost(line);
}

void DatalightMapScheme::MapAreaSet(uint32_t reserved) {
  for (uint32_t& count : m_bad_blk_cnt) count = 0;
  MapPagesAllocate();
  m_rba_start = m_dev_blocks - reserved;
  m_rba_blocks = reserved;
  m_uba_start = 0;
  if (m_img_blocks > m_dev_blocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Image blks exceed device blks");
  // An image smaller than the reserved area leaves no user blocks, never a negative count.
  m_uba_blocks = m_img_blocks > m_rba_blocks + m_uba_start ? m_img_blocks - m_rba_blocks - m_uba_start : 0;
  // The map blocks take the logical numbers right behind the user area, 1000 and 1001 in that
  // case, and have to be selected even though the image has no map data for them.
  m_prog_api_p->SectorSelectSet(1, m_uba_blocks, 1);
  m_prog_api_p->SectorSelectSet(1, m_uba_blocks + 1, 1);
  m_prog_api_p->SectorSelectCommit();
}

bool DatalightMapScheme::SequentialMapsGenerate(const DatalightBMPv3Fields& fields, uint32_t partition_start,
                                                bool relative) {
  const uint32_t entries = MapEntries();
  // At least one word is requested, so a null result means failure even when the page has no room
  // for entries.
  uint32_t* map = static_cast<uint32_t*>(heap_alloc(4 * (entries ? entries : 1)));
  if (!map) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Malloc is not successful.");
  // Frees the map on each way out, including the unwinding of a C++ exception.
  struct Back {
    uint32_t* map;
    ~Back() { heap_free(map); }
  } back{map};
  const uint32_t rba = m_dev_blocks - m_rba_blocks;
  bool refused = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    for (uint32_t k = 0; k < entries; ++k) map[k] = kMapFree;
    uint32_t k = 0, used = 0, skipped = 0, outside = 0;
    MapPairWalk(d, map, k, used);
    BadBlkTable* list = m_bad_blk_list[d];
    const uint32_t n = m_bad_blk_cnt[d];
    // Relies on ascending order: the first block above rba ends the loop. Blocks further up need
    // no replacement and are only stepped over as candidates.
    for (uint32_t j = 0; j < n && list[j].block <= rba; ++j) {
      if (list[j].block < partition_start) {
        ++outside;  // skipped by its own layout, not replaced
        continue;
      }
      // The next block down after the walk's blocks, the replacements given out and the bad ones
      // skipped. With last block 1023 and 10, 20 and 1020 listed, block 10 gets 1021; block 20
      // would get 1020, which is marked bad, and so gets 1019. The value is signed so that it can
      // fall below zero and still compare properly.
      const auto candidate = [&] { return int64_t{m_last_block} - used - (j - outside) - skipped; };
      // One pass from the top down is enough for a run of bad blocks, because each hit lowers the
      // candidate towards the entries still to come.
      for (uint32_t i = n; i-- > 0;)
        if (list[i].block == candidate()) MapSet(map, k++, kMapBad), ++skipped;
      // A replacement below the reserved area would be one of the image's own blocks.
      if (candidate() < int64_t{rba})
        m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "BlockMapGenerate found too many blocks!\n");
      list[j].extra = static_cast<uint32_t>(candidate());
      // Block rba itself has had a replacement stored by now, but gets no map entry.
      if (list[j].block >= rba) continue;
      uint32_t entry = list[j].block | 0x80000000u;
      if (relative) {
        // With the partition at 100, block 110 gives 10, whose two ones set bit 31 (0x8000000A),
        // and block 107 gives plain 7.
        entry = list[j].block - partition_start;
        InsertParityBit(entry, 1, 31);
      }
      MapSet(map, k++, entry);
    }
    // n is the whole list, including blocks below partition_start. A refusal does not stop the
    // loop; the pages of this and the remaining sockets are still written.
    if (MapRoomCheck(d, n)) refused = true;
    MapPagesWrite(d, fields, map);
  }
  return refused;
}

bool DatalightMapScheme::MapsBuild() {
  // True means stop: after a refusal by the framework no map is built.
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  return BMPBufferGenerate();
}
