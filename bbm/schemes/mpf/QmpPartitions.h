// The QMP partition model, shared by every scheme that lays an image out in up to 16
// partitions: each partition is a fixed range of physical blocks (Start .. End) that
// holds Length image blocks (the logical blocks Start .. Start + Length - 1) and keeps
// the rest as reserve for its own bad blocks.
//
// A scheme holds a QmpPartitions record and its per-DUT maps and runs the pieces in
// this order: read the settings, validate them (or check them its own way), withdraw
// the blocks outside the data ranges from the host's selection, allocate the maps;
// after each power-up's scan, map the blocks; then translate through the maps and hand
// out page data with QmpPageDataGet. Raises name the scheme's module (file).
//
// Indexes: n = 0..15 is the partition of the settings numbered n + 1; d = 0..3 is the
// DUT, in socket 4 - d.
#pragma once

#include <cstdint>
#include <span>

#include "BadBlockMgr.h"

struct ImagePageInfo;

constexpr uint32_t kQmpPartitions = 16;
// The Start of an unused partition, and the map entry of a logical block that has no
// physical block on a DUT.
constexpr uint32_t kQmpNone = 0xFFFFFFFFu;

struct QmpPartitions {
  uint32_t m_part_start[kQmpPartitions] = {};   // first physical block; kQmpNone: unused
  uint32_t m_part_end[kQmpPartitions] = {};     // last physical block, inclusive
  uint32_t m_part_length[kQmpPartitions] = {};  // image blocks, from Start on
  uint32_t m_part_size[kQmpPartitions] = {};    // End - Start + 1, used or not
  // Listed bad blocks of DUT d within Start .. End of partition n, as of the last mapping.
  uint32_t m_part_bad_cnt[BadBlockMgr::kDuts][kQmpPartitions] = {};
  uint32_t m_part_gap[kQmpPartitions] = {};  // blocks withdrawn on account of partition n
  // The setting names, when the scheme's names are the fixed QMP ones; else null.
  const char* m_part_length_name[kQmpPartitions] = {};
  const char* m_part_start_name[kQmpPartitions] = {};
  const char* m_part_end_name[kQmpPartitions] = {};

  bool IsPartitionUsed(uint32_t n) const { return m_part_start[n] != kQmpNone; }
  // Some DUT had more bad blocks in a used partition than its reserve at the last
  // mapping, so some data block of it has no physical block there.
  bool DataShort() const;
};

// How a scheme names its partition settings: printf formats over the partition number
// 1-16. All null: the fixed QMP names ("QMP Partition 1 Start" ...), which the record's
// name tables then point at; formatted names leave the tables empty.
struct QmpSettingNames {
  const char* start = nullptr;
  const char* end = nullptr;
  const char* length = nullptr;
};
inline constexpr QmpSettingNames kQmpFixedNames{};

enum class QmpSetting : uint8_t { kStart, kEnd, kLength };

// The name of one partition's setting; formatted names are written into buf.
const char* QmpSettingName(const QmpSettingNames& names, QmpSetting which, uint32_t n, char (&buf)[96]);

// Reads Start, End and Length of every partition, in that order and all required
// (ERR_RUNTIME "Missing parameter: %s"), sets Size, and refuses an End above the device
// that is not kQmpNone (ERR_RUNTIME "Partition End Address exceeds device size."). An
// End equal to the device's block count passes.
void QmpReadPartitions(BadBlockMgr& scheme, QmpPartitions& parts, const QmpSettingNames& names, const char* file);

// Refuses, with ERR_RUNTIME "Invalid partition setting: %s" naming the setting at fault,
// settings the withdrawal and the mapping are not defined for: no used partition, a used
// partition after an unused one, a Length above End - Start + 1, a partition that does
// not lie wholly above the previous one, data running past the device. Computes without
// wrap-around.
void QmpValidatePartitions(BadBlockMgr& scheme, const QmpPartitions& parts, const QmpSettingNames& names,
                           const char* file);

// The check of the schemes that take partitions in any order and with unused ones
// between them. Per used partition, n ascending: a Start at or above 0x80000000 or above
// the device raises ERR_RUNTIME "Partition Start Address is invalid value."; a data end
// (Start + Length, without wrap-around) at or above 0x80000000 or past the device,
// "Partition Length is invalid value."; then, as QmpValidatePartitions names them, a
// Length above End - Start + 1 and a Start .. End that meets an earlier used
// partition's, since either would put two data blocks on one physical block. No used
// partition at all is accepted: nothing is programmed.
void QmpValidateAnyOrder(BadBlockMgr& scheme, const QmpPartitions& parts, const QmpSettingNames& names,
                         const char* file);

enum class QmpCommit : uint8_t {
  kEachPartition,  // SectorSelectCommit after each partition's step: 16 in all
  kNever,          // the host applies the staged withdrawal at its next operation
};

// Withdraws from programming, verifying and reading (SectorSelectSet kind 1, 0) every
// block outside the data ranges, partition 15 down to 0, each gap from its top block
// down, and records each partition's gap. Under validated settings that is: the blocks
// below partition 1, those between each partition's data and the next partition's
// Start, and those after the last used partition's data. Never withdraws a block outside
// the device, nor loops over a gap that would come out negative.
void QmpWithdraw(BadBlockMgr& scheme, QmpPartitions& parts, QmpCommit commit);

// Withdraws every block of the device (SectorSelectSet kind 1, 0, ascending), then
// selects each used partition's data again (kind 1, 1, ascending), partitions in
// ascending order. No commit: the host applies the selection at its next operation.
void QmpSelectDataRanges(BadBlockMgr& scheme, const QmpPartitions& parts);

// Allocates each null map: m_dev_blocks entries of host memory. A refusal raises
// ERR_RUNTIME "No Enough Memory!" (the maps allocated so far stay for the destructor).
void QmpAllocateMaps(BadBlockMgr& scheme, uint32_t* (&maps)[BadBlockMgr::kDuts], const char* file);
// Returns each non-null map to the host and nulls it.
void QmpFreeMaps(FlashProgAPI* api, uint32_t* (&maps)[BadBlockMgr::kDuts]);

// One partition's walk. Logical blocks first_logical, first_logical + 1, ... take the
// candidates start .. end in order, stepping over the candidates in the ascending list
// (entries below start are passed by first). The first data_blocks logical blocks never
// take a candidate past end: they stay kQmpNone, so that no two partitions' data meet
// on one block. The others (the reserve) keep their candidate, wherever it lies.
struct QmpWalkRange {
  uint32_t first_logical;
  uint32_t start;
  uint32_t end;
  uint32_t data_blocks;
};
// Entries outside the map are never written.
void QmpWalk(std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad);

// Posts the format (with the zero-based partition index and the socket 4 - d) and
// reports the DUT failing (SocketFailReport READ, 1 << d, 0, 1) when the bad blocks
// exceed the reserve; the host's answer is not used. True when short.
bool QmpShortageCheck(BadBlockMgr& scheme, uint32_t dut, uint32_t partition, uint32_t bad, uint32_t reserve,
                      const char* format);

// A numbering of the blocks other than the physical one, for a scheme whose partitions
// are given in it: the partitions, the bad-block counts and the walk are in its numbers,
// the maps hold physical blocks.
class QmpNumbering {
 public:
  // DUT d's bad blocks in this numbering, ascending.
  virtual std::span<const uint32_t> BadBlocks(uint32_t dut) const = 0;
  // The physical block of number t; kQmpNone when it has none on the device.
  virtual uint32_t Physical(uint32_t t) const = 0;

 protected:
  ~QmpNumbering() = default;
};

// The mapping of every DUT, active or not, from its listed bad blocks (or the
// numbering's): maps cleared to kQmpNone, bad counts rebuilt, then per used partition in
// ascending order the shortage check (shortage_format), the two assertions (ERR_ASSERT
// "assert failed: endPart<m_dev_blocks", "assert failed: logBlock>=0"), and the walk
// over Start .. End, whose candidates a numbering turns into physical blocks.
void QmpMapBlocks(BadBlockMgr& scheme, QmpPartitions& parts, uint32_t* const (&maps)[BadBlockMgr::kDuts],
                  const char* shortage_format, const char* file, const QmpNumbering* numbering = nullptr);

// The partitions of the model as arrays of count entries, for a scheme that keeps them
// in fields of its own (more than 16 of them, say). Used: Start not kQmpNone.
struct QmpPartitionTable {
  uint32_t count = 0;
  const uint32_t* start = nullptr;
  const uint32_t* end = nullptr;
  const uint32_t* length = nullptr;
  const uint32_t* size = nullptr;
  uint32_t* bad_cnt[BadBlockMgr::kDuts] = {};  // count entries per DUT, rebuilt by the mapping
};
QmpPartitionTable QmpTableOf(QmpPartitions& parts);
// Some DUT had more bad blocks in a used partition than its reserve at the last mapping.
bool QmpTableShort(const QmpPartitionTable& table);

// A partition's walk in place of QmpWalk, with the scheme's context.
using QmpWalkFn = void (*)(std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad,
                           const void* context);
// QmpMapBlocks over a table, with the scheme's walk (null: QmpWalk).
void QmpMapTable(BadBlockMgr& scheme, const QmpPartitionTable& table, uint32_t* const (&maps)[BadBlockMgr::kDuts],
                 const char* shortage_format, const char* file, const QmpNumbering* numbering = nullptr,
                 QmpWalkFn walk = nullptr, const void* context = nullptr);

// Each DUT's block from the maps; a logical block outside the device raises ERR_ADDRESS.
void QmpTranslate(BadBlockMgr& scheme, uint32_t* const (&maps)[BadBlockMgr::kDuts], uint32_t logical, uint32_t phys[4],
                  const char* file);

// The base window's page, in gang mode while every DUT has a block for the logical
// block; otherwise per DUT, with no data for the DUTs that have none.
void QmpPageDataGet(BadBlockMgr& scheme, uint32_t* const (&maps)[BadBlockMgr::kDuts], uint32_t block, uint32_t page,
                    BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info);

// Fills a DUT's map (m_dev_blocks entries) with kQmpNone and answers the DUT's listed
// bad blocks, ascending, for a walk over them.
std::span<const uint32_t> QmpMapClear(BadBlockMgr& scheme, uint32_t dut, uint32_t* map);
