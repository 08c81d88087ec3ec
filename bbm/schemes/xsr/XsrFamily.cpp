/*
 * Reads the partition settings, turns them into the table for the control block, and serves the
 * control pages for each supported page size. InitializePartInfo must run before PartTableBuild,
 * which copies as many entries as it counted. PageDataGet sends pages outside the control blocks
 * to the base manager. AdiBootArea is independent of the class and works only from a manager's
 * bad-block lists.
 */
#include "XsrFamily.h"

#include <cstdio>

#include "ErrorCodes.h"
#include "HostAbort.h"
#include "ImagePageInfo.h"
#include "ose/dbgprintf.h"

// The page table is kept by reference, so it must outlive this object.
BBMgr_XsrFamily::BBMgr_XsrFamily(const GbbmSetDesc& set, const XsrPageTable& pages, bool counted, bool trace_each,
                                 const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_GbbmFamily(set, module, BB_SCHEME_CTOR_ARGS), m_pages(pages), m_counted(counted), m_trace_each(trace_each) {}

void BBMgr_XsrFamily::InitializePartInfo() {
  static const char* const kFields[4] = {"ID", "Attribute", "Start", "Length"};
  uint32_t count = 0;
  for (uint32_t i = 0; i < kPartEntries; ++i) {
    PartInfoEntry& p = m_partitions[i];
    uint32_t* const values[4] = {&p.id, &p.attribute, &p.start, &p.length};
    try {
      for (uint32_t f = 0; f < 4; ++f) {
        char name[40];
        std::snprintf(name, sizeof name, "Partition %u %s", static_cast<unsigned>(i + 1), kFields[f]);
        *values[f] = Setting(name);
      }
    } catch (const HostAbort&) {
      // A missing setting ends the list; the abort goes no further.
      const PartInfoEntry last = i ? m_partitions[i - 1] : PartInfoEntry{};
      EvtLogPostF("Partition info number is %d \n", static_cast<int>(i));
      EvtLogPostF("Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n",
                  static_cast<int>(i), last.id, last.attribute, last.start, last.length);
      break;
    }
    if (m_trace_each)
      dbgprintf("m_Partition = %d, m_dwDevicePartitionID = %4X, m_dwDevicePartitionAttribute = %4X, "
                "m_dwDevicePartitionStart = %4X, m_dwDevicePartitionLength = %4X, \n",
                static_cast<int>(i), p.id, p.attribute, p.start, p.length);
    count = i + 1;
  }
  uint32_t num = count;
  if (m_counted) {
    // Counting starts at one: three partitions read, the first with start 0, give 3, while three
    // with nonzero starts and lengths give 4. In the second case the table also takes in the entry
    // after the last one read.
    num = 1;
    for (uint32_t i = 0; i < count; ++i)
      if (m_partitions[i].start && m_partitions[i].length) ++num;
    // The table has room for 31 entries.
    if (num > kPartEntries) num = kPartEntries;
  }
  m_partition_num = static_cast<uint8_t>(num);
  dbgprintf("m_partition_num = %d\n", static_cast<int>(m_partition_num));
}

void BBMgr_XsrFamily::PartTableBuild() {
  const uint32_t block_bytes = m_pages_per_blk * m_page_size * m_dev_word_size;
  uint32_t unit = 0;
  for (uint32_t p = 0; p < m_partition_num; ++p) {
    // Read once, and not at all when the list is empty, so a missing setting cannot abort in that
    // case.
    if (p == 0) unit = Setting(kUnitName);
    m_part_table[p] = m_partitions[p];
    if (unit && block_bytes) {
      // Division drops any remainder: with 131072-byte blocks, a length of 0x50000 bytes becomes 2
      // blocks.
      m_part_table[p].start /= block_bytes;
      m_part_table[p].length /= block_bytes;
    }
  }
  m_part_count = m_partition_num;
}

void BBMgr_XsrFamily::XsrInitialize() {
  BudgetRead();
  BuffersAllocate(nullptr);
  AreaRead();
  UnlockedPost();
  AreaCheck();
  ControlBlocksSelect(m_ImageAreaBlks, ControlBlocks());
}

// Control block index and page number choose the content. With the default table, indexes 0 and 1
// are gang blanks, 2 and 4 carry data, and the rest are set blanks. The 8-bit 512 case must be
// tested before the general 512 case, which uses a different page layout.
void BBMgr_XsrFamily::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  const int index = ControlBlockIndex(block, page);
  if (index < 0) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const uint32_t k = static_cast<uint32_t>(index);
  if (k < m_pages.upcb_k) return GangBlank(mode, data);
  if (k != m_pages.upcb_k && k != m_pages.lpcb_k) return SetBlank(mode, data);
  const bool unlocked = k == m_pages.upcb_k;
  const uint8_t header = unlocked ? 0 : 2;
  const uint8_t map = unlocked ? 3 : 4;
  if (m_page_size == 512 && m_ucBusWidth == 8) {
    if (page < 2) return SetPage(mode, data, header);
    if (page < 4) return unlocked ? SetBlank(mode, data) : SetPage(mode, data, 1);
    return SetPage(mode, data, map);
  }
  if (m_page_size == 512) {
    if (page == 0) return SetTwice(mode, data, header);
    if (page == 1) return unlocked ? SetBlank(mode, data) : SetTwice(mode, data, 1);
    if (page < 4) return SetTwice(mode, data, map);
    return GangBlank(mode, data);
  }
  if (m_page_size == 1024 || (m_page_size == 2048 && m_pages.composed_2048_words)) {
    if (page > 1) return SetBlank(mode, data);
    if (page == 0 && unlocked) {
      const GbbmSlot tail{m_pages.upcb_tail, m_pages.upcb_tail};
      return SetComposed(mode, data, nullptr, GbbmPairs({GbbmSet(0), GbbmSet(0)}, tail), m_pages.code);
    }
    if (page == 0) return SetComposed(mode, data, nullptr, GbbmPairs({GbbmSet(2), GbbmSet(2)}, {GbbmSet(1), GbbmSet(1)}), m_pages.code);
    const GbbmSlot tail = m_pages.empty_map_tail ? GbbmSlot{GbbmSet(5), GbbmSet(5)} : GbbmSlot{GbbmHeaderOf(map), GbbmSet(map)};
    return SetComposed(mode, data, nullptr, GbbmPairs({GbbmSet(map), GbbmSet(map)}, tail), m_pages.code);
  }
  if (m_page_size == 2048) m_prog_api_p->ExceptionThrow(ERR_CONFIG, __LINE__, m_module, "Under development.");
  PageSizeRefuse();
}

namespace {

// Both bounds are inclusive, and a range with low above high counts nothing.
uint32_t ListedIn(const BadBlockMgr& mgr, uint32_t dut, uint32_t low, uint32_t high, bool with_block0) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < mgr.m_bad_blk_cnt[dut]; ++i) {
    const uint32_t x = mgr.m_bad_blk_list[dut][i].block;
    if (low <= x && x <= high && (x || with_block0)) ++n;
  }
  return n;
}

}  // namespace

// Each pass counts only the blocks newly reached by the previous move, so no bad block is counted
// twice. With blocks 1 and 3 bad, b = 2 moves to 3 for block 1, then to 4 for block 3, and stops
// there. The list must hold no duplicates, since each entry adds a step.
uint32_t AdiBootArea::Block(const BadBlockMgr& mgr, uint32_t dut, uint32_t b, bool skip_block0) {
  uint32_t p = b, low = 0, n = 0;
  do {
    n = ListedIn(mgr, dut, low, p, skip_block0);
    // Must be set before p moves, so that the next range begins just past the one already counted.
    low = p + 1;
    p += n;
  } while (n);
  return p;
}

// A stop answer does not end the loop, so the remaining DUTs are still checked and reported. Each
// DUT gives at most one finding, the budget taking precedence. boot_line is a printf format that
// receives padding and then the socket number, both as int.
bool AdiBootArea::Check(BadBlockMgr& mgr, uint32_t boot_code_blocks, const char* boot_line, int padding) {
  bool stop = false;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) {
    // DUT 0 is socket 4 and DUT 3 is socket 1, whereas the failure mask uses the DUT index.
    const int socket = static_cast<int>(4 - d);
    char line[160];
    if (mgr.m_bad_blk_cnt[d] > mgr.m_blk_bad_max) {
      std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                    static_cast<int>(mgr.m_bad_blk_cnt[d]), socket, static_cast<int>(mgr.m_blk_bad_max));
    } else if (ListedIn(mgr, d, 0, kBlocks - 1, true) > kBlocks - boot_code_blocks) {
      std::snprintf(line, sizeof line, boot_line, padding, socket);
    } else {
      continue;
    }
    mgr.m_prog_api_p->EvtLogPost(line);
    if (!mgr.m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
  }
  return stop;
}
