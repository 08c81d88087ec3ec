/*
 * Keeps a bad-block header per socket, lays it over the image's data in one logical block, and
 * redirects that block and the listed bad blocks to good ones in the reserved area. Initialize
 * fixes the size of the area and of the header and allocates the buffers. After the bad-block
 * scan, BadBlocksReadNotify picks two header blocks, assigns replacements around them and only
 * then writes the header, since each step reads what the previous one stored. PageDataGet and
 * BlockNumTranslate work from those results.
 */
#include "schemes/monahans/DatalightBMPv5.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "ecc/Crc32.h"
#include "ecc/Hamming.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

constexpr const char* kMemoryMessage = "NO enough memory gotten\n";
constexpr uint8_t kSignature[8] = {'d', 'B', 'B', 'M', '5', '.', '0', '0'};

}  // namespace

uint32_t DatalightCrc32(const uint8_t* data, uint32_t count) {
  return ~Crc32Update(0xFFFFFFFFu, data, count);
}

uint32_t NANDCalcSwEcc(const uint8_t* data, uint32_t count) {
  HammingParity p;
  // Each 512-byte piece counts its byte index from zero, and the parities are XORed together; the
  // last piece may be shorter.
  for (uint32_t at = 0; at < count; at += 512) {
    const HammingParity piece = HammingParityGet(data + at, count - at < 512 ? count - at : 512);
    p.column ^= piece.column, p.lineOdd ^= piece.lineOdd, p.total ^= piece.total;
  }
  // The odd-numbered parities fill bits 0 to 11 and the even-numbered ones bits 12 to 23, columns
  // before lines in each half. The result is not inverted here.
  uint32_t r = p.CP(1) | p.CP(3) << 1 | p.CP(5) << 2 | p.CP(0) << 12 | p.CP(2) << 13 | p.CP(4) << 14;
  for (unsigned k = 0; k < 9; ++k) r |= p.LP(2 * k + 1) << (3 + k) | p.LP(2 * k) << (15 + k);
  return r;
}

void NANDSwEccSectorsStore(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes, uint32_t first) {
  // Only whole sectors are coded, and only while all three bytes fit in the spare area: with 2048
  // main bytes, 64 spare bytes and first = 56, two codes are stored and the third, ending at 65,
  // is not. The 64-bit sum keeps a large first from wrapping.
  for (uint32_t n = 0; 512 * (n + 1) <= main_bytes && uint64_t{first} + 3 * n + 3 <= spare_bytes; ++n) {
    // The complement is stored, low byte first.
    const uint32_t r = ~NANDCalcSwEcc(page + 512 * n, 512);
    uint8_t* at = page + main_bytes + first + 3 * n;
    at[0] = static_cast<uint8_t>(r), at[1] = static_cast<uint8_t>(r >> 8), at[2] = static_cast<uint8_t>(r >> 16);
  }
}

DatalightV5Scheme::DatalightV5Scheme(const Layout& layout, BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS),
      m_header_bytes(0),
      m_header_buf{},
      m_page_buf{},
      m_ReservedAreaBlocks(0),
      m_serial_number(0),
      m_HeaderPhyBlock{},
      m_HeaderPhyBlockNext{},
      m_layout(layout) {
  // Starting values until a scan has run: the top two blocks, in the order the layout asks for.
  const uint32_t upper = dev_blocks - 1, lower = dev_blocks - 2;
  for (uint32_t d = 0; d < kDuts; ++d) {
    m_HeaderPhyBlock[d] = layout.receiver_on_top ? upper : lower;
    m_HeaderPhyBlockNext[d] = layout.receiver_on_top ? lower : upper;
  }
}

DatalightV5Scheme::~DatalightV5Scheme() {
  dbgprintf("%s: dtor\n", m_layout.trace);
  for (uint32_t d = 0; d < kDuts; ++d) {
    heap_free(m_header_buf[d]);
    heap_free(m_page_buf[d]);
    m_header_buf[d] = m_page_buf[d] = nullptr;
  }
}

bool DatalightV5Scheme::Initialize() {
  FlashProgAPI* api = m_prog_api_p;
  uint32_t reserved = m_dev_blocks * m_layout.reserve_factor >> 10;
  uint32_t setting = 0;
  // A setting replaces the computed size only if it is below the chip's block count; 0 is
  // accepted.
  if (api->SFValueGet("BB: max allowed", &setting) && setting < m_dev_blocks) reserved = setting;
  m_blk_bad_max = reserved;
  // The area stated in the header has room for both header blocks on top of the full bad-block
  // budget.
  m_ReservedAreaBlocks = reserved + 2;
  dbgprintf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", m_blk_bad_max, m_ReservedAreaBlocks);
  api->SFValueGet("Serial Number", &m_serial_number);
  dbgprintf("Serial Number = 0x%X\n", m_serial_number);
  OwnSettingsRead();
  BadBlockMgr::Initialize();

  // 48 fixed bytes, then one word for each block of the area; 22 blocks give 136 bytes.
  m_header_bytes = 48 + 4 * m_ReservedAreaBlocks;
  for (uint32_t d = 0; d < kDuts; ++d) {
    // The extra page lets PageDataGet copy a full main area even from the header's last, partly
    // filled page; what lies behind the header stays FF.
    if (!m_header_buf[d]) m_header_buf[d] = static_cast<uint8_t*>(heap_alloc(m_header_bytes + m_page_sz_bytes));
    if (!m_page_buf[d]) m_page_buf[d] = static_cast<uint8_t*>(heap_alloc(m_page_sz_bytes));
    if (!m_header_buf[d] || !m_page_buf[d]) api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), kMemoryMessage);
    std::memset(m_header_buf[d], 0xFF, m_header_bytes + m_page_sz_bytes);
    std::memset(m_page_buf[d], 0xFF, m_page_sz_bytes);
  }
  char line[320];
  const uint32_t header_block = HeaderBlock();
  if (m_img_blocks < m_dev_blocks) {
    std::snprintf(line, sizeof line,
                  "WARNNING!!!!Only #%d blocks had been supported by the algo while this chips has #%d blocks, Please "
                  "note the block#%dth within your data file have to be empty, otherwise this BBM CANNOT work "
                  "properly!\n",
                  static_cast<int>(m_img_blocks), static_cast<int>(m_dev_blocks), static_cast<int>(header_block));
    api->EvtLogPost(line);
  }
  std::snprintf(line, sizeof line,
                "Please note the blocks from #%d to #%d of data file will be truncated as this is bad block reserved "
                "area!\n",
                static_cast<int>(m_dev_blocks - reserved), static_cast<int>(m_dev_blocks - 1));
  api->EvtLogPost(line);
  // Reserved blocks are replacement space, so their image data is deselected. The header block is
  // left out because it has to be programmed, and blocks beyond the image are not touched.
  for (uint32_t b = m_dev_blocks; b-- > m_dev_blocks - reserved;)
    if (b < m_img_blocks && b != header_block) api->SectorSelectSet(1, b, 0);
  api->SectorSelectSet(1, header_block, 1);
  api->SectorSelectCommit();
  api->EvtLogPost("Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
  return true;
}

int64_t DatalightV5Scheme::BelowListed(uint32_t dut, int64_t start) const {
  int64_t b = start;
  // Repeats until a pass moves nothing, so the order of the list does not matter: from 1023 with
  // 1022 and 1023 listed, the first pass reaches 1022, the second 1021 and the third ends it.
  for (bool moved = true; moved;) {
    moved = false;
    for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i)
      if (m_bad_blk_list[dut][i].block == b) --b, moved = true;
  }
  return b;
}

bool DatalightV5Scheme::HeaderBlocksFind(uint32_t dut) {
  const int64_t rba = int64_t{m_dev_blocks} - m_blk_bad_max;
  const int64_t upper = BelowListed(dut, int64_t{m_dev_blocks} - 1);
  const int64_t lower = BelowListed(dut, upper - 1);
  // The search is the same for both layouts; these references decide which member gets the upper
  // block and which the lower.
  uint32_t& top = m_layout.receiver_on_top ? m_HeaderPhyBlock[dut] : m_HeaderPhyBlockNext[dut];
  uint32_t& below = m_layout.receiver_on_top ? m_HeaderPhyBlockNext[dut] : m_HeaderPhyBlock[dut];
  top = static_cast<uint32_t>(upper);
  below = static_cast<uint32_t>(lower);
  bool go_on = true;
  char line[64];
  const auto report = [&](const char* member) {
    std::snprintf(line, sizeof line, "FAILED to found %s at dut%d", member, static_cast<int>(dut));
    m_prog_api_p->EvtLogPost(line);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1)) go_on = false;
  };
  // The upper block must leave one reserved block below it, hence <= here and < for the lower one.
  // If the host accepts the report, work goes on with the blocks found.
  if (upper <= rba) report(m_layout.receiver_on_top ? "m_HeaderPhyBlock" : "m_HeaderPhyBlockNext");
  if (lower < rba) report(m_layout.receiver_on_top ? "m_HeaderPhyBlockNext" : "m_HeaderPhyBlock");
  return go_on;
}

void DatalightV5Scheme::ReplacementsAssign(uint32_t dut) {
  const uint32_t rba = m_dev_blocks - m_blk_bad_max;
  int64_t cursor = m_dev_blocks;
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i) {
    BadBlkTable& entry = m_bad_blk_list[dut][i];
    if (entry.block > rba) {
      // A listed block inside the reserved area points to itself, so its header entry will hold
      // its own number.
      entry.extra = entry.block;
      continue;
    }
    // The cursor carries over between entries and moves down first, so no block is given out
    // twice.
    --cursor;
    // Stepping off one occupied block can land on another, so the tests repeat until the cursor
    // rests. With 1024 blocks, headers in 1023 and 1022 and 5, 9 and 1020 listed, block 5 gets
    // 1021 and block 9, stepping over 1020, gets 1019.
    for (int64_t before = cursor + 1; before != cursor;) {
      before = cursor;
      if (cursor == m_HeaderPhyBlockNext[dut]) --cursor;
      if (cursor == m_HeaderPhyBlock[dut]) --cursor;
      for (uint32_t k = m_bad_blk_cnt[dut]; k-- > 0;)
        if (m_bad_blk_list[dut][k].block == cursor) --cursor;
    }
    entry.extra = static_cast<uint32_t>(cursor);
  }
}

bool DatalightV5Scheme::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  for (uint32_t d = 0; d < kDuts; ++d) {
    // True stops the operation here, before any header is built.
    if (!HeaderBlocksFind(d)) return true;
    ReplacementsAssign(d);
  }
  return BMPBufferGenerate();
}

bool DatalightV5Scheme::BMPBufferGenerate() {
  const uint32_t s = m_header_bytes, a = m_ReservedAreaBlocks, dev = m_dev_blocks;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* h = m_header_buf[d];
    if (!h) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), kMemoryMessage);
    std::memset(h, 0xFF, s);
    std::memcpy(h, kSignature, sizeof kSignature);
    // The smallest exponent whose power of two covers the main area: 2048 gives 11.
    uint8_t shift = 1;
    while ((uint64_t{1} << shift) < m_mainarea_sz_bytes) ++shift;
    StoreLE32(h + 8, m_serial_number);
    StoreLE32(h + 12, 12);
    StoreLE16(h + 16, static_cast<uint16_t>(m_pages_per_blk));
    h[18] = shift;
    h[19] = 0;
    StoreLE16(h + 20, static_cast<uint16_t>(a));
    StoreLE16(h + 22, 0);
    StoreLE32(h + 24, dev - a);
    StoreLE32(h + 28, a);
    StoreLE32(h + 32, 1);
    StoreLE32(h + 36, m_HeaderPhyBlockNext[d] & 0x00FFFFFFu);
    StoreLE32(h + 40, 0);
    StoreLE32(h + 44, 0);
    // Entry k (1 .. A) of block D - k; a block outside the area has no entry.
    const auto entry = [&](uint32_t block, uint32_t value) {
      // The first test also keeps the subtraction from wrapping. Block 1021 of 1024 is k = 3 and
      // goes to offset 56; entries without a value stay FF.
      if (block < dev && dev - block >= 1 && dev - block <= a) StoreLE32(h + 44 + 4 * (dev - block), value);
    };
    // The entry belongs to the replacement block and names the block it stands in for.
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i)
      entry(m_bad_blk_list[d][i].extra, m_bad_blk_list[d][i].block & 0x0FFFFFFFu);
    // Bit 28 marks a header block next to its own number: 1023 is stored as 0x100003FF.
    entry(m_HeaderPhyBlock[d], (m_HeaderPhyBlock[d] & 0x0FFFFFFFu) | 0x10000000u);
    entry(m_HeaderPhyBlockNext[d], (m_HeaderPhyBlockNext[d] & 0x0FFFFFFFu) | 0x10000000u);
    // The sum is taken while its own field is still zero, so a check has to zero these four bytes
    // first. It must also precede the byte exchange below, as it covers the little-endian layout.
    StoreLE32(h + 44, DatalightCrc32(h, s));
    BBMgr_SwapEndian(h, s, nullptr, 0);
  }
  return false;
}

bool DatalightV5Scheme::HeaderPage(uint32_t block, uint32_t page) const {
  // A 568-byte header on 512-byte main areas takes pages 0 and 1. One of exactly 512 bytes also
  // claims page 1, filled from the FF bytes behind it. The middle test guards the division.
  return block == HeaderBlock() && m_mainarea_sz_bytes && page <= m_header_bytes / m_mainarea_sz_bytes;
}

void DatalightV5Scheme::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                    ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (!HeaderPage(block, page)) return;
  // Saved before the loop, which overwrites data[0]; this one image page is the base for all
  // sockets.
  const uint8_t* image = data[0];
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memcpy(m_page_buf[d], image, m_page_sz_bytes);
    // Only the main area is replaced; the rest of the page keeps the image's bytes.
    std::memcpy(m_page_buf[d], m_header_buf[d] + page * m_mainarea_sz_bytes, m_mainarea_sz_bytes);
    data[d] = m_page_buf[d];
  }
}

void DatalightV5Scheme::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
  // Comes before the list lookup, so the header goes to its chosen block even if this logical
  // number is itself listed as bad.
  if (logical == HeaderBlock()) {
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_HeaderPhyBlock[d];
    dbgprintf("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n", phys[0], phys[1], phys[2],
              phys[3]);
    return;
  }
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i)
      if (m_bad_blk_list[d][i].block == logical) {
        // For a bad block inside the reserved area this is normally the block itself, as
        // ReplacementsAssign stored it.
        phys[d] = m_bad_blk_list[d][i].extra;
        break;
      }
}
