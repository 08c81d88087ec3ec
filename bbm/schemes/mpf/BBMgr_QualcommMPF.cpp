#include "BBMgr_QualcommMPF.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_QualcommMPF>(params);
}

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() {
  dbgprintf("BBMgr_QualcommMPF: dtor\n");
  QmpFreeMaps(m_prog_api_p, m_block_map);
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
}

SpecialBBmarkRule BBMgr_QualcommMPF::MarkRule() {
  SpecialBBmarkRule rule;
  rule.entries = m_spare_size * m_dev_word_size;
  rule.bus_bytes = m_dev_word_size;
  rule.main_words = m_page_size;
  m_prog_api_p->SFValueGet("Special BB Mark Valid", &rule.valid);
  m_prog_api_p->SFValueGet("Bad Block Marker Offset", &rule.offset);
  m_prog_api_p->SFValueGet("Bad Block Mark Masks", &rule.masks);
  return rule;
}

bool BBMgr_QualcommMPF::Initialize() {
  BBMgr_Qualcomm::Initialize();
  QmpReadPartitions(*this, m_parts, kQmpFixedNames, THIS_MODULE);
  QmpValidatePartitions(*this, m_parts, kQmpFixedNames, THIS_MODULE);
  // The table's settings are read, and its offset checked, before anything is withdrawn.
  const bool build_table = !m_special_bbmark;
  SpecialBBmarkRule rule;
  if (build_table) {
    rule = MarkRule();
    if (!SpecialBBmarkRuleOffsetFits(rule)) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kSpecialBBmarkOffsetMessage);
  }
  QmpWithdraw(*this, m_parts, QmpCommit::kEachPartition);
  QmpAllocateMaps(*this, m_block_map, THIS_MODULE);
  const uint32_t main_bytes = m_page_size * m_dev_word_size;
  if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Page Size is not supported");
  if (build_table) SpecialBBmarkRuleBuild(m_prog_api_p, m_special_bbmark, rule, THIS_MODULE);
  return true;
}

void BBMgr_QualcommMPF::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, THIS_MODULE);
}

void BBMgr_QualcommMPF::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                    ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
}

bool BBMgr_QualcommMPF::BadBlocksReadNotify() {
  const bool stop = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_QualcommMPF::MapBlocks() {
  QmpMapBlocks(*this, m_parts, m_block_map, "Not enough blocks in partition %d on SKT %d \n", THIS_MODULE);
}

BB_SCHEME_MODULE(26, "Qualcomm Multiple Partition style", BBMgr_QualcommMPF::Construct)
