/*
 * Turns partition settings into per-DUT tables that give each logical block its physical block,
 * stepping over listed bad blocks. Settings are read into a QmpPartitions record and then
 * validated, and the later steps do their unsigned arithmetic on the strength of that validation.
 * Blocks that hold no data are withdrawn from the host's selection. The mapping then rebuilds the
 * bad counts and fills the maps, from which translation and page data are answered. One sentinel,
 * kQmpNone, marks both an unused partition and a logical block without a physical one.
 */
#include "QmpPartitions.h"

#include <algorithm>
#include <cstdio>

#include "ErrorCodes.h"
#include "LM_Phapi.h"

namespace {

// The order must match QmpSetting, whose value indexes the name table built from it.
constexpr const char* kKinds[] = {"Start", "End", "Length"};

// The 48 fixed setting names, "QMP Partition 1 Start" to "QMP Partition 16 Length".
struct FixedNames {
  // 24 characters hold the longest name exactly: "QMP Partition 16 Length" has 23 plus the
  // terminator, which comes from the zero initialisation. A longer prefix or kind needs a wider
  // array.
  char text[3][kQmpPartitions][24] = {};

  constexpr FixedNames() {
    constexpr const char kPrefix[] = "QMP Partition ";
    for (unsigned kind = 0; kind < 3; ++kind)
      for (unsigned n = 0; n < kQmpPartitions; ++n) {
        char* out = text[kind][n];
        unsigned i = 0;
        for (const char* c = kPrefix; *c; ++c) out[i++] = *c;
        const unsigned number = n + 1;
        if (number >= 10) out[i++] = static_cast<char>('0' + number / 10);
        out[i++] = static_cast<char>('0' + number % 10);
        out[i++] = ' ';
        for (const char* c = kKinds[kind]; *c; ++c) out[i++] = *c;
      }
  }
};
constexpr FixedNames kFixed{};

// Testing one format is enough because the three are given together or not at all.
bool Fixed(const QmpSettingNames& names) { return !names.start; }

// The line is a parameter so that the raise carries the place of the failed check, not of this
// helper. A name fills at most 95 characters, so with the 27 of the prefix the message fits its
// buffer.
void Refuse(BadBlockMgr& scheme, const QmpSettingNames& names, QmpSetting which, uint32_t n, uint16_t line,
            const char* file) {
  char name[96];
  char message[128];
  std::snprintf(message, sizeof message, "Invalid partition setting: %s", QmpSettingName(names, which, n, name));
  scheme.m_prog_api_p->ExceptionThrow(ERR_RUNTIME, line, file, message);
}

// Withdraws count blocks from top downward, leaving out those outside the device.
void Withdraw(BadBlockMgr& scheme, int64_t top, int64_t count) {
  // Signed 64-bit bounds let the loop count down past block 0, and make a zero or negative count
  // empty: top 9 with count 3 takes 9, 8, 7, while count 0 gives low 10 above high 9. A top of -1,
  // from a partition starting at block 0, withdraws nothing.
  const int64_t high = std::min<int64_t>(top, int64_t{scheme.m_dev_blocks} - 1);
  const int64_t low = std::max<int64_t>(top - count + 1, 0);
  for (int64_t b = high; b >= low; --b) scheme.m_prog_api_p->SectorSelectSet(1, static_cast<uint32_t>(b), 0);
}

}  // namespace

bool QmpPartitions::DataShort() const {
  // The table only reads through its pointers here.
  return QmpTableShort(QmpTableOf(const_cast<QmpPartitions&>(*this)));
}

// The table points into parts, so it must not outlive the record, and bad counts written through
// it land there.
QmpPartitionTable QmpTableOf(QmpPartitions& parts) {
  QmpPartitionTable table;
  table.count = kQmpPartitions;
  table.start = parts.m_part_start;
  table.end = parts.m_part_end;
  table.length = parts.m_part_length;
  table.size = parts.m_part_size;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) table.bad_cnt[d] = parts.m_part_bad_cnt[d];
  return table;
}

bool QmpTableShort(const QmpPartitionTable& table) {
  for (uint32_t n = 0; n < table.count; ++n) {
    // Start above End holds no block, and its Size has wrapped or is 0, so it is left out of the
    // comparison.
    if (table.start[n] == kQmpNone || table.start[n] > table.end[n]) continue;
    // Size 100 with Length 90 leaves a reserve of 10: ten bad blocks still fit and the eleventh
    // makes the DUT short. The subtraction needs Length not above Size, which both validators
    // enforce.
    for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d)
      if (table.bad_cnt[d][n] > table.size[n] - table.length[n]) return true;
  }
  return false;
}

// A fixed name is returned from static storage with buf untouched; a formatted one lives only as
// long as the caller's buf.
const char* QmpSettingName(const QmpSettingNames& names, QmpSetting which, uint32_t n, char (&buf)[96]) {
  const auto kind = static_cast<unsigned>(which);
  if (Fixed(names)) return kFixed.text[kind][n];
  const char* format = which == QmpSetting::kStart ? names.start : which == QmpSetting::kEnd ? names.end : names.length;
  std::snprintf(buf, sizeof buf, format, static_cast<int>(n + 1));
  return buf;
}

void QmpReadPartitions(BadBlockMgr& scheme, QmpPartitions& parts, const QmpSettingNames& names, const char* file) {
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    // Formatted names exist only in a temporary buffer, so there is no lasting text for these
    // tables to point at.
    parts.m_part_start_name[n] = Fixed(names) ? kFixed.text[0][n] : nullptr;
    parts.m_part_end_name[n] = Fixed(names) ? kFixed.text[1][n] : nullptr;
    parts.m_part_length_name[n] = Fixed(names) ? kFixed.text[2][n] : nullptr;
  }
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    char name[96];
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t length = 0;
    scheme.SFValueGetPrivate(QmpSettingName(names, QmpSetting::kStart, n, name), &start, __LINE__, file);
    scheme.SFValueGetPrivate(QmpSettingName(names, QmpSetting::kEnd, n, name), &end, __LINE__, file);
    scheme.SFValueGetPrivate(QmpSettingName(names, QmpSetting::kLength, n, name), &length, __LINE__, file);
    parts.m_part_start[n] = start;
    parts.m_part_end[n] = end;
    parts.m_part_length[n] = length;
    // Computed modulo 2^32 before any validation: 100 to 199 gives 100, but End below Start can
    // give a huge number. Use it only for used partitions that passed a validator.
    parts.m_part_size[n] = end - start + 1;
    // An End equal to the block count passes here; the mapping's assertion stops it.
    if (end > scheme.m_dev_blocks && end != kQmpNone)
      scheme.m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, file, "Partition End Address exceeds device size.");
  }
}

void QmpValidatePartitions(BadBlockMgr& scheme, const QmpPartitions& parts, const QmpSettingNames& names,
                           const char* file) {
  bool any = false;
  for (uint32_t n = 0; n < kQmpPartitions; ++n) any = any || parts.IsPartitionUsed(n);
  if (!any) Refuse(scheme, names, QmpSetting::kStart, 0, __LINE__, file);
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    if (!parts.IsPartitionUsed(n)) continue;
    // Widened to 64 bits so that Start + Length and End - Start + 1 cannot wrap and slip through
    // the comparisons.
    const int64_t start = parts.m_part_start[n];
    const int64_t length = parts.m_part_length[n];
    // Used partitions must fill the indexes from 0 without holes, because QmpWithdraw measures
    // each gap from the data end of index n - 1.
    if (n > 0 && !parts.IsPartitionUsed(n - 1)) Refuse(scheme, names, QmpSetting::kStart, n, __LINE__, file);
    if (length > int64_t{parts.m_part_end[n]} - start + 1)
      Refuse(scheme, names, QmpSetting::kLength, n, __LINE__, file);
    // End is inclusive, so after a partition ending at 99 the next may start at 100 but not at 99.
    if (n > 0 && int64_t{parts.m_part_end[n - 1]} >= start)
      Refuse(scheme, names, QmpSetting::kStart, n, __LINE__, file);
    if (start + length > int64_t{scheme.m_dev_blocks}) Refuse(scheme, names, QmpSetting::kLength, n, __LINE__, file);
  }
}

void QmpValidateAnyOrder(BadBlockMgr& scheme, const QmpPartitions& parts, const QmpSettingNames& names,
                         const char* file) {
  // The mapping asserts that Start is not negative as a signed 32-bit number; this limit refuses
  // such values at the settings stage.
  constexpr int64_t kSignBit = 0x80000000;
  const int64_t dev = scheme.m_dev_blocks;
  // Start .. End of a used partition; empty when End is below Start.
  const auto meets = [&](uint32_t a, uint32_t b) {
    // The overlap runs from the larger Start to the smaller End: 0 to 99 and 99 to 150 meet on
    // block 99.
    const int64_t low = std::max(parts.m_part_start[a], parts.m_part_start[b]);
    const int64_t high = std::min(parts.m_part_end[a], parts.m_part_end[b]);
    return parts.m_part_start[a] <= parts.m_part_end[a] && parts.m_part_start[b] <= parts.m_part_end[b] && low <= high;
  };
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    if (!parts.IsPartitionUsed(n)) continue;
    const int64_t start = parts.m_part_start[n];
    const int64_t length = parts.m_part_length[n];
    if (start >= kSignBit || start > dev)
      scheme.m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, file, "Partition Start Address is invalid value.");
    if (start + length >= kSignBit || start + length > dev)
      scheme.m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, file, "Partition Length is invalid value.");
    if (length > int64_t{parts.m_part_end[n]} - start + 1)
      Refuse(scheme, names, QmpSetting::kLength, n, __LINE__, file);
    // Looking only at earlier partitions checks each pair once and puts the blame on the
    // higher-numbered one.
    for (uint32_t m = 0; m < n; ++m)
      if (parts.IsPartitionUsed(m) && meets(m, n)) Refuse(scheme, names, QmpSetting::kStart, n, __LINE__, file);
  }
}

void QmpSelectDataRanges(BadBlockMgr& scheme, const QmpPartitions& parts) {
  // Everything must be withdrawn before the data is selected, or this pass would undo the
  // selection. The recorded gaps are not touched here.
  for (uint32_t b = 0; b < scheme.m_dev_blocks; ++b) scheme.m_prog_api_p->SectorSelectSet(1, b, 0);
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    if (!parts.IsPartitionUsed(n)) continue;
    const uint32_t start = parts.m_part_start[n];
    for (uint32_t i = 0; i < parts.m_part_length[n]; ++i) scheme.m_prog_api_p->SectorSelectSet(1, start + i, 1);
  }
}

// Example with 100 blocks, partition 1 at 10 to 49 with Length 30 and partition 2 from 50 with
// Length 20: index 2 withdraws 99 down to 70, index 1 withdraws 49 down to 40, and index 0
// withdraws 9 down to 0. The recorded gaps are 30, 10 and 10.
void QmpWithdraw(BadBlockMgr& scheme, QmpPartitions& parts, QmpCommit commit) {
  const int64_t dev = scheme.m_dev_blocks;
  const auto data_end = [&](uint32_t n) { return int64_t{parts.m_part_start[n]} + parts.m_part_length[n]; };
  for (uint32_t n = kQmpPartitions; n-- > 0;) {
    int64_t gap = 0;
    if (!parts.IsPartitionUsed(n)) {
      // The tail after the last used partition's data.
      if (n > 0 && parts.IsPartitionUsed(n - 1)) {
        gap = dev - data_end(n - 1);
        Withdraw(scheme, dev - 1, gap);
      }
    } else {
      // With all 16 partitions used there is no unused index to take the tail, so it goes here.
      // The gap recorded for this index covers only the blocks below its Start.
      if (n == kQmpPartitions - 1) Withdraw(scheme, dev - 1, dev - data_end(n));
      const int64_t start = parts.m_part_start[n];
      gap = n > 0 ? start - data_end(n - 1) : start;
      Withdraw(scheme, start - 1, gap);
    }
    parts.m_part_gap[n] = gap > 0 ? static_cast<uint32_t>(std::min<int64_t>(gap, dev)) : 0;
    if (commit == QmpCommit::kEachPartition) scheme.m_prog_api_p->SectorSelectCommit();
  }
}

void QmpAllocateMaps(BadBlockMgr& scheme, uint32_t* (&maps)[BadBlockMgr::kDuts], const char* file) {
  // The size is computed in 64 bits because MemAlloc takes 32: 0x40000000 blocks would need 2^32
  // bytes, which would be cut to 0. Such a size leaves the map null and ends in the raise below.
  const uint64_t bytes = uint64_t{scheme.m_dev_blocks} * sizeof(uint32_t);
  for (uint32_t*& map : maps) {
    // A map from an earlier call is kept with its contents, so repeated calls allocate nothing
    // twice.
    if (map) continue;
    if (bytes > 0 && bytes <= 0xFFFFFFFFu)
      map = static_cast<uint32_t*>(scheme.m_prog_api_p->MemAlloc(static_cast<uint32_t>(bytes)));
    if (!map) scheme.m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, file, "No Enough Memory!");
    // No block for anything until the first mapping.
    std::fill(map, map + scheme.m_dev_blocks, kQmpNone);
  }
}

void QmpFreeMaps(FlashProgAPI* api, uint32_t* (&maps)[BadBlockMgr::kDuts]) {
  for (uint32_t*& map : maps) {
    if (map) api->MemFree(map);
    // Nulling makes a second call harmless and lets QmpAllocateMaps allocate afresh.
    map = nullptr;
  }
}

// Example: start and first_logical 10, end 14, bad blocks 11 and 12, three data blocks. Logical
// 10, 11, 12 get 10, 13, 14, and the reserve entries 13 and 14 get 15 and 16, past end. With four
// data blocks, logical 13 would get nothing.
void QmpWalk(std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad) {
  if (range.start > range.end) return;
  std::size_t l = 0;
  while (l < bad.size() && bad[l] < range.start) ++l;
  const uint64_t blocks = uint64_t{range.end} - range.start + 1;
  uint64_t m = range.start;
  for (uint64_t i = 0; i < blocks; ++i, ++m) {
    // A run of listed blocks is stepped over; a repeated entry is passed by.
    for (; l < bad.size() && bad[l] <= m; ++l)
      if (bad[l] == m) ++m;
    const uint64_t k = uint64_t{range.first_logical} + i;
    if (k >= map.size()) return;
    // The entry is left as it was, so the caller must have filled the map with kQmpNone
    // beforehand.
    if (i < range.data_blocks && m > range.end) continue;
    map[k] = m < kQmpNone ? static_cast<uint32_t>(m) : kQmpNone;
  }
}

bool QmpShortageCheck(BadBlockMgr& scheme, uint32_t dut, uint32_t partition, uint32_t bad, uint32_t reserve,
                      const char* format) {
  // Bad blocks equal to the reserve are no shortage, since the data still fits exactly.
  if (bad <= reserve) return false;
  char line[96];
  std::snprintf(line, sizeof line, format, static_cast<int>(partition),
                static_cast<int>(BadBlockMgr::SocketNumChange(dut + 1)));
  scheme.m_prog_api_p->EvtLogPost(line);
  scheme.m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
  return true;
}

void QmpMapBlocks(BadBlockMgr& scheme, QmpPartitions& parts, uint32_t* const (&maps)[BadBlockMgr::kDuts],
                  const char* shortage_format, const char* file, const QmpNumbering* numbering) {
  QmpMapTable(scheme, QmpTableOf(parts), maps, shortage_format, file, numbering);
}

void QmpMapTable(BadBlockMgr& scheme, const QmpPartitionTable& table, uint32_t* const (&maps)[BadBlockMgr::kDuts],
                 const char* shortage_format, const char* file, const QmpNumbering* numbering, QmpWalkFn walk,
                 const void* context) {
  const uint32_t dev = scheme.m_dev_blocks;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) {
    if (!maps[d]) continue;
    // Called even when a numbering supplies the bad blocks, because it also clears the map that
    // the walk relies on.
    const std::span<const uint32_t> listed = QmpMapClear(scheme, d, maps[d]);
    const std::span<const uint32_t> bad = numbering ? numbering->BadBlocks(d) : listed;
    const std::span<uint32_t> map(maps[d], dev);
    std::fill(table.bad_cnt[d], table.bad_cnt[d] + table.count, 0u);
    for (uint32_t n = 0; n < table.count; ++n) {
      const uint32_t start = table.start[n];
      if (start == kQmpNone) continue;
      const uint32_t end = table.end[n];
      table.bad_cnt[d][n] = static_cast<uint32_t>(
          std::count_if(bad.begin(), bad.end(), [&](uint32_t b) { return start <= b && b <= end; }));
      // The result is dropped on purpose of the flow: mapping goes on, and data blocks that find
      // no place keep kQmpNone.
      QmpShortageCheck(scheme, d, n, table.bad_cnt[d][n], table.size[n] - table.length[n], shortage_format);
      if (end >= dev) ExcErrorMsg(ERR_ASSERT, __LINE__, file, "assert failed: endPart<m_dev_blocks");
      if (static_cast<int32_t>(start) < 0) ExcErrorMsg(ERR_ASSERT, __LINE__, file, "assert failed: logBlock>=0");
      // Logical numbering begins at the partition's own Start, so without bad blocks each block
      // maps to itself.
      const QmpWalkRange range{start, start, end, table.length[n]};
      if (walk)
        walk(map, range, bad, context);
      else
        QmpWalk(map, range, bad);
      if (!numbering) continue;
      // The walk left numbers of the other numbering, which are replaced here in place. Each entry
      // must be converted only once, which holds while partitions do not overlap. The 64-bit
      // counter cannot wrap at the largest End.
      for (uint64_t k = start; k <= end && k < dev; ++k)
        if (map[k] != kQmpNone) map[k] = numbering->Physical(map[k]);
    }
  }
}

void QmpTranslate(BadBlockMgr& scheme, uint32_t* const (&maps)[BadBlockMgr::kDuts], uint32_t logical, uint32_t phys[4],
                  const char* file) {
  if (logical >= scheme.m_dev_blocks) scheme.m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, file, nullptr);
  // A DUT without a map answers kQmpNone, the same as one without a block.
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) phys[d] = maps[d] ? maps[d][logical] : kQmpNone;
}

void QmpPageDataGet(BadBlockMgr& scheme, uint32_t* const (&maps)[BadBlockMgr::kDuts], uint32_t block, uint32_t page,
                    BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) {
  // The qualified call reaches the base version directly; a virtual call would land in the
  // scheme's override, which may lead back here.
  scheme.BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block >= scheme.m_dev_blocks) return;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d)
    if (maps[d] && maps[d][block] == kQmpNone) {
      // One DUT without a block is enough to leave gang mode, since the DUTs no longer all take
      // the same data. The others keep the pointers the base gave.
      mode = BadBlockMgr::DATA_MODE_SET;
      data[d] = nullptr;
    }
}

std::span<const uint32_t> QmpMapClear(BadBlockMgr& scheme, uint32_t dut, uint32_t* map) {
  std::fill(map, map + scheme.m_dev_blocks, kQmpNone);
  uint32_t* listed = nullptr;
  const uint32_t count = scheme.GetBadBlockTable(dut, &listed);
  // This is a view of the scheme's list, not a copy.
  return {listed, count};
}
