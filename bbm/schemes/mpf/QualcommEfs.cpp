#include "QualcommEfs.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "QmpPartitions.h"

BBMgr_EfsFamily::BBMgr_EfsFamily(const EfsSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS), m_desc(desc), m_module(module) {}

BBMgr_EfsFamily::~BBMgr_EfsFamily() { QmpFreeMaps(m_prog_api_p, m_block_map); }

bool BBMgr_EfsFamily::Initialize() {
  BBMgr_Qualcomm::Initialize();
  m_prog_api_p->SFValueGet(m_dev_efs_start_name, &m_dev_efs_start);
  m_prog_api_p->SFValueGet(m_img_efs_start_name, &m_img_efs_start);
  m_prog_api_p->SFValueGet(m_boot_size_name, &m_boot_size);
  if (m_img_efs_start > m_dev_efs_start)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Device FS start is less than the Image FS start.");
  // The padding would come out negative, and with it every check against it.
  if (m_boot_size > m_dev_efs_start)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module,
                                 "Boot/Code Partition Size exceeds the Device FS start.");
  m_padding = m_dev_efs_start - m_boot_size;
  QmpAllocateMaps(*this, m_block_map, m_module);
  const uint32_t padding_end = std::min(m_img_efs_start, m_dev_blocks);
  for (uint32_t b = m_boot_size; b < padding_end; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  return true;
}

bool BBMgr_EfsFamily::DutFailed(uint32_t dut, const char* line) {
  m_prog_api_p->EvtLogPost(line);
  return m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
}

bool BBMgr_EfsFamily::DutChecked(uint32_t dut) {
  const int socket = static_cast<int>(SocketNumChange(dut + 1));
  const uint32_t count = m_bad_blk_cnt[dut];
  char line[128];
  if (m_desc.count_check == EfsCountCheck::kTooMany && count > m_blk_bad_max) {
    std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                  static_cast<int>(count), socket, static_cast<int>(m_blk_bad_max));
    return DutFailed(dut, line);
  }
  if (m_desc.count_check == EfsCountCheck::kReservedArray && (count > m_blk_bad_max || count > m_padding)) {
    std::snprintf(line, sizeof line, "Reserved block array too small, need:%d blocks on DUT%d \n",
                  static_cast<int>(count), socket);
    return DutFailed(dut, line);
  }
  if (m_desc.fs_start_bad_refused && ListedBetween(dut, m_dev_efs_start, m_dev_efs_start) > 0) {
    std::snprintf(line, sizeof line, "Device FS Start block is bad on DUT %d.", socket);
    return DutFailed(dut, line);
  }
  if (ListedBetween(dut, 0, m_dev_efs_start) > m_padding) {
    std::snprintf(line, sizeof line,
                  "There are too many bad blocks before the FS start on the device need:%d blocks of padding on "
                  "DUT%d \n",
                  static_cast<int>(m_padding), socket);
    return DutFailed(dut, line);
  }
  return true;
}

bool BBMgr_EfsFamily::BadBlocksReadNotify() {
  if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) stop = !DutChecked(d) || stop;
  // A DUT the host let go on after a finding is programmed: it needs its map.
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_EfsFamily::MapBlocks() {
  m_boot_short = false;
  const uint32_t efs_end = NumBlocksProgGet();
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_block_map[d]) continue;
    const std::span<const uint32_t> bad = QmpMapClear(*this, d, m_block_map[d]);
    const std::span<uint32_t> map(m_block_map[d], m_dev_blocks);

    // Boot/code partition (and, when mapped, the padding) from block 0, below the EFS.
    const uint32_t before_efs = std::min(m_desc.padding_mapped ? m_img_efs_start : m_boot_size, m_dev_blocks);
    if (before_efs > 0) QmpWalk(map.first(before_efs), {0, 0, m_dev_efs_start - 1, before_efs}, bad);
    for (uint32_t k = 0; k < std::min(m_boot_size, m_dev_blocks); ++k)
      m_boot_short = m_boot_short || map[k] == kQmpNone;
    if (m_desc.padding_mapped)
      for (uint32_t k = m_boot_size; k < before_efs; ++k)
        if (map[k] == kQmpNone) m_prog_api_p->SectorSelectSet(0, k, 0);

    // The EFS area from the device EFS start; past the device end is the translation's.
    const uint32_t efs_blocks = std::min(efs_end, m_dev_blocks);
    if (m_img_efs_start < efs_blocks)
      QmpWalk(map.first(efs_blocks), {m_img_efs_start, m_dev_efs_start, kQmpNone - 1, 0}, bad);
  }
}

void BBMgr_EfsFamily::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_dev_blocks) m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, m_module, nullptr);
  const bool fallback = m_img_efs_start > 0 && m_img_efs_start - 1 < m_dev_blocks;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t* map = m_block_map[d];
    uint32_t block = map ? map[logical] : kQmpNone;
    if (block == kQmpNone && map && fallback) block = map[m_img_efs_start - 1];
    phys[d] = block;
    if (block != kQmpNone && block >= m_dev_blocks && (LM_Phapi::ActiveDUTMaskGet() & (1u << d)))
      m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, m_module, nullptr);
  }
}

void BBMgr_EfsFamily::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
}
