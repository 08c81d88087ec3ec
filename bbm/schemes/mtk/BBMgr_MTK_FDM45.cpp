#include "BBMgr_MTK_FDM45.h"

#include "BBSchemeRegistry.h"

BBMgr_MTK_FDM45::BBMgr_MTK_FDM45(BB_SCHEME_CTOR_PARAMS) : BBMgr_MTK("MRFlag", THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MTK_FDM45::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MTK_FDM45>(params); }

const char* BBMgr_MTK_FDM45::ListTag(uint32_t i) const {
  if (i >= kPartitions) return nullptr;
  if (m_dwPartitionMFlag[i] == 1) return "ENFB";
  if (m_dwPartitionMFlag[i] == 2) return "RESB";
  return nullptr;
}

void BBMgr_MTK_FDM45::PartitionSettingsRead(uint32_t i) {
  BBMgr_MTK::PartitionSettingsRead(i);
  SettingRead("Max blocks", i, &m_dwPartitionMaxblocks[i]);
}

void BBMgr_MTK_FDM45::EditionSettingsRead() {
  SFValueGetPrivate("Version", &m_ecc_version, __LINE__, m_module);
  SFValueGetPrivate("Feature set", &m_Feature, __LINE__, m_module);
}

void BBMgr_MTK_FDM45::MapCodeArea(uint32_t dut) {
  if (m_Feature & 1) {
    BBMgr_MTK::MapCodeArea(dut);
    return;
  }
  uint32_t e = 2;
  while (e < kPartitions && m_dwPartitionCodeFlag[e] == 1) ++e;
  uint32_t f = 2;
  while (f < e && m_dwPartitionMaxblocks[f] == 0) ++f;
  if (f > e) f = e;
  SkipPlace(dut, 0, f == e ? m_FS_Start : m_dwPartitionStartBlock[f], 0);
  BudgetChain(dut, f, e, m_dwPartitionStartBlock, m_dwPartitionSize, m_dwPartitionMaxblocks);
}

bool BBMgr_MTK_FDM45::CodePageBuild(uint32_t block, uint32_t page, const uint8_t* image) {
  ListPlan plan{};
  plan.list_untouched = plan.space_excluded = -1;
  if (m_Feature & 1) {
    if (m_Codepart_num > 1 && block == m_dwPartitionStartBlock[1] && page == m_pages_per_blk - 1) {
      plan.list_first = 1, plan.list_end = m_Codepart_num, plan.list_count = m_Codepart_num - 1;
      ListPagesBuild(image, plan);
      return true;
    }
  } else if (m_Codepart_num > 1 && block == m_dwPartitionStartBlock[1] && page <= 2) {
    plan.list_first = plan.space_first = 2;
    plan.list_end = plan.space_end = m_Codepart_num;
    plan.list_count = plan.space_count = m_Codepart_num - 2;
    FotaPagesBuild(page, image, plan);
    return true;
  }
  const uint32_t i = BlockListPartition(1);
  return i < kPartitions && block == m_dwPartitionStartBlock[i] && BlockListBuild(i, page, m_page_size / 4, image);
}

BB_SCHEME_MODULE(157, "MTK NAND FDM 4.5", BBMgr_MTK_FDM45::Construct)
