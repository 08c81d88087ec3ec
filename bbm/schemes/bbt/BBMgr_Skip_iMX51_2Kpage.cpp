#include "BBMgr_Skip_iMX51_2Kpage.h"

#include <cstdio>
#include <initializer_list>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {
constexpr uint32_t kMainBytes = 2048;
constexpr const char* kNoMemory = "No Enough memory allocated\n";
}  // namespace

BBMgr_Skip_iMX51_2Kpage::BBMgr_Skip_iMX51_2Kpage(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ImxSkipMap({kTableBlocks, "BBT blocks overlap image blocks on Skt", THIS_MODULE}, BB_SCHEME_CTOR_ARGS) {
  uint32_t offset = 0;
  m_prog_api_p->SFValueGet("Bad Block Marker Offset", &offset);
  m_bb_mark_offset = offset;
}

BadBlockMgr* BBMgr_Skip_iMX51_2Kpage::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_iMX51_2Kpage>(params);
}

BBMgr_Skip_iMX51_2Kpage::~BBMgr_Skip_iMX51_2Kpage() { dbgprintf("BBMgr_Skip_iMX51_2Kpage: dtor\n"); }

bool BBMgr_Skip_iMX51_2Kpage::Initialize() {
  BadBlockMgr::Initialize();
  // Before the partitions: their byte addresses are divided by the block's main bytes.
  if (m_main_bytes != kMainBytes) {
    dbgprintf("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.\n");
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
  PartitionsRead();
  if (!LinBBTFormatFits(*this, kTableFormat)) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kImxGeometryMessage);
  MapsAllocate();
  BlockSelectionApply();
  m_table_area.Allocate(m_prog_api_p, uint64_t{m_page_sz_bytes} * kTableBlocks * kDuts, 0xFF, kNoMemory, __LINE__,
                        THIS_MODULE);
  TablesBuild();
  return true;
}

void BBMgr_Skip_iMX51_2Kpage::PartitionsRead() {
  SFValueGetPrivate("SMP Partition Number", &m_part_number, __LINE__, THIS_MODULE);
  if (m_part_number > kPartitions)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Invalid partition setting: SMP Partition Number");
  const uint64_t block_main_bytes = uint64_t{m_pages_per_blk} * m_main_bytes;
  for (uint32_t n = 0; n < m_part_number; ++n) {
    uint32_t start = 0, end = 0, length = 0;
    char name[64];
    std::snprintf(name, sizeof name, "SMP Partition %u Start", static_cast<unsigned>(n + 1));
    SFValueGetPrivate(name, &start, __LINE__, THIS_MODULE);
    std::snprintf(name, sizeof name, "SMP Partition %u End", static_cast<unsigned>(n + 1));
    SFValueGetPrivate(name, &end, __LINE__, THIS_MODULE);
    std::snprintf(name, sizeof name, "SMP Partition %u Length", static_cast<unsigned>(n + 1));
    SFValueGetPrivate(name, &length, __LINE__, THIS_MODULE);
    m_part_start[n] = static_cast<uint32_t>(start / block_main_bytes);
    // The end is the last byte: an end of all ones wraps to no end at all.
    m_part_end[n] = static_cast<uint32_t>(static_cast<uint32_t>(end + 1) / block_main_bytes) - 1;
    m_part_length[n] = static_cast<uint32_t>((uint64_t{length} + block_main_bytes - 1) / block_main_bytes);
    if (m_part_end[n] != 0xFFFFFFFFu && m_part_end[n] >= m_dev_blocks)
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition End Address exceeds device size.");
  }
}

void BBMgr_Skip_iMX51_2Kpage::BlockSelectionApply() {
  const int64_t blocks = m_dev_blocks;
  const auto select = [this, blocks](int64_t block, uint32_t on) {
    if (block >= 0 && block < blocks) m_prog_api_p->SectorSelectSet(1, static_cast<uint32_t>(block), on);
  };
  // Block numbers compare signed, so that an end of all ones withdraws nothing.
  int64_t after = 0;
  for (uint32_t n = 0; n < m_part_number; ++n) {
    const int64_t start = m_part_start[n];
    const int64_t data_end = start + m_part_length[n];
    const int64_t end = static_cast<int32_t>(m_part_end[n]);
    for (int64_t b = start; b < data_end && b < blocks; ++b) select(b, 1);
    for (int64_t b = data_end; b <= end && b < blocks; ++b) select(b, 0);
    after = data_end > end + 1 ? data_end : end + 1;
  }
  for (int64_t b = after; b < blocks; ++b) select(b, 0);
  // No logical block between the body and the tables has a physical block, and the tables
  // are written whatever the partitions cover.
  for (uint32_t b = BodyBlocks(); b < TopStart(); ++b) select(b, 0);
  for (uint32_t b = TopStart(); b < m_dev_blocks; ++b) select(b, 1);
  m_prog_api_p->SectorSelectCommit();
}

void BBMgr_Skip_iMX51_2Kpage::TablesBuild() {
  for (uint32_t d = 0; d < kDuts; ++d)
    for (const LinBBT::TABLE_E table : {LinBBT::BBT_MIRROR, LinBBT::BBT_MAIN})
      LinBBTPageBuild(*this, kTableFormat, table, d, TablePage(d, table));
}

bool BBMgr_Skip_iMX51_2Kpage::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const bool refused = MapsBuild();
  TablesBuild();
  return refused;
}

void BBMgr_Skip_iMX51_2Kpage::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                          ImagePageInfo& info) {
  ImagePageGet(block, page, mode, data, info);
  if (page != 0 || block < TopStart() || block >= m_dev_blocks || !m_table_area.Get()) return;
  mode = DATA_MODE_SET;
  const LinBBT::TABLE_E table = block == m_dev_blocks - 1 ? LinBBT::BBT_MAIN : LinBBT::BBT_MIRROR;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = TablePage(d, table);
}

BB_SCHEME_MODULE(197, "Skip_iMX51_2Kpage", BBMgr_Skip_iMX51_2Kpage::Construct)
