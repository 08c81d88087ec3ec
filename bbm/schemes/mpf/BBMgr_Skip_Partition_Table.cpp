#include "BBMgr_Skip_Partition_Table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "QmpPartitions.h"
#include "Raise.h"
#include "ecc/Bch.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kSpareSlot = 16;  // spare bytes per sector: 3 in the code's message, 13 of code

// A table entry: the value's low 16 bits, little-endian, then two zero bytes. Left out
// when it does not fit the main area.
void PutEntry(uint8_t* page, uint32_t main_bytes, uint32_t offset, uint32_t value) {
  if (uint64_t{offset} + 4 > main_bytes) return;
  page[offset] = static_cast<uint8_t>(value);
  page[offset + 1] = static_cast<uint8_t>(value >> 8);
  page[offset + 2] = 0;
  page[offset + 3] = 0;
}

}  // namespace

BadBlockMgr* BBMgr_Skip_Partition_Table::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_Partition_Table>(params);
}

BBMgr_Skip_Partition_Table::~BBMgr_Skip_Partition_Table() {
  dbgprintf("BBMgr_Skip_Partition_Table: dtor\n");
  QmpFreeMaps(m_prog_api_p, m_block_map);
  for (uint8_t*& buf : m_page_buf) {
    if (buf) m_prog_api_p->MemFree(buf);
    buf = nullptr;
  }
}

uint32_t BBMgr_Skip_Partition_Table::NumBlocksProgGet() {
  const uint32_t usable = m_dev_blocks - m_free_blocks;
  return std::min(m_img_blocks, usable);
}

bool BBMgr_Skip_Partition_Table::Initialize() {
  for (uint8_t*& buf : m_page_buf) {
    if (!buf) buf = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_page_sz_bytes));
    if (!buf) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  }
  QmpAllocateMaps(*this, m_block_map, THIS_MODULE);

  m_dwDevPartitionSt[0] = 0;
  m_dwDevPartitionLen[0] = 0;
  m_dwDevPartitionSt[1] = 64;
  m_dwDevPartitionLen[1] = 3776;
  m_data_start = 112;
  m_free_blocks = 208;
  m_prog_api_p->SFValueGet(kTableStartName, &m_dwDevPartitionSt[1]);
  m_prog_api_p->SFValueGet(kTableLengthName, &m_dwDevPartitionLen[1]);
  m_prog_api_p->SFValueGet(kDataStartName, &m_data_start);
  m_prog_api_p->SFValueGet(kFreeBlocksName, &m_free_blocks);
  for (uint32_t area = 0; area < 2; ++area) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block Num = 0x%X, Data Start block = 0x%X\n",
                  static_cast<int>(area), m_dwDevPartitionSt[area], m_dwDevPartitionLen[area], m_free_blocks,
                  m_data_start);
    m_prog_api_p->EvtLogPost(line);
  }
  // The table partition lies below the free area, both inside the device.
  if (m_free_blocks > m_dev_blocks)
    HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "Invalid partition setting: %s", kFreeBlocksName);
  if (uint64_t{m_dwDevPartitionSt[1]} + m_dwDevPartitionLen[1] > m_dev_blocks - m_free_blocks)
    HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "Invalid partition setting: %s", kTableLengthName);

  const uint32_t table_start = m_dwDevPartitionSt[1];
  for (uint32_t b = m_dwDevPartitionSt[0] + m_dwDevPartitionLen[0]; b < table_start; ++b)
    m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  BadBlockMgr::Initialize();
  return true;
}

void BBMgr_Skip_Partition_Table::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, THIS_MODULE);
}

uint32_t BBMgr_Skip_Partition_Table::MapEntry(uint32_t dut, uint64_t block) const {
  return block < m_dev_blocks && m_block_map[dut] ? m_block_map[dut][block] : kQmpNone;
}

uint32_t BBMgr_Skip_Partition_Table::PairFrom(uint32_t dut, uint32_t j) const {
  while (j < m_dev_blocks && ListedBetween(dut, j, j + 1) > 0) j += 2;
  return j;
}

bool BBMgr_Skip_Partition_Table::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  MapBlocks();
  const uint32_t table_start = m_dwDevPartitionSt[1];
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t* listed = nullptr;
    const uint32_t count = GetBadBlockTable(d, &listed);
    m_bad_count[d] = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (listed[i] < table_start) continue;
      // An even block and its odd partner are one bad pair.
      const bool partner = (listed[i] & 1u) && i > 0 && listed[i - 1] == listed[i] - 1 && listed[i - 1] >= table_start;
      if (!partner) m_bad_count[d] += 2;
    }
    m_good_blocks[d] = m_dev_blocks - table_start - m_bad_count[d];
  }
  return false;
}

void BBMgr_Skip_Partition_Table::MapBlocks() {
  const uint32_t dev = m_dev_blocks;
  const uint32_t table_start = m_dwDevPartitionSt[1];
  const uint32_t table_length = m_dwDevPartitionLen[1];
  const uint32_t free_start = dev - m_free_blocks;
  m_past_end = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t* map = m_block_map[d];
    if (!map) continue;
    std::fill(map, map + dev, kQmpNone);
    m_free_pairs[d] = 0;
    // Logical pairs of [first, last) onto the physical pairs from j; answers the next j.
    const auto lay = [&](uint32_t first, uint32_t last, uint32_t j) {
      for (uint32_t k = first; k < last; k += 2) {
        j = PairFrom(d, j);
        map[k] = j;
        if (k + 1 < last) map[k + 1] = j + 1;
        j += 2;
      }
      return j;
    };
    lay(m_dwDevPartitionSt[0], table_start, m_dwDevPartitionSt[0]);
    uint32_t j = lay(table_start, free_start, table_start);

    bool table_fits = true;
    if (table_length > 0) {
      const uint32_t end_block = table_start + table_length - 1;
      table_fits = map[end_block] < dev;
      if (!table_fits) {
        dbgprintf("endBlock = %d, m_dev_blocks = %d, map = %d\n", static_cast<int>(end_block), static_cast<int>(dev),
                  static_cast<int>(map[end_block]));
        dbgprintf("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = %d\n",
                  static_cast<int>(table_start + table_length));
        char line[64];
        std::snprintf(line, sizeof line, "Not enough blocks in partition %d on DUT%d \n", 1,
                      static_cast<int>(SocketNumChange(d + 1)));
        m_prog_api_p->EvtLogPost(line);
        m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1);
      }
    }
    if (table_fits) {
      for (uint32_t k = free_start; k < dev; k += 2) {
        j = PairFrom(d, j);
        map[k] = j;
        if (k + 1 < dev) map[k + 1] = j + 1;
        if (j >= dev) break;
        ++m_free_pairs[d];
        j += 2;
      }
    }
    for (uint32_t k = table_start; k < NumBlocksProgGet(); ++k) m_past_end = m_past_end || map[k] >= dev;
  }
}

bool BBMgr_Skip_Partition_Table::TablePage(uint32_t block, uint32_t page) const {
  const uint32_t t = m_dwDevPartitionSt[1];
  if (block < t || block - t >= kTableBlocks) return false;
  return block - t < 6 || int64_t{page / 2} < int64_t{kGroups} - 3 * int64_t{m_pages_per_blk / 2};
}

bool BBMgr_Skip_Partition_Table::FreeListPage(uint32_t block, uint32_t page) const {
  const uint32_t t = m_dwDevPartitionSt[1];
  return block >= t && (block - t == 6 || block - t == 7) && page % 2 == 0 &&
         int64_t{page / 2} == int64_t{kGroups} - 1 - 3 * int64_t{m_pages_per_blk / 2};
}

uint32_t BBMgr_Skip_Partition_Table::Group(uint32_t block, uint32_t page) const {
  return (block - m_dwDevPartitionSt[1]) / 2 * (m_pages_per_blk / 2) + page / 2;
}

void BBMgr_Skip_Partition_Table::TablePatch(uint32_t dut, uint32_t block, uint32_t page, uint8_t* buf) const {
  const uint32_t main = m_mainarea_sz_bytes;
  const uint64_t group_first = m_data_start + uint64_t{16} * Group(block, page);
  const bool even = page % 2 == 0;
  const uint32_t group_at = even ? 1208 : 16;
  for (uint32_t i = 0; i < 8; ++i) PutEntry(buf, main, group_at + 4 * i, MapEntry(dut, group_first + 2 * i));
  const bool free_list = FreeListPage(block, page);
  if (even) {
    for (uint32_t i = 0; i < kFixedEntries; ++i) PutEntry(buf, main, 12 + 4 * i, MapEntry(dut, kFixedFirst + 2 * i));
    PutEntry(buf, main, 1804, MapEntry(dut, block & ~1u));
    PutEntry(buf, main, 3284, m_good_blocks[dut]);
    PutEntry(buf, main, 3288, m_bad_count[dut]);
    if (free_list) {
      PutEntry(buf, main, 2256, m_free_pairs[dut]);
      const uint64_t free_start = m_dev_blocks - m_free_blocks;
      for (uint32_t j = 0; j < m_free_pairs[dut] && 2260 + uint64_t{4} * j + 4 <= main; ++j)
        PutEntry(buf, main, 2260 + 4 * j, MapEntry(dut, free_start + 2 * j));
    }
  }

  // The BCH code of each patched sector, over the sector and its first three spare bytes.
  const uint32_t sectors = main / kSector;
  const auto code = [&](uint32_t k) {
    if (k >= sectors || uint64_t{kSpareSlot} * (k + 1) > m_spare_sz_bytes) return;
    uint8_t message[kSector + 3];
    uint8_t* spare = buf + main + kSpareSlot * k;
    std::memcpy(message, buf + kSector * k, kSector);
    std::memcpy(message + kSector, spare, 3);
    BCH_SPWT_ParityGet(message, spare + 3);
  };
  if (free_list) {
    for (uint32_t k = 0; k < sectors; ++k) code(k);
  } else if (even) {
    for (uint32_t k : {0u, 2u, 3u, 6u}) code(k);
  } else {
    code(0);
  }
}

void BBMgr_Skip_Partition_Table::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                             ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (TablePage(block, page)) {
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) {
      std::memcpy(m_page_buf[d], data[d], m_page_sz_bytes);
      TablePatch(d, block, page, m_page_buf[d]);
      data[d] = m_page_buf[d];
    }
  }
  // A block the DUT's bad pairs pushed past the device gets nothing there.
  for (uint32_t d = 0; d < kDuts; ++d)
    if (MapEntry(d, block) >= m_dev_blocks) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
    }
}

BB_SCHEME_MODULE(183, "Skip in Partitions with Table", BBMgr_Skip_Partition_Table::Construct)
