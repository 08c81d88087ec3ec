#include "QmpV21.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "QmpPartitions.h"
#include "SpecialBBmarkRule.h"
#include "ose/Heap.h"

namespace {

constexpr const char* kShortage = "Not enough blocks in partition %d on DUT%d \n";
constexpr const char* kMarkPositionMessage = "BB Mark position exceeds mark table size.";
// The partition arrays: Start, End, Length, Size, then a bad count per DUT.
constexpr uint32_t kArrays = 4 + BadBlockMgr::kDuts;

}  // namespace

BBMgr_QmpV21::BBMgr_QmpV21(const QmpV21SchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS), m_desc(desc), m_module(module) {}

BBMgr_QmpV21::~BBMgr_QmpV21() {
  PartitionsFree();
  QmpFreeMaps(m_prog_api_p, m_block_map);
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
}

void BBMgr_QmpV21::PartitionsFree() {
  heap_free(m_part_start);
  m_part_start = m_part_end = m_part_length = m_part_size = nullptr;
  for (uint32_t*& counts : m_part_bad_cnt) counts = nullptr;
}

void BBMgr_QmpV21::PartitionsAllocate() {
  PartitionsFree();
  // One heap block carved into the arrays; the count is bounded by the device's blocks.
  const uint64_t bytes = uint64_t{kArrays} * m_max_partitions * sizeof(uint32_t);
  auto* block = bytes <= 0x7FFFFFFFu ? static_cast<uint32_t*>(heap_alloc(static_cast<uint32_t>(bytes))) : nullptr;
  if (!block) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "No Enough Memory!");
  std::memset(block, 0, static_cast<std::size_t>(bytes));
  uint32_t* arrays[kArrays];
  for (uint32_t a = 0; a < kArrays; ++a) arrays[a] = block + a * m_max_partitions;
  m_part_start = arrays[0];
  m_part_end = arrays[1];
  m_part_length = arrays[2];
  m_part_size = arrays[3];
  for (uint32_t d = 0; d < kDuts; ++d) m_part_bad_cnt[d] = arrays[4 + d];
}

void BBMgr_QmpV21::PartitionsRead() {
  for (uint32_t i = 0; i < m_max_partitions; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(i));
    SFValueGetPrivate(name, &m_part_start[i], __LINE__, m_module);
    std::snprintf(name, sizeof name, "QMP Partition %d End", static_cast<int>(i));
    SFValueGetPrivate(name, &m_part_end[i], __LINE__, m_module);
    std::snprintf(name, sizeof name, "QMP Partition %d Length", static_cast<int>(i));
    SFValueGetPrivate(name, &m_part_length[i], __LINE__, m_module);
    m_part_size[i] = m_part_end[i] - m_part_start[i] + 1;
    if (m_part_end[i] > m_dev_blocks && m_part_end[i] != kQmpNone)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Partition End Address exceeds device size.");
  }
}

void BBMgr_QmpV21::PartitionsValidate() {
  const auto refuse = [&](uint32_t i, const char* what, uint16_t line) {
    char message[96];
    std::snprintf(message, sizeof message, "Invalid partition setting: QMP Partition %d %s", static_cast<int>(i), what);
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, line, m_module, message);
  };
  const int64_t dev = m_dev_blocks;
  for (uint32_t i = 0; i < m_max_partitions; ++i) {
    if (!IsPartitionUsed(i)) continue;
    const int64_t start = m_part_start[i];
    const int64_t end = m_part_end[i];
    const int64_t length = m_part_length[i];
    if (length > end - start + 1) refuse(i, "Length", __LINE__);
    if (start + length > dev || start + m_offset_blocks + length > dev) refuse(i, "Length", __LINE__);
    for (uint32_t j = 0; j < i; ++j)
      if (IsPartitionUsed(j) && start <= int64_t{m_part_end[j]} && int64_t{m_part_start[j]} <= end)
        refuse(i, "Start", __LINE__);
  }
}

void BBMgr_QmpV21::DataSelect() {
  const uint32_t below = std::min(m_offset_blocks, m_dev_blocks);
  for (uint32_t b = 0; b < below; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  for (uint32_t b = 0; b < m_dev_blocks; ++b) {
    bool data = false;
    for (uint32_t p = 0; p < m_max_partitions && !data && b >= m_offset_blocks; ++p) {
      const uint64_t first = uint64_t{m_part_start[p]} + m_offset_blocks;
      data = IsPartitionUsed(p) && first <= b && b < first + m_part_length[p];
    }
    if (!data) m_prog_api_p->SectorSelectSet(1, b, 0);
  }
  m_prog_api_p->SectorSelectCommit();
}

bool BBMgr_QmpV21::Initialize() {
  BBMgr_Qualcomm::Initialize();
  SFValueGetPrivate("QMP Max Partitions", &m_max_partitions, __LINE__, m_module);
  if (m_max_partitions == 0)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Image Error: Number of Partitions set to 0.");
  // Two partitions cannot share a block: a larger count is a setting gone wrong.
  if (m_max_partitions > m_dev_blocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module,
                                 "Image Error: Number of Partitions exceeds device size.");
  SFValueGetPrivate("QMP Data Offset", &m_data_offset, __LINE__, m_module);
  PartitionsAllocate();
  const uint32_t block_words = m_pages_per_blk * (m_page_size + m_spare_size);
  if (block_words == 0 || m_data_offset % block_words != 0)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module,
                                 "This algorithm only supports data beginning at a block offset.");
  m_offset_blocks = m_data_offset / block_words;
  PartitionsRead();
  PartitionsValidate();

  // The mark position is read and checked before anything is withdrawn.
  const bool build_table = !m_special_bbmark;
  const uint32_t default_mark = m_dev_word_size == 1 && m_page_size == 512 ? 5 : 0;
  uint32_t position = default_mark;
  if (build_table) {
    m_prog_api_p->SFValueGet("BB Mark position", &position);
    const uint32_t entry = m_dev_word_size == 2 && !m_desc.mark_position_in_words ? position / 2 : position;
    if (entry >= kMarkEntries - 1) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, kMarkPositionMessage);
  }

  DataSelect();
  QmpAllocateMaps(*this, m_block_map, m_module);
  if (build_table) MarkTableBuild(position);
  return true;
}

void BBMgr_QmpV21::MarkTableBuild(uint32_t position) {
  m_special_bbmark = SpecialBBmarkTableBuild(m_prog_api_p, kMarkEntries);
  if (!m_special_bbmark) return;
  const uint32_t default_mark = m_dev_word_size == 1 && m_page_size == 512 ? 5 : 0;
  const auto mark = [&](uint32_t entry, uint16_t code) {
    SpecialBBmarkTableSet(m_prog_api_p, m_special_bbmark, entry, code, __LINE__, m_module, kMarkPositionMessage);
  };
  if (m_dev_word_size == 1) {
    mark(default_mark, 3);
    mark(position, 3);
  } else if (m_dev_word_size == 2) {
    mark(default_mark, 1);
    mark(m_desc.mark_position_in_words ? position : position / 2, 1);
  } else {
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, kSpecialBBmarkWidthMessage);
  }
}

bool BBMgr_QmpV21::BadBlocksReadNotify() {
  const bool stop = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_QmpV21::MapPlainPartition(uint32_t* map, std::span<const uint32_t> bad) {
  // The End block itself stays unmapped.
  const uint32_t last = std::min(m_part_end[0], m_dev_blocks);
  for (uint32_t i = std::max(m_part_start[0], m_offset_blocks); i < last; ++i) {
    const uint32_t block = i - m_offset_blocks;
    map[i] = std::binary_search(bad.begin(), bad.end(), block) ? kQmpNone : block;
  }
}

void BBMgr_QmpV21::MapBlocks() {
  m_data_short = false;
  const bool plain = m_desc.plain_first_partition;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_block_map[d]) continue;
    const std::span<const uint32_t> bad = QmpMapClear(*this, d, m_block_map[d]);
    const std::span<uint32_t> map(m_block_map[d], m_dev_blocks);
    for (uint32_t j = 0; j < m_max_partitions; ++j) m_part_bad_cnt[d][j] = 0;
    if (plain && IsPartitionUsed(0)) MapPlainPartition(map.data(), bad);

    for (uint32_t j = plain ? 1 : 0; j < m_max_partitions; ++j) {
      if (!IsPartitionUsed(j)) continue;
      const uint32_t start = m_part_start[j];
      const uint32_t end = m_part_end[j];
      m_part_bad_cnt[d][j] = ListedBetween(d, start, end);
      QmpShortageCheck(*this, d, j, m_part_bad_cnt[d][j], m_part_size[j] - m_part_length[j], kShortage);
      if (plain && ListedBetween(d, 7, 7) > 0) {
        char line[48];
        std::snprintf(line, sizeof line, "Block#7 is bad on DUT%d \n", static_cast<int>(SocketNumChange(d + 1)));
        m_prog_api_p->EvtLogPost(line);
        m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1);
      }
      if (end >= m_dev_blocks) ExcErrorMsg(ERR_ASSERT, __LINE__, m_module, "assert failed: endPart<m_dev_blocks");
      if (static_cast<int32_t>(start) < 0) ExcErrorMsg(ERR_ASSERT, __LINE__, m_module, "assert failed: logBlock>=0");
      const uint32_t ob = m_offset_blocks;
      if (!plain) {
        QmpWalk(map, {start + ob, start, end, m_part_length[j]}, bad);
      } else {
        // The walk starts offset blocks below Start, where listed blocks count as well.
        const uint32_t shift = ob > start ? ob - start : 0;
        QmpWalk(map, {start + shift, start + shift - ob, end, ob + m_part_length[j] - shift}, bad);
      }
    }

    for (uint32_t j = 0; j < m_max_partitions; ++j) {
      if (!IsPartitionUsed(j)) continue;
      const uint32_t first = m_part_start[j] + m_offset_blocks;
      for (uint32_t k = first; k < first + m_part_length[j] && k < m_dev_blocks; ++k)
        m_data_short = m_data_short || map[k] == kQmpNone;
    }
  }
}

void BBMgr_QmpV21::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, m_module);
}

void BBMgr_QmpV21::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                               ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
}
