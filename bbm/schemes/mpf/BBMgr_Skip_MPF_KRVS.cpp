#include "BBMgr_Skip_MPF_KRVS.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ecc/Bch.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint8_t kListMagic[4] = {0xBA, 0xDD, 0xB1, 0x0C};
constexpr uint8_t kStatusMagic[4] = {'S', 'T', 'A', 'T'};
// Spare bytes of a page's codes: 13 bytes each from 4 + 14 i.
constexpr uint32_t kCodeAt = 4;
constexpr uint32_t kCodeStep = 14;
constexpr uint32_t kCodeBytes = 13;

void PutBE16(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value);
}

}  // namespace

BBMgr_MPF_KRSV::BBMgr_MPF_KRSV(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS),
      m_main_bytes(m_mainarea_sz_bytes),
      m_spare_bytes(m_spare_sz_bytes),
      m_page_bytes(m_main_bytes + m_spare_bytes),
      m_block_bytes(m_pages_per_blk * m_page_bytes) {}

BadBlockMgr* BBMgr_MPF_KRSV::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MPF_KRSV>(params); }

BBMgr_MPF_KRSV::~BBMgr_MPF_KRSV() {
  dbgprintf("BBMgr_MPF_KRSV: dtor\n");
  QmpFreeMaps(m_prog_api_p, m_block_map);
}

uint16_t BBMgr_MPF_KRSV::CalcCRC(const uint8_t* data, uint32_t bytes) {
  uint16_t reg = 0x4F4E;
  for (uint32_t i = 0; i < bytes; ++i) {
    reg = static_cast<uint16_t>(reg ^ data[i] << 8);
    for (int bit = 0; bit < 8; ++bit) reg = static_cast<uint16_t>(reg & 0x8000 ? (reg << 1) ^ 0x8005 : reg << 1);
  }
  return static_cast<uint16_t>(reg << 8 | reg >> 8);
}

void BBMgr_MPF_KRSV::CalcECC(const uint8_t* page, uint8_t* spare) {
  for (uint32_t i = 0; i < kSectors; ++i) BCH_KRVS_ParityGet(page + 512 * i, spare + kCodeAt + kCodeStep * i);
}

void BBMgr_MPF_KRSV::PartitionsValidate() {
  const int64_t dev = m_dev_blocks;
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    if (!m_parts.IsPartitionUsed(n)) continue;
    const uint32_t start = m_parts.m_part_start[n];
    const uint32_t length = m_parts.m_part_length[n];
    if (static_cast<int32_t>(start) < 0 || start > dev)
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition Start Address is invalid value.");
    const int64_t data_end = int64_t{start} + length;
    if (static_cast<int32_t>(start + length) < 0 || data_end > dev)
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Partition Length is invalid value.");
    if (length > int64_t{m_parts.m_part_end[n]} - start + 1)
      HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "Invalid partition setting: %s", m_parts.m_part_length_name[n]);
    for (uint32_t j = 0; j < n; ++j)
      if (m_parts.IsPartitionUsed(j) && start <= m_parts.m_part_end[j] &&
          m_parts.m_part_start[j] <= m_parts.m_part_end[n])
        HOST_RAISEF(m_prog_api_p, ERR_RUNTIME, "Invalid partition setting: %s", m_parts.m_part_start_name[n]);
  }
}

bool BBMgr_MPF_KRSV::Initialize() {
  BBMgr_Qualcomm::Initialize();
  for (uint32_t n = 0; n < kQmpPartitions; ++n)
    std::snprintf(m_part_attribute_name[n], sizeof m_part_attribute_name[n], "QMP Partition %d Attribute",
                  static_cast<int>(n + 1));
  QmpReadPartitions(*this, m_parts, kQmpFixedNames, THIS_MODULE);
  for (uint32_t n = 0; n < kQmpPartitions; ++n)
    SFValueGetPrivate(m_part_attribute_name[n], &m_part_attribute[n], __LINE__, THIS_MODULE);
  PartitionsValidate();
  // The list must fit the main area with its count and CRC, and the codes the spare area.
  const uint64_t list_bytes = 8 + 2 * (uint64_t{m_blk_bad_max} + 1);
  if (m_main_bytes != kMainBytes || m_spare_bytes < kCodeAt + kCodeStep * (kSectors - 1) + kCodeBytes ||
      list_bytes > m_main_bytes)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Page Size is not supported");

  for (uint32_t b = 0; b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectSet(1, 0, 1);
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    if (!m_parts.IsPartitionUsed(n)) continue;
    const uint32_t start = m_parts.m_part_start[n];
    for (uint32_t b = start; b < start + m_parts.m_part_length[n]; ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
  }
  m_prog_api_p->SectorSelectCommit();

  void* space = nullptr;
  m_work_space_size = m_prog_api_p->WorkSpaceGet(&space);
  m_work_space = static_cast<uint8_t*>(space);
  if (!m_work_space || m_work_space_size < kMinWorkSpace || m_work_space_size < uint64_t{8} * m_page_bytes)
    HOST_RAISE(m_prog_api_p, ERR_WORKSPACE, "Work Space not large enough, check Database !!!");
  QmpAllocateMaps(*this, m_block_map, THIS_MODULE);
  return true;
}

void BBMgr_MPF_KRSV::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, THIS_MODULE);
}

void BBMgr_MPF_KRSV::MapBlocks() {
  QmpMapBlocks(*this, m_parts, m_block_map, "Not enough blocks in partition %d on DUT%d \n", THIS_MODULE);
  bool block0_covered = false;
  for (uint32_t n = 0; n < kQmpPartitions; ++n)
    block0_covered = block0_covered || (m_parts.IsPartitionUsed(n) && m_parts.m_part_start[n] == 0);
  if (block0_covered) return;
  for (uint32_t* map : m_block_map)
    if (map) map[0] = 0;
}

void BBMgr_MPF_KRSV::PagesBuild() {
  std::memset(m_work_space, 0xFF, m_work_space_size);
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t n = m_bad_blk_cnt[d];
    uint8_t* list = ListPage(d);
    std::memcpy(list, kListMagic, 4);
    PutBE16(list + 4, n);
    for (uint32_t i = 0; i < n; ++i) PutBE16(list + 6 + 2 * i, m_bad_blk_list[d][i].block);
    PutBE16(list + 6 + 2 * n, CalcCRC(list, 6 + 2 * n));

    uint8_t* status = StatusPage(d);
    std::memcpy(status, kStatusMagic, 4);
    PutBE16(status + 4, n);
    PutBE16(status + 6, 1);
    PutBE16(status + 8, 1);
    std::memset(status + 10, 0, 6);
    std::memset(status + 1266, 0, 4);
    PutBE16(status + kStatusCrcAt, CalcCRC(status, kStatusCrcAt));

    CalcECC(list, list + m_main_bytes);
    CalcECC(status, status + m_main_bytes);
  }
}

bool BBMgr_MPF_KRSV::BadBlocksReadNotify() {
  const bool stop = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  PagesBuild();
  return stop;
}

void BBMgr_MPF_KRSV::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                 ImagePageInfo& info) {
  if (block != 0 || page > 3) {
    QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
    return;
  }
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const bool mapped = m_block_map[d] && m_block_map[d][0] != kQmpNone;
    data[d] = mapped ? (page < 3 ? ListPage(d) : StatusPage(d)) : nullptr;
  }
}

BB_SCHEME_MODULE(237, "Skip MPF KRVS", BBMgr_MPF_KRSV::Construct)
