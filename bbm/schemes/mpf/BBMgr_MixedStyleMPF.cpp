/*
 * Drives programming and table read-back for a device split into partitions with separate
 * bad-block styles. Initialize loads the partition arrays, marks which blocks to program and sizes
 * the table; the later calls rely on that state. For each block, FindPartition picks the
 * partition, DeviceBlock gives the block before any skip, and the style decides how
 * BlockNumTranslate moves it and what PageDataGet supplies. On the read side,
 * BB_InitialHandleBBMark clears the results, BB_TableQueryPage names each page,
 * BB_TableAnalyzeResult decodes it into m_BadBlockInfo_p, and BB_GetBadBlockInfo hands the result
 * over.
 */
#include "BBMgr_MixedStyleMPF.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "LM_Phapi.h"
#include "QmpPartitions.h"
#include "Raise.h"
#include "SkipSupport.h"
#include "ose/dbgprintf.h"
#include "schemes/bbt/LinBBT.h"

namespace {

constexpr const char* kStyleLegend =
    "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n";

bool TableStyle(uint32_t style) {
  return style == BBMgr_MixedStyleMPF::STYLE_MAP_SKIP || style == BBMgr_MixedStyleMPF::STYLE_MAP_NONE;
}

// A numeric setting of partition n (numbered from 1 in the name); false when missing.
bool PartitionSetting(FlashProgAPI* api, uint32_t n, const char* kind, uint32_t& value) {
  char name[64];
  std::snprintf(name, sizeof name, "QMP Partition %d %s", static_cast<int>(n + 1), kind);
  return api->SFValueGet(name, &value);
}

}  // namespace

BBMgr_MixedStyleMPF::BBMgr_MixedStyleMPF(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_MixedStyleMPF: construct\n");
}

BadBlockMgr* BBMgr_MixedStyleMPF::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_MixedStyleMPF>(params);
}

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF() {
  dbgprintf("BBMgr_MixedStyleMPF: dtor\n");
  m_page_buf.Release();
  for (uint8_t** buf : {&m_BadBlockInfo_p, &m_read_buf, &m_word_buf}) {
    if (*buf) m_prog_api_p->MemFree(*buf);
    *buf = nullptr;
  }
}

bool BBMgr_MixedStyleMPF::IsPartitionUsed(uint32_t n) const {
  return m_part_start[n] != kUnset && m_part_length[n] != 0 && m_part_length[n] != kUnset;
}

uint32_t BBMgr_MixedStyleMPF::FindPartition(uint32_t block) const {
  for (uint32_t n = 0; n < kPartitions; ++n) {
    if (!IsPartitionUsed(n)) continue;
    // A style 2 partition owns only its last Length blocks: with Start 100, End 109 and Length 2
    // it holds 108 and 109, while 100 to 107 match nothing here. The signed 64-bit subtraction
    // keeps a Length larger than End from wrapping.
    if (m_part_style[n] == STYLE_MAP_SKIP) {
      if (m_part_start[n] <= block && block <= m_part_end[n] &&
          int64_t{block} > int64_t{m_part_end[n]} - m_part_length[n])
        return n;
      continue;
    }
    // Taken by the image start, which the no-padding rule may put below the Start; the
    // device block stays inside the partition.
    const int64_t offset = int64_t{block} - m_part_image_start[n];
    // With Start 100, image start 90, End 119 and Length 5, image block 92 has offset 2 and lands
    // on device block 102. A negative offset means the block lies before this partition's image
    // data.
    if (offset >= 0 && offset < m_part_length[n] && int64_t{m_part_start[n]} + offset <= m_part_end[n]) return n;
  }
  return kNoPartition;
}

uint32_t BBMgr_MixedStyleMPF::TablePartition() const {
  for (uint32_t n = 0; n < kPartitions; ++n)
    if (IsPartitionUsed(n) && TableStyle(m_part_style[n])) return n;
  return kNoPartition;
}

// A setting that is missing leaves its initial value, so an absent Start or Length makes the
// partition unused. Image starts begin equal to the device starts and are lowered only by the
// no-padding pass at the end, which needs every partition loaded first.
void BBMgr_MixedStyleMPF::PartitionsRead() {
  FlashProgAPI* api = m_prog_api_p;
  for (uint32_t n = 0; n < kPartitions; ++n) {
    char name[96];
    uint32_t start = kUnset;
    uint32_t end = kUnset;
    uint32_t length = 0;
    api->SFValueGet(QmpSettingName(kQmpFixedNames, QmpSetting::kStart, n, name), &start);
    api->SFValueGet(QmpSettingName(kQmpFixedNames, QmpSetting::kEnd, n, name), &end);
    api->SFValueGet(QmpSettingName(kQmpFixedNames, QmpSetting::kLength, n, name), &length);
    m_part_start[n] = m_part_image_start[n] = start;
    m_part_end[n] = end;
    m_part_length[n] = length;

    // The Attribute packs the defaults: bits 0-6 style, bit 7 no padding, bits 16-31 maxBB.
    uint32_t attribute = 0;
    const bool has_attribute = PartitionSetting(api, n, "Attribute", attribute);
    uint32_t style = 0;
    m_part_no_padding[n] = false;
    // An explicit Style wins over the Attribute, and the no-padding bit is then not taken from the
    // Attribute either. An Attribute of 0x00140081 gives style 1, no padding and, unless maxBB is
    // set itself, a limit of 20. A low byte of 0xFF counts as no style given, which falls back to
    // skip.
    if (PartitionSetting(api, n, "Style", style) && style != kUnset) {
      m_part_style[n] = style;
    } else if (has_attribute && (attribute & 0xFF) != 0xFF) {
      m_part_style[n] = attribute & 0x7F;
      m_part_no_padding[n] = (attribute & 0x80) != 0;
    } else {
      m_part_style[n] = STYLE_SKIP;
    }
    uint32_t max_bb = 0;
    if (PartitionSetting(api, n, "maxBB", max_bb) && max_bb != kUnset) {
      m_part_maxBB[n] = max_bb;
    } else if (has_attribute && (attribute >> 16) != 0xFFFF) {
      m_part_maxBB[n] = attribute >> 16;
    } else if (m_part_style[n] == STYLE_NONE) {
      // The default limits follow from the partition's size. For Start 100 and End 119, style 0
      // allows 19 bad blocks and style 3 allows 18; the other styles allow what Length leaves
      // over, so 15 for a Length of 5.
      m_part_maxBB[n] = end - start;
    } else if (m_part_style[n] == STYLE_MAP_NONE) {
      m_part_maxBB[n] = end == start ? 0 : end - start - 1;
    } else {
      m_part_maxBB[n] = end - start - length + 1;
    }
  }
  // No padding: the image holds nothing after such a partition's data.
  for (uint32_t j = 0; j < kPartitions; ++j) {
    if (!IsPartitionUsed(j) || !m_part_no_padding[j]) continue;
    // Every partition that starts later on the device moves down by the blocks partition j leaves
    // unused. With Start 100, End 119 and Length 5 that is 15, so a partition starting at 120 gets
    // image start 105. Reductions from several such partitions add up, and comparing device starts
    // makes the order of the settings irrelevant.
    for (uint32_t k = 0; k < kPartitions; ++k)
      if (IsPartitionUsed(k) && m_part_start[k] > m_part_start[j])
        m_part_image_start[k] -= m_part_end[j] - m_part_start[j] - m_part_length[j] + 1;
  }
}

void BBMgr_MixedStyleMPF::PartitionsPost() {
  for (uint32_t n = 0; n < kPartitions; ++n) {
    if (!IsPartitionUsed(n)) continue;
    // An End that was never set passes this check; otherwise the highest End accepted is
    // m_dev_blocks - 1.
    if (m_part_end[n] >= m_dev_blocks && m_part_end[n] != kUnset)
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition End Address exceeds device size.");
    char line[256];
    std::snprintf(line, sizeof line,
                  "Partition#%d: start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) %sstyle = 0x%X, "
                  "maxBB = #%d [IN BLOCK]\n",
                  static_cast<int>(n), m_part_start[n], m_part_end[n], m_part_length[n],
                  static_cast<int>(m_part_image_start[n]), m_part_no_padding[n] ? "NO PADDING " : "", m_part_style[n],
                  static_cast<int>(m_part_maxBB[n]));
    m_prog_api_p->EvtLogPost(line);
  }
  m_prog_api_p->EvtLogPost(kStyleLegend);
}

// Walks the image blocks and switches off those no partition holds, switches on the table blocks,
// and leaves all others as the user selected them.
void BBMgr_MixedStyleMPF::Select() {
  const uint32_t blocks = NumBlocksProgGet();
  for (uint32_t b = 0; b < blocks; ++b) {
    const uint32_t n = FindPartition(b);
    if (n == kNoPartition) {
      m_prog_api_p->SectorSelectSet(1, b, 0);
      m_prog_api_p->SectorSelectCommit();
    } else if (TableStyle(m_part_style[n])) {
      // Each table block overwrites the previous one, so the last one found is the block that
      // trades places with block 0. With table blocks 108 and 109 it is 109.
      m_table_block = b;
      dbgprintf("Found BBMAP block, setting program flag for block #%d\n", static_cast<int>(b));
      m_prog_api_p->SectorSelectSet(1, b, 1);
      m_prog_api_p->SectorSelectCommit();
    }
  }
}

bool BBMgr_MixedStyleMPF::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", ModuleBuildTime());
  BadBlockMgr::Initialize();
  // Select only ever sets this field, so it has to be reset here or a table block from an earlier
  // set of partitions would survive a second Initialize.
  m_table_block = kUnset;
  m_page_buf.Allocate(m_prog_api_p, m_page_sz_bytes, 0xFF);
  if (!m_read_buf) m_read_buf = static_cast<uint8_t*>(DutHostAlloc(m_prog_api_p, m_page_sz_bytes, 1, 0xFF));
  if (!m_word_buf) m_word_buf = static_cast<uint8_t*>(DutHostAlloc(m_prog_api_p, m_page_words, 2, 0xFF));

  // The order matters: the limits and log lines need the settings, and Select needs the final
  // image starts to tell which image blocks belong to a partition.
  PartitionsRead();
  PartitionsPost();
  Select();

  if (!m_BadBlockInfo_p && m_dev_blocks) m_BadBlockInfo_p = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_dev_blocks));
  if (!m_BadBlockInfo_p) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: m_BadBlockInfo_p");
  std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);

  m_bbmarkmask = 0xFF00;
  // The mark position counts from the start of the page, 15 bytes before the end of its last whole
  // sector. A 2112-byte page gives 2112 - 15 = 2097, which the log line below shows as spare byte
  // 49 for a 2048-byte main area on an 8-bit bus.
  m_bbmark_location = static_cast<int32_t>(m_page_sz_bytes / kSectorBytes * kSectorBytes) - 15;
  if (m_bus_width == 16)
    m_prog_api_p->EvtLogPost(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
        "16bit mode.\n");

  // At two bits a block, one main-area byte describes four blocks. A 2048-byte main area covers
  // 8192 blocks, so a device of 4096 blocks needs one page and one of 10000 needs two.
  const uint64_t per_page = uint64_t{m_mainarea_sz_bytes} * 4;
  m_BBTablepagesPerBlock = per_page ? static_cast<uint32_t>((m_dev_blocks + per_page - 1) / per_page) : 0;
  const uint32_t table = TablePartition();
  // Each block of the table partition holds a complete copy of the table, hence the multiplication
  // by Length.
  m_BBTablepages = table == kNoPartition ? 0 : m_BBTablepagesPerBlock * m_part_length[table];
  dbgprintf("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n", static_cast<int>(m_BBTablepagesPerBlock),
            static_cast<int>(m_BBTablepages));
  char line[80];
  std::snprintf(line, sizeof line, "BB Mark Location = #%d, m_bbmarkmask = 0x%X\n",
                static_cast<int>((m_bbmark_location - static_cast<int32_t>(m_mainarea_sz_bytes)) /
                                 static_cast<int32_t>(m_dev_word_size ? m_dev_word_size : 1)),
                m_bbmarkmask);
  m_prog_api_p->EvtLogPost(line);
  for (int& found : m_pages_found) found = -1;
  return true;
}

bool BBMgr_MixedStyleMPF::Exchanging() const {
  if (m_table_block == kUnset || FindPartition(0) == kNoPartition) return false;
  const uint32_t op = *m_prog_api_p->CurrentOpGet();
  return op == 3 || op == 10;
}

// The swap is its own inverse: with table block 109, 0 becomes 109, 109 becomes 0 and the rest
// stay. BlockNumTranslate and PageDataGet must both apply it, or the data would go to the wrong
// block.
uint32_t BBMgr_MixedStyleMPF::Exchanged(uint32_t block) const {
  if (block == 0) return m_table_block;
  return block == m_table_block ? 0 : block;
}

void BBMgr_MixedStyleMPF::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const uint32_t block = Exchanging() ? Exchanged(logical) : logical;
  const uint32_t n = FindPartition(block);
  if (n == kNoPartition) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  const uint32_t e = DeviceBlock(n, block);
  // All four DUTs start from the same device block; styles 0 and 3 keep it, and the skip styles
  // then adjust each DUT by its own bad blocks. A style number outside the enum can come from the
  // settings and ends in the default case.
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = e;
  switch (m_part_style[n]) {
    case STYLE_NONE:
    case STYLE_MAP_NONE:
      return;
    case STYLE_SKIP:
      BlockNumTranslate_Skip(e, phys, m_part_start[n]);
      return;
    case STYLE_MAP_SKIP:
      Skip_Rev(e, phys, m_part_end[n]);
      return;
    default:
      HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
}

// Suppose End is 109 and blocks 109 and 107 are bad. Block 109 counts one bad block and moves to
// 108, which is good. Block 108 counts one and moves to 107, which is bad too, so it moves on to
// 106.
void BBMgr_MixedStyleMPF::Skip_Rev(uint32_t block, uint32_t phys[4], uint32_t end) {
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  for (uint32_t d = 0; d < kDuts; ++d) {
    int64_t c = block;
    int64_t bound = end;
    for (;;) {
      const uint32_t k = ListedBetween(d, static_cast<uint32_t>(c), static_cast<uint32_t>(bound));
      // The next round looks only below the blocks already counted, so no bad block is counted
      // twice. The signed 64-bit values let c drop below zero and be tested before it is converted
      // back.
      bound = c - 1;
      c -= k;
      if (k == 0 || c < 0) break;
    }
    const bool outside = c < 0 || c >= int64_t{m_dev_blocks};
    phys[d] = c < 0 ? kUnset : static_cast<uint32_t>(c);
    if (outside && (active & (1u << d))) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
}

// One sector describes 2048 blocks and one page describes four times the main-area bytes. With a
// 2048-byte main area, sector 1 of page 1 starts at block 8192 + 2048 = 10240. Writer and reader
// share this test, so they agree on which sectors carry entries.
bool BBMgr_MixedStyleMPF::SectorHasEntries(uint32_t s, uint32_t page) const {
  return uint64_t{m_dev_blocks} >= uint64_t{s} * kBlocksPerSector + uint64_t{page} * m_mainarea_sz_bytes * 4;
}

// The page is edited in the chip's byte order, so the swap runs before the first change and again
// after the last.
void BBMgr_MixedStyleMPF::TablePageBuild(uint32_t dut, uint32_t e, uint32_t page, uint8_t* buf) {
  BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
  // The caller passes e as it was before any per-DUT skip, so all DUTs get the same signature even
  // when their copies land on different blocks. The signature lies in the spare bytes, which the
  // fill with 0xFF below does not reach.
  if (Sectors() > 0)
    std::memcpy(buf + kSignatureAt, LinBBT::Signature(e == m_dev_blocks - 1 ? LinBBT::BBT_MAIN : LinBBT::BBT_MIRROR),
                4);
  for (uint32_t s = 0; s < Sectors(); ++s) {
    uint8_t* sector = buf + s * kSectorBytes;
    std::memset(sector, 0xFF, kSectorData);
    if (s == 1) sector[kSectorData] = LinBBT::kVersion;
    if (SectorHasEntries(s, page)) {
      const uint64_t first = uint64_t{s} * kBlocksPerSector + uint64_t{page} * m_mainarea_sz_bytes * 4;
      uint32_t* listed = nullptr;
      const uint32_t count = GetBadBlockTable(dut, &listed);
      for (uint32_t i = 0; i < count; ++i) {
        // The first comparison also keeps the subtraction from wrapping. Bad block 2053 on page 0
        // belongs to sector 1 with relative number 5, which the reader finds in byte 1, bits 2-3.
        if (listed[i] < first || listed[i] - first >= kBlocksPerSector) continue;
        uint32_t byte = 0;
        uint8_t mask = 0;
        LinBBT::ParseBlockNum(static_cast<uint32_t>(listed[i] - first), byte, mask);
        sector[byte] &= mask;
      }
    }
    // The check bytes come last because they depend on the finished entries. Sectors without
    // entries get them as well, over data that is all 0xFF.
    RS10ECC::Encode(sector, sector + kCheckAt);
  }
  BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
}

void BBMgr_MixedStyleMPF::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  // The exchanged pair bypasses the base and reads the image directly, because the data must come
  // from the other block of the pair. From here on, block is the exchanged number, so the
  // partition lookup below matches BlockNumTranslate.
  if (Exchanging() && (block == 0 || block == m_table_block)) {
    mode = DATA_MODE_GANG;
    block = Exchanged(block);
    const uint64_t offset = (uint64_t{block} * m_pages_per_blk + page) * m_page_sz_bytes;
    uint8_t* dest = m_read_buf;
    // The image offset is computed in 64 bits and refused beyond 32, since the host call takes a
    // 32-bit offset.
    if (offset > 0xFFFFFFFFu ||
        m_prog_api_p->ImageBufGet(static_cast<uint32_t>(offset), &dest, m_page_sz_bytes) < m_page_sz_bytes)
      HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_read_buf;
  } else {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
  }
  const uint32_t n = FindPartition(block);
  if (n == kNoPartition) return;
  const uint32_t e = DeviceBlock(n, block);
  const uint32_t style = m_part_style[n];
  if (style == STYLE_NONE || style == STYLE_MAP_NONE)
    for (uint32_t d = 0; d < kDuts; ++d)
      if (ListedBetween(d, e, e)) {
        // The DUTs no longer receive the same page once one of them gets none, so the mode changes
        // from shared to per-DUT data.
        mode = DATA_MODE_SET;
        data[d] = nullptr;
      }
  // Pages of a table block past the end of the table keep their image data.
  if (!TableStyle(style) || !SectorHasEntries(0, page)) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!data[d]) continue;
    // TablePageBuild edits in place and the bad-block lists differ per DUT, so each works on its
    // own copy; the source page may be shared by all four.
    std::memcpy(m_page_buf[d], data[d], m_page_sz_bytes);
    TablePageBuild(d, e, page, m_page_buf[d]);
    data[d] = m_page_buf[d];
  }
}

bool BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t counts[kPartitions] = {};
    uint32_t* listed = nullptr;
    const uint32_t count = GetBadBlockTable(d, &listed);
    for (uint32_t i = 0; i < count; ++i)
      for (uint32_t n = 0; n < kPartitions; ++n)
        if (IsPartitionUsed(n) && m_part_start[n] <= listed[i] && listed[i] <= m_part_end[n]) {
          // Counts go by the partition's whole device range, spare blocks included, and a block
          // covered by two partitions counts only for the first.
          ++counts[n];
          break;
        }
    for (uint32_t n = 0; n < kPartitions; ++n) {
      if (!IsPartitionUsed(n) || counts[n] <= m_part_maxBB[n]) continue;
      char line[128];
      std::snprintf(
          line, sizeof line, "There are too many bad blocks(%d) in partition#%d on DUT%d, only #%d BB allowed\n",
          static_cast<int>(counts[n]), static_cast<int>(n), static_cast<int>(d), static_cast<int>(m_part_maxBB[n]));
      m_prog_api_p->EvtLogPost(line);
      // A count equal to the limit passes. When the report returns false, the check ends at once
      // with true; otherwise the remaining partitions and DUTs are still examined.
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::BB_SCAN, static_cast<uint8_t>(1u << d), 0, 1)) return true;
    }
  }
  return false;
}

bool BBMgr_MixedStyleMPF::BBMDisturbBlankCheck() {
  for (uint32_t n = 0; n < kPartitions; ++n)
    if (IsPartitionUsed(n) && (m_part_style[n] == STYLE_NONE || m_part_style[n] == STYLE_MAP_NONE)) return true;
  return false;
}

int BBMgr_MixedStyleMPF::BB_QueryStyle() { return TablePartition() == kNoPartition ? 0 : 2; }

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
  // Both resets belong together: bad bits are only ever added and the page number only ever rises,
  // so leftovers from an earlier scan would pass as new results.
  for (int& found : m_pages_found) found = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& block, int& page) {
  const uint32_t table = TablePartition();
  // The table page count is zero whenever the pages per block are, so this test also protects the
  // divisions below.
  if (index < 0 || static_cast<uint32_t>(index) >= m_BBTablepages || table == kNoPartition) return 0;
  const uint32_t i = static_cast<uint32_t>(index);
  page = static_cast<int>(i % m_BBTablepagesPerBlock);
  const uint32_t n = i / m_BBTablepagesPerBlock;
  if (m_part_style[table] == STYLE_MAP_NONE)
    block = static_cast<int>(m_part_start[table] + n);
  else
    block = static_cast<int>(m_part_end[table] + n - m_BBTablepages / m_BBTablepagesPerBlock + 1);
  dbgprintf("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n", block, page);
  return 1;
}

// Judges each active DUT's page separately and returns 1 even when a page is rejected; the
// rejection shows only in m_pages_found, which BB_GetBadBlockInfo checks. The page buffers are the
// ones PageDataGet fills, so their earlier contents are lost.
int BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, uint16_t** pages) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_BBTablepages) return 0;
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  const uint32_t page = static_cast<uint32_t>(index) % m_BBTablepagesPerBlock;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(active & (1u << d)) || !pages || !pages[d] || !m_page_buf[d]) continue;
    uint8_t* buf = m_page_buf[d];
    std::memset(buf, 0xFF, m_page_sz_bytes);
    // The words in the target's order, then the bus's bytes as the chip holds them.
    for (uint32_t w = 0; w < m_page_words; ++w) StoreBE16(m_word_buf + 2 * w, pages[d][w]);
    BBTable_Flexmemcpy(buf, m_word_buf, 0, 0);
    BBMgr_SwapEndian(buf, m_page_sz_bytes, nullptr, 0);
    bool taken = Sectors() > 0 && (std::memcmp(buf + kSignatureAt, LinBBT::kMainSignature, 4) == 0 ||
                                   std::memcmp(buf + kSignatureAt, LinBBT::kMirrorSignature, 4) == 0);
    if (!taken) dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
    for (uint32_t s = 0; taken && s < Sectors() && SectorHasEntries(s, page); ++s) {
      const uint8_t* sector = buf + s * kSectorBytes;
      if (!RS10ECC::Check(sector, sector + kCheckAt)) {
        dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
        taken = false;
        break;
      }
      const uint64_t first = uint64_t{s} * kBlocksPerSector + uint64_t{page} * m_mainarea_sz_bytes * 4;
      for (uint32_t i = 0; i < kSectorData; ++i) {
        if (sector[i] == 0xFF) continue;
        for (uint32_t j = 0; j < 4; ++j) {
          const uint64_t x = first + 4 * i + j;
          // Any pair other than 11 counts as bad, not just 00. Byte 1 of sector 1 on page 0
          // holding 0xF3 has bits 2-3 clear, which marks block 2048 + 4 + 1 = 2053. The range test
          // protects the array, as the last sector can describe more blocks than the device has.
          if (((sector[i] >> (2 * j)) & 3u) != 3u && x < m_dev_blocks)
            m_BadBlockInfo_p[x] |= static_cast<uint8_t>(1u << d);
        }
      }
    }
    // The maximum is kept because each further copy starts again at page 0.
    if (taken) m_pages_found[d] = std::max(m_pages_found[d], static_cast<int>(page));
  }
  return 1;
}

int BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(uint8_t* table) {
  if (!table || !m_BadBlockInfo_p) return 0;
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  // An active DUT whose highest accepted page is not the table's last makes the call return 0
  // before anything is written to the caller's table. The starting value of -1 fails this even for
  // a one-page table.
  for (uint32_t d = 0; d < kDuts; ++d)
    if ((active & (1u << d)) && m_pages_found[d] < static_cast<int>(m_BBTablepagesPerBlock) - 1) return 0;
  std::memcpy(table, m_BadBlockInfo_p, m_dev_blocks);
  return 1;
}

BB_SCHEME_MODULE(156, "Mixed style Multiple Partition", BBMgr_MixedStyleMPF::Construct)
