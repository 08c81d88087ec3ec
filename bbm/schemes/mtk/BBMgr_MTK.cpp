#include "BBMgr_MTK.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "ose/Heap.h"

BBMgr_MTK::BBMgr_MTK(BB_SCHEME_CTOR_PARAMS) : BBMgr_MTK("MFlag", THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgr_MTK::BBMgr_MTK(const char* flag_name, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MtkFdm(MTK_SPARE_FAMILY_A, module, BB_SCHEME_CTOR_ARGS), m_flag_name(flag_name) {}

BBMgr_MTK::~BBMgr_MTK() = default;

BadBlockMgr* BBMgr_MTK::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MTK>(params); }

void BBMgr_MTK::SettingRead(const char* what, uint32_t i, uint32_t* value) {
  char name[48];
  std::snprintf(name, sizeof name, "MTK Partition %u %s", static_cast<unsigned>(i + 1), what);
  SFValueGetPrivate(name, value, __LINE__, m_module);
}

void BBMgr_MTK::PartitionSettingsRead(uint32_t i) {
  SettingRead("Start", i, &m_dwPartitionStartBlock[i]);
  SettingRead("Size", i, &m_dwPartitionSize[i]);
  SettingRead("CodeFlag", i, &m_dwPartitionCodeFlag[i]);
  SettingRead(m_flag_name, i, &m_dwPartitionMFlag[i]);
}

bool BBMgr_MTK::Initialize() {
  BBMgr_Qualcomm::Initialize();
  PageSizeCheck();
  for (uint32_t i = 0; i < kPartitions; ++i) {
    PartitionSettingsRead(i);
    if (m_dwPartitionStartBlock[i] > m_dev_blocks && m_dwPartitionStartBlock[i] != kUnset)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Partition Address exceeds device size.");
  }
  EditionSettingsRead();
  uint32_t f = 0;
  while (f < kPartitions && m_dwPartitionCodeFlag[f] != 0) ++f;
  // Without a file-system partition every partition before it is code.
  m_Codepart_num = f;
  m_fs_present = f < kPartitions && m_dwPartitionStartBlock[f] != kUnset;
  m_FS_Start = m_fs_present ? m_dwPartitionStartBlock[f] : m_dev_blocks;
  if (m_fs_present) {
    m_region_num = m_dwPartitionSize[f] / kRegionBlocks;
    m_logical_blk_num = FsBlocksGet(f);
    // The file-system table is read per block of it: more blocks than the device has is no image of it.
    if (m_logical_blk_num > m_dev_blocks)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Image Error: File system blocks exceed device size.");
  }
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_dwBlockMap[d]) m_dwBlockMap[d] = HostWords(m_dev_blocks, 0xFF);
    if (!m_page_buf[d]) m_page_buf[d] = HeapBytes(m_full_page_sz_bytes, 0xFF);
    if (m_fs_present && !m_BadBlksInRegion[d])
      m_BadBlksInRegion[d] = reinterpret_cast<uint32_t*>(HeapBytes(4 * (m_region_num + 1), 0));
  }
  for (uint32_t i = 0; i < m_Codepart_num; ++i)
    if (m_dwPartitionStartBlock[i] < m_dev_blocks) m_prog_api_p->SectorSelectSet(1, m_dwPartitionStartBlock[i], 1);
  m_prog_api_p->SectorSelectCommit();
  if (m_fs_present) {
    const uint32_t pattern = m_FS_Start + m_logical_blk_num;
    for (uint32_t k = 0; k < m_region_num; ++k)
      if (pattern + k < m_dev_blocks) m_prog_api_p->SectorSelectSet(1, pattern + k, 1);
    if (m_Codepart_num > 0) {
      const uint32_t last = m_Codepart_num - 1;
      SelectRange(m_dwPartitionStartBlock[last] + m_dwPartitionSize[last], m_FS_Start, false);
    }
    SelectRange(pattern + m_region_num, m_dev_blocks, false);
  }
  return true;
}

bool BBMgr_MTK::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    bool found = false;
    if (BadBlockFindings(d, m_fs_present, m_FS_Start, m_region_num, m_logical_blk_num, found)) stop = true;
  }
  return stop || MapBlocks();
}

bool BBMgr_MTK::MapBlocks() {
  // The file-system positions lie in the image block after the pattern blocks.
  uint8_t* table = nullptr;
  if (m_fs_present && m_logical_blk_num) {
    table = HeapBytes(4 * m_logical_blk_num, 0xFF);
    const uint32_t block = m_FS_Start + m_logical_blk_num + m_region_num;
    ImageRead(block * m_page_sz_bytes * m_pages_per_blk, table, 4 * m_logical_blk_num);
  }
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memset(m_dwBlockMap[d], 0xFF, 4 * m_dev_blocks);
    MapCodeArea(d);
    const Fdm4Area area{m_FS_Start, m_FS_Start, m_FS_Start + m_logical_blk_num, m_region_num, m_logical_blk_num, table};
    if (table && Fdm4Place(d, area)) stop = true;
  }
  heap_free(table);
  return stop;
}

uint32_t BBMgr_MTK::BlockListPartition(uint32_t flag) const {
  for (uint32_t i = 0; i < m_Codepart_num; ++i)
    if (m_dwPartitionCodeFlag[i] == 1 && m_dwPartitionMFlag[i] == flag) return i;
  return kPartitions;
}

void BBMgr_MTK::ListPagesBuild(const uint8_t* image, const ListPlan& plan) {
  PagesBuild(image, SPARE_CODE, [&](uint32_t d, uint8_t* buf) {
    MakeListPage(d, buf, plan);
    return 0u;
  });
}

bool BBMgr_MTK::CodePageBuild(uint32_t block, uint32_t page, const uint8_t* image) {
  if (m_Codepart_num > 1 && block == m_dwPartitionStartBlock[1] && page == m_pages_per_blk - 1) {
    ListPlan plan{};
    plan.list_first = 1, plan.list_end = m_Codepart_num, plan.list_count = m_Codepart_num - 1;
    plan.list_untouched = plan.space_excluded = -1;
    plan.list_count16 = true;
    ListPagesBuild(image, plan);
    return true;
  }
  const uint32_t i = BlockListPartition(1);
  return i < kPartitions && block == m_dwPartitionStartBlock[i] && BlockListBuild(i, page, m_page_size / 4, image);
}

void BBMgr_MTK::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const uint8_t* image = data[0];
  mode = DATA_MODE_GANG;
  bool built = false;
  if (block == 0 && page == 0) {
    PagesBuild(image, SPARE_CODE, [&](uint32_t d, uint8_t* buf) {
      FotaSuperBlockHeader::BootHeaderPatch(buf, ListView(d), 0, m_dwPartitionSize[0]);
      return 0u;
    });
    built = true;
  } else if (block >= m_FS_Start) {
    const uint32_t pattern = m_FS_Start + m_logical_blk_num;
    if (m_fs_present && page == 0 && block >= pattern && block - pattern < m_region_num) {
      PagesBuild(image, SPARE_PATTERN, [&](uint32_t d, uint8_t* buf) {
        const uint32_t v = m_BadBlksInRegion[d][block - pattern] + kPatternBias;
        FotaSuperBlockHeader::PatternPageWrite(buf, v);
        return v;
      });
      built = true;
    }
  } else {
    built = CodePageBuild(block, page, image);
  }
  if (built) AnswerSet(mode, data);
}

BB_SCHEME_MODULE(99, "MTK File Trans format", BBMgr_MTK::Construct)
