/*
 * Maps logical blocks to physical ones for up to four chips at once and keeps a bad block table on
 * each chip. Initialize reads the settings, sets the block selection and allocates the buffers, so
 * it must run before the rest. During the scan the BB_ methods look for stored tables and collect
 * their marks, sharing m_BBTExist and the logical pages. BadBlocksReadNotify then turns the bad
 * block lists into flags, maps and updated tables, which BlockNumTranslate and PageDataGet hand
 * out.
 */
#include "BBMgr_MBBS_MPF_BCH4.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "Raise.h"
#include "MpfTableFamily.h"
#include "ecc/Bch.h"
#include "ose/dbgprintf.h"

namespace {

// Four corrections over a field of degree 13 give 4 * 13 = 52 parity bits. With 12 filler bits
// they make the 64 bits, or kCodeBytes, stored for each sector.
constexpr BCHEncoder kBch4(13, 0x2E91, 4);
static_assert(kBch4.Valid() && kBch4.ParityBits() == 52 && kBch4.Generator().w[0] == 0x1381A10BDA2D8Full);

constexpr uint32_t kSectors = BBMgr_MBBS_MPF_BCH4::kMainBytes / 512;
constexpr uint32_t kCodeBytes = 8;
// Logical spare bytes moved as they are, from here on.
constexpr uint32_t kSpareKept = kSectors * kCodeBytes;
constexpr const char* kShortage = "Not enough blocks in partition %d on SKT %d \n";
constexpr const char* kNoMemory = "No Enough memory allocated\n";

// DUTs count from 0 here, while SocketNumChange takes a number counted from 1.
int Socket(uint32_t dut) { return static_cast<int>(BadBlockMgr::SocketNumChange(dut + 1)); }

// Posts one formatted message and fails just this DUT, as bit dut of the mask: DUT 2 gives 0x04. A
// message longer than the buffer is cut.
void Report(BadBlockMgr& s, uint32_t dut, const char* format, int a, int b) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, b);
  s.m_prog_api_p->EvtLogPost(line);
  s.m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
}

}  // namespace

void BCH_4bits_m13(const uint8_t* data, uint8_t* out, uint32_t data_bytes, uint32_t out_bytes) {
  BCHEncoder::Remainder rem(kBch4);
  rem.Feed(data, data_bytes);
  rem.Pack(out, out_bytes, BCHEncoder::PACK_MSB_FIRST);
}

BBMgr_MBBS_MPF_BCH4::BBMgr_MBBS_MPF_BCH4(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MBBS_MPF_BCH4::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_MBBS_MPF_BCH4>(params);
}

BBMgr_MBBS_MPF_BCH4::~BBMgr_MBBS_MPF_BCH4() { dbgprintf("BBMgr_MBBS_MPF_BCH4: dtor\n"); }

// The order matters: the partitions are read before an index into them is used, Deselect runs
// before the table blocks are selected again, and the arrays exist before GoodBlocksRead fills one
// of them.
bool BBMgr_MBBS_MPF_BCH4::Initialize() {
  BadBlockMgr::Initialize();
  if (m_mainarea_sz_bytes != kMainBytes)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "This BBM only support large page device.");
  // The table takes two bits per block, four blocks to a byte, and must fit the main area of one
  // page: 2048 bytes hold 8192 blocks.
  if (m_dev_blocks > kMaxBlocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBTable format is wrong.");
  // The version byte lies at spare byte 60.
  if (m_spare_sz_bytes < kSpareBytes) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kImxGeometryMessage);
  PartitionsRead();

  m_bbs_last = 0;
  m_prog_api_p->SFValueGet("ALG_MBBS: BBS 0 partition", &m_bbs_last);
  // Checked before the index reaches the partition arrays below.
  if (m_bbs_last >= kQmpPartitions) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBS Partition index error.");
  dbgprintf("BBS %d End block 0x%X\n", 0, static_cast<unsigned>(m_part.m_part_end[m_bbs_last]));
  m_prog_api_p->SectorSelectCommit();
  m_group_size = 3;
  // The boot partitions are checked group by group, so the length must divide evenly: 12 blocks in
  // groups of 3 make four groups, 13 blocks are refused.
  m_prog_api_p->SFValueGet("MBBS BCH4: Blocks Group for U-Boot", &m_group_size);
  // A group of no blocks divides nothing.
  if (m_group_size == 0 || m_part.m_part_length[m_bbs_last] % m_group_size != 0)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "U-Boot Size must be multiple of Blocks Group.");
  m_bbt_init_version = 0;
  // The reset applies just when the setting is present and not 0. CreateBBT then writes this
  // version in place of the counted one.
  m_bbt_reset_version = m_prog_api_p->SFValueGet("MBBS BCH4: BB-Table Init Version", &m_bbt_init_version) &&
                        m_bbt_init_version != 0;
  dbgprintf("MBBS BCH4: Blocks Group for U-Boot %d\n", static_cast<int>(m_group_size));
  dbgprintf("MBBS BCH4: BB-Table Init Version %d\n", static_cast<int>(m_bbt_init_version));
  dbgprintf("MBBS BCH4: Reset BB-Table Version %d\n", static_cast<int>(m_bbt_reset_version));

  // Must come before the table blocks are selected below, because it clears everything behind the
  // last partition's data, which can include them.
  Deselect();

  m_bbt_location = m_dev_blocks - 1;
  m_bbt_reserved = 4;
  m_prog_api_p->SFValueGet("BB-Table location", &m_bbt_location);
  m_prog_api_p->SFValueGet("BB-Table reserved block number", &m_bbt_reserved);
  dbgprintf("BB-Table location %d\n", static_cast<int>(m_bbt_location));
  dbgprintf("BB-Table reserved block number %d\n", static_cast<int>(m_bbt_reserved));
  // The area runs down from the location and needs room for the pair. With 4 reserved blocks the
  // lowest location is 3, which uses blocks 3, 2, 1 and 0; location 2 would run below block 0.
  if (m_bbt_location >= m_dev_blocks || m_bbt_reserved < 2 || m_bbt_location < m_bbt_reserved - 1)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BB-Table location or reserved block number error.");

  // The last two logical blocks carry the tables, so they are selected whatever the user chose.
  // One that is still selected after Deselect may hold user data, hence the warning.
  for (uint32_t block : {m_dev_blocks - 1, m_dev_blocks - 2}) {
    if (m_prog_api_p->SectorSelectGet(1, block)) {
      char line[96];
      std::snprintf(line, sizeof line, "Warning: BBT reserved block %d may be replaced with BBT information!\n",
                    static_cast<int>(block));
      m_prog_api_p->EvtLogPost(line);
    }
    m_prog_api_p->SectorSelectSet(1, block, 1);
  }
  m_prog_api_p->SectorSelectCommit();

  // The pages, then one page of read-back words.
  m_pages.Allocate(m_prog_api_p, uint64_t{m_page_sz_bytes} * 2 * kDuts + 2 * uint64_t{m_page_words}, 0xFF, kNoMemory,
                   __LINE__, THIS_MODULE);
  // One allocation serves all arrays and is carved up once, so the pointers stay valid if
  // Initialize runs again. Each block takes (4 + 1 + 1) * 4 + 1 = 25 bytes.
  if (!m_arrays.Get()) {
    const uint64_t blocks = m_dev_blocks;
    // The maps, the flags, the no-data marks, the must-be-good array.
    m_arrays.Allocate(m_prog_api_p, blocks * (sizeof(uint32_t) + 2) * kDuts + blocks, 0, kNoMemory, __LINE__,
                      THIS_MODULE);
    uint8_t* at = m_arrays.Get();
    // The maps come first because their 32-bit entries need alignment, which the byte arrays
    // behind them do not.
    for (uint32_t*& map : m_block_map) {
      map = reinterpret_cast<uint32_t*>(at);
      std::fill(map, map + blocks, kQmpNone);
      at += blocks * sizeof(uint32_t);
    }
    for (uint8_t*& flags : m_bad_flags) {
      flags = at;
      at += blocks;
    }
    for (uint8_t*& marks : m_no_data) {
      marks = at;
      at += blocks;
    }
    m_must_be_good = at;
  }
  GoodBlocksRead();
  return true;
}

// A partition counts only if its start, length and size are all set; otherwise all four fields
// become kQmpNone, the mark of an unused one. Length is the data, size the room including spare
// blocks, so length may not exceed size.
void BBMgr_MBBS_MPF_BCH4::PartitionsRead() {
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    char name[64];
    uint32_t start = 0, length = 0, size = 0;
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Start", static_cast<int>(n));
    bool found = m_prog_api_p->SFValueGet(name, &start);
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Length", static_cast<int>(n));
    found = found && m_prog_api_p->SFValueGet(name, &length);
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Size", static_cast<int>(n));
    found = found && m_prog_api_p->SFValueGet(name, &size);
    if (!found) {
      m_part.m_part_start[n] = m_part.m_part_end[n] = m_part.m_part_length[n] = m_part.m_part_size[n] = kQmpNone;
      continue;
    }
    if (length > size) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition size too small for data.");
    // Each partition must start at or behind the end of the one before it: after start 0 and size
    // 10, the next may start at 10 but not at 9.
    if (n >= 1 && start < m_part.m_part_start[n - 1] + m_part.m_part_size[n - 1])
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition overlap.");
    m_part.m_part_start[n] = start;
    m_part.m_part_length[n] = length;
    m_part.m_part_size[n] = size;
    // The end is inclusive: start 10 and size 5 end at block 14.
    m_part.m_part_end[n] = start + size - 1;
    dbgprintf("Partition %d Start 0x%X Length 0x%X Size 0x%X\n", static_cast<int>(n), static_cast<unsigned>(start),
              static_cast<unsigned>(length), static_cast<unsigned>(size));
  }
}

// Clears the selection of blocks that hold no partition data. With partition 0 at 0 (length 8,
// size 10) and partition 1 at 10 (length 5) as the last used one, it clears 15 to the device's
// end, then 8 and 9.
void BBMgr_MBBS_MPF_BCH4::Deselect() {
  const int64_t dev = m_dev_blocks;
  // The first block behind the data. The sum is formed in 64 bits so that it cannot wrap.
  const auto data_end = [this](uint32_t n) { return int64_t{m_part.m_part_start[n]} + m_part.m_part_length[n]; };
  // From hi down to lo, inside the device, then a commit.
  const auto deselect = [this, dev](int64_t lo, int64_t hi) {
    // Both bounds are clamped to the device, and a range with lo above hi clears nothing. Signed
    // numbers let the loop go below block 0 and end.
    for (int64_t b = std::min(hi, dev - 1); b >= std::max<int64_t>(lo, 0); --b)
      m_prog_api_p->SectorSelectSet(1, static_cast<uint32_t>(b), 0);
    m_prog_api_p->SectorSelectCommit();
  };
  for (uint32_t n = kQmpPartitions; n-- > 0;) {
    const int64_t start = m_part.m_part_start[n];
    if (!IsPartitionUsed(n)) {
      if (n >= 1 && IsPartitionUsed(n - 1)) deselect(data_end(n - 1), dev - 1);
      continue;
    }
    if (n == kQmpPartitions - 1) deselect(data_end(n), dev - 1);
    deselect(n == 0 ? 0 : data_end(n - 1), start - 1);
  }
}

// Fills m_must_be_good from settings numbered from 0 without gaps.
void BBMgr_MBBS_MPF_BCH4::GoodBlocksRead() {
  std::memset(m_must_be_good, 0, m_dev_blocks);
  m_prog_api_p->EvtLogPost("Good block information start");
  for (uint32_t n = 0; n < m_dev_blocks; ++n) {
    char name[64];
    uint32_t block = 0;
    std::snprintf(name, sizeof name, "Good Block %d number", static_cast<int>(n));
    // The first absent number ends the list: with 0, 1 and 3 set, number 3 is not read.
    if (!m_prog_api_p->SFValueGet(name, &block)) break;
    // A block outside the device is skipped, but the numbers after it are still read.
    if (block >= m_dev_blocks) continue;
    m_must_be_good[block] = 1;
    char line[64];
    if (n < 20) {
      std::snprintf(line, sizeof line, "%d. block %d must be good", static_cast<int>(n), static_cast<int>(block));
      m_prog_api_p->EvtLogPost(line);
    } else if (n == 20) {
      m_prog_api_p->EvtLogPost("Only 20 items listed");
    }
  }
  m_prog_api_p->EvtLogPost("Good block information end");
}

// Hands out the maps built by MapBlocks. A block without a physical counterpart yields its own
// number, so the result alone does not show that it is unmapped; m_no_data does.
void BBMgr_MBBS_MPF_BCH4::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_dev_blocks || !m_arrays.Get()) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_block_map[d][logical];
}

// Runs after the scan. The flags must be complete before MapBlocks and CreateBBT, as both rely on
// them. True tells the caller to stop, and then neither maps nor tables are renewed.
bool BBMgr_MBBS_MPF_BCH4::BadBlocksReadNotify() {
  if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
  uint8_t failing = 0;
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memset(m_bad_flags[d], 0, m_dev_blocks);
    bool reported = false;
    // Every listed block is flagged, so that a chip the host keeps gets no data in one.
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      const uint32_t block = m_bad_blk_list[d][i].block;
      if (block >= m_dev_blocks) continue;
      m_bad_flags[d][block] = 1;
      // One message per DUT is enough, but the loop goes on so that the remaining bad blocks are
      // flagged too.
      if (reported || !m_must_be_good[block]) continue;
      char line[64];
      std::snprintf(line, sizeof line, "Dut %d found bad block at %d", static_cast<int>(d), static_cast<int>(block));
      m_prog_api_p->EvtLogPost(line);
      failing |= static_cast<uint8_t>(1u << d);
      reported = true;
    }
  }
  if (failing && !m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, failing, 0, 0xFF)) return true;
  MapBlocks();
  CreateBBT();
  return false;
}

// The table blocks are mapped after the partitions, so their entries for the last two logical
// blocks win over those a partition may have set. Entries still empty at the end are handled last,
// once nothing more will fill them.
void BBMgr_MBBS_MPF_BCH4::MapBlocks() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::fill(m_block_map[d], m_block_map[d] + m_dev_blocks, kQmpNone);
    MapBlocks_Branch1(d, 0, m_bbs_last);
    MapBlocks_Branch2(d, m_bbs_last + 1);
    MapBlocks_BBT(d, m_bbt_reserved);
    std::memset(m_no_data[d], 0, m_dev_blocks);
    MpfNoBlockToOwnNumber(m_block_map[d], m_no_data[d], m_dev_blocks);
  }
}

// Good blocks map to themselves and bad ones stay unmapped. With groups of 3 from block 0, bad
// blocks 0 and 1 pass because 2 is good, while bad 3, 4 and 5 fail the DUT.
void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch1(uint32_t dut, uint32_t first, uint32_t last) {
  uint32_t* map = m_block_map[dut];
  const uint8_t* bad = m_bad_flags[dut];
  for (uint32_t n = first; n <= last && n < kQmpPartitions; ++n) {
    // An unused partition inside the boot range counts as a shortage as well. The first shortage
    // is reported and ends the walk for this DUT.
    bool short_of_blocks = !IsPartitionUsed(n);
    const int64_t end = std::min<int64_t>(m_part.m_part_end[n], int64_t{m_dev_blocks} - 1);
    for (int64_t group = m_part.m_part_start[n]; !short_of_blocks && group <= end; group += m_group_size) {
      bool good = false;
      // The last group is cut off at the partition's end.
      for (int64_t b = group; b < group + m_group_size && b <= end; ++b)
        if (!bad[b]) {
          map[b] = static_cast<uint32_t>(b);
          good = true;
        }
      short_of_blocks = !good;
    }
    if (short_of_blocks) {
      Report(*this, dut, kShortage, static_cast<int>(n), Socket(dut));
      return;
    }
  }
}

// Handles the partitions behind the boot range and passes over unused ones. It works from the
// DUT's sorted-out bad block list instead of the flags.
void BBMgr_MBBS_MPF_BCH4::MapBlocks_Branch2(uint32_t dut, uint32_t first) {
  uint32_t* listed = nullptr;
  const uint32_t listed_count = GetBadBlockTable(dut, &listed);
  const std::span<const uint32_t> bad(listed, listed_count);
  for (uint32_t n = first; n < kQmpPartitions; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const uint32_t start = m_part.m_part_start[n];
    const uint32_t end = m_part.m_part_end[n];
    const uint32_t count =
        static_cast<uint32_t>(std::count_if(bad.begin(), bad.end(), [&](uint32_t b) { return start <= b && b <= end; }));
    m_part.m_part_bad_cnt[dut][n] = count;
    // The spare blocks are size minus length: size 10 and length 8 leave 2 to stand in for bad
    // ones.
    QmpShortageCheck(*this, dut, n, count, m_part.m_part_size[n] - m_part.m_part_length[n], kShortage);
    // Both bounds are checked ahead of the walk, since the map has just m_dev_blocks entries.
    if (end >= m_dev_blocks) ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: endPart<m_dev_blocks");
    if (static_cast<int32_t>(start) < 0) ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: logBlock>=0");
    QmpWalk({m_block_map[dut], m_dev_blocks}, {start, start, end, m_part.m_part_length[n]}, bad);
  }
}

// Takes the first two good blocks from m_bbt_location downwards. With 1024 blocks, location 1023
// and block 1022 bad, logical 1023 goes to 1023 and logical 1022 to 1021.
void BBMgr_MBBS_MPF_BCH4::MapBlocks_BBT(uint32_t dut, uint32_t reserved) {
  uint32_t placed = 0;
  for (uint32_t i = 0; i < reserved && i <= m_bbt_location && placed < 2; ++i) {
    const uint32_t block = m_bbt_location - i;
    if (m_bad_flags[dut][block]) continue;
    m_block_map[dut][m_dev_blocks - 1 - placed++] = block;
  }
  // A single good block is accepted; the DUT fails only when there is none.
  if (placed == 0) {
    char line[64];
    std::snprintf(line, sizeof line, "Not enough blocks to store BBTable on SKT %d \n", Socket(dut));
    m_prog_api_p->EvtLogPost(line);
    m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
  }
}

// A DUT whose bit is set in m_BBTExist keeps the marks read back and gets the next version, for
// example 5 becomes 6 and 255 wraps to 0. Otherwise the page is built anew from the flags.
void BBMgr_MBBS_MPF_BCH4::CreateBBT() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* page = LogicPage(d);
    ++page[kVersionAt];
    dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d BB-Table version %d\n", static_cast<int>(d), page[kVersionAt]);
    if (!((m_BBTExist >> d) & 1u)) {
      // A fresh table: its version byte is erased with the rest.
      std::memset(page, 0xFF, m_page_sz_bytes);
      // A bad block gets its two bits cleared: block 5 is byte 1, bits 2 and 3, so the mask 0xF3
      // turns 0xFF into 0xF3.
      for (uint32_t b = 0; b < m_dev_blocks; ++b)
        if (m_bad_flags[d][b]) page[b >> 2] &= m_saBBMark[b & 3];
      dbgprintf("BBMgr_MBBS_MPF_BCH4::CreateBB dut %d Update BB-Table\n", static_cast<int>(d));
    }
    // Comes last so that it overrides both the counted version and the erased byte.
    if (m_bbt_reset_version) page[kVersionAt] = static_cast<uint8_t>(m_bbt_init_version);
  }
}

// Sector 1 moves from 512 to 520 and its code from 2056 to 1032. The remaining spare bytes start
// at 2080 in both layouts, so signature and version keep their offsets. The buffers must not
// overlap.
void BBMgr_MBBS_MPF_BCH4::ConvertLogicPageToPhysicalPage(const uint8_t* logic, uint8_t* phys) {
  if (!logic || !phys) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "ConvertLogicPageToPhysicalPage() Parameter error");
  for (uint32_t s = 0; s < kSectors; ++s) {
    std::memcpy(phys + 520 * s, logic + 512 * s, 512);
    std::memcpy(phys + 520 * s + 512, logic + kMainBytes + kCodeBytes * s, kCodeBytes);
  }
  std::memcpy(phys + 520 * kSectors, logic + kMainBytes + kSpareKept, m_page_sz_bytes - kMainBytes - kSpareKept);
}

// The exact inverse, used on pages read back, so that the table and its signature can be found at
// their logical offsets.
void BBMgr_MBBS_MPF_BCH4::ConvertPhysicalPageToLogicPage(const uint8_t* phys, uint8_t* logic) {
  if (!logic || !phys) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "ConvertPhysicalPageToLogicPage() Parameter error");
  for (uint32_t s = 0; s < kSectors; ++s) {
    std::memcpy(logic + 512 * s, phys + 520 * s, 512);
    std::memcpy(logic + kMainBytes + kCodeBytes * s, phys + 520 * s + 512, kCodeBytes);
  }
  std::memcpy(logic + kMainBytes + kSpareKept, phys + 520 * kSectors, m_page_sz_bytes - kMainBytes - kSpareKept);
}

void BBMgr_MBBS_MPF_BCH4::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block >= m_dev_blocks) return;
  // With 1024 blocks these are logical 1022 and 1023. The addition avoids a subtraction that could
  // go below 0.
  const bool table = block + 2 >= m_dev_blocks;
  if (table && page != 0) {
    data[0] = nullptr;
    return;
  }
  for (uint32_t d = 0; d < kDuts; ++d) {
    // The DUTs now need separate pointers, so gang mode is given up, and the null pointer leaves
    // this one without data.
    if (m_no_data[d][block]) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
      continue;
    }
    if (!table) continue;
    uint8_t* logic = LogicPage(d);
    // Both table blocks share one logical page per DUT, so the signature is written anew on each
    // request.
    std::memcpy(logic + kSignatureAt, m_sTableMagic[block == m_dev_blocks - 1 ? 0 : 1], 4);
    for (uint32_t s = 0; s < kSectors; ++s)
      BCH_4bits_m13(logic + 512 * s, logic + kMainBytes + kCodeBytes * s, 512, kCodeBytes);
    // The codes must be in place by now, because this step copies them beside their sectors. The
    // byte swap follows, so the codes are computed over unswapped data.
    ConvertLogicPageToPhysicalPage(logic, PhysPage(d));
    BBMgr_SwapEndian(PhysPage(d), 0, nullptr, 0);
    mode = DATA_MODE_SET;
    // Points into m_pages, which this object owns; the next table request for the DUT overwrites
    // it.
    data[d] = PhysPage(d);
  }
}

// Starts the search for tables. The upper four bits are preset and a DUT whose socket state is not
// 1 counts as done, so 0xFF means that no DUT is left to search. With only DUT 3 out of use the
// start value is 0xF8.
int BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark() {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark\n");
  m_BBTExist = 0xF0;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (m_prog_api_p->SocketStateGet(static_cast<uint8_t>(SocketNumChange(d + 1))) != 1)
      m_BBTExist |= static_cast<uint8_t>(1u << d);
  // Erases the logical and physical pages, so no table of an earlier chip is left in them.
  if (m_pages.Get()) std::memset(m_pages.Get(), 0xFF, std::size_t{m_page_sz_bytes} * 2 * kDuts);
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_InitialHandleBBMark m_BBTExist 0x%X\n", m_BBTExist);
  return 1;
}

// Index 0 is the table location and higher ones go down from it: location 1023 and index 2 give
// block 1021. An index that would pass block 0 is refused with 0.
int BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage(int index, int& block, int& page) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableQueryPage pageindex %d\n", index);
  if (index < 0 || static_cast<uint32_t>(index) > m_bbt_location) return 0;
  block = static_cast<int>(m_bbt_location - static_cast<uint32_t>(index));
  page = 0;
  return 1;
}

// Searches one candidate page per DUT and returns 1 while a DUT still lacks a table, 0 once all
// are done.
int BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult(int index, uint16_t** pages) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult pageindex %d\n", index);
  for (uint32_t d = 0; d < kDuts && m_pages.Get(); ++d) {
    // A DUT that already has its table is passed over, so the first one found is kept.
    if ((m_BBTExist >> d) & 1u || !pages || !pages[d]) continue;
    // The words in the target's order, then the bus's bytes as the chip holds them.
    uint8_t* words = m_pages.Get() + std::size_t{m_page_sz_bytes} * 2 * kDuts;
    for (uint32_t w = 0; w < m_page_words; ++w) {
      // The high byte goes first: 0x1234 becomes 0x12, 0x34.
      words[2 * w] = static_cast<uint8_t>(pages[d][w] >> 8);
      words[2 * w + 1] = static_cast<uint8_t>(pages[d][w]);
    }
    BBTable_Flexmemcpy(PhysPage(d), words, 0, 0);
    ConvertPhysicalPageToLogicPage(PhysPage(d), LogicPage(d));
    BBMgr_SwapEndian(LogicPage(d), 0, nullptr, 0);
    const uint8_t* sig = LogicPage(d) + kSignatureAt;
    // Either signature will do, as the page may come from either block of the pair. A rejected
    // page stays in the buffer, but with its bit clear CreateBBT erases it.
    if (std::memcmp(sig, m_sTableMagic[0], 4) != 0 && std::memcmp(sig, m_sTableMagic[1], 4) != 0) continue;
    dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_TableAnalyzeResult dut %d BB-Table found\n", static_cast<int>(d));
    m_BBTExist |= static_cast<uint8_t>(1u << d);
  }
  return m_BBTExist != 0xFF;
}

// Answers only when no DUT is left to search; otherwise it returns 0 and leaves the caller's table
// alone.
int BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo(uint8_t* table) {
  dbgprintf("BBMgr_MBBS_MPF_BCH4::BB_GetBadBlockInfo m_BBTExist 0x%X\n", m_BBTExist);
  if (m_BBTExist != 0xFF || !table || !m_pages.Get()) return 0;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_prog_api_p->SocketStateGet(static_cast<uint8_t>(SocketNumChange(d + 1))) != 1) continue;
    const uint8_t* page = LogicPage(d);
    // Only the bit pair 00 means bad. The DUT's bit is ORed in, so marks of the other DUTs in the
    // same byte stay: block 5 bad on DUTs 0 and 2 gives 0x05.
    for (uint32_t b = 0; b < m_dev_blocks; ++b)
      if (((page[b >> 2] >> (2 * (b & 3))) & 3u) == 0) table[b] |= static_cast<uint8_t>(1u << d);
  }
  return 1;
}

BB_SCHEME_MODULE(249, "Multi bad block scheme multi partition style", BBMgr_MBBS_MPF_BCH4::Construct)
