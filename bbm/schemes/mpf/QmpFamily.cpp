#include "QmpFamily.h"

#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

namespace {

bool RuleTable(QmpMarkTable table) {
  return table == QmpMarkTable::kRuleSpareBytes || table == QmpMarkTable::kRule64 ||
         table == QmpMarkTable::kRuleByMainArea;
}

// Entries of the by-main-area rule; 0 for a size it has none for.
uint32_t EntriesForMainArea(uint32_t main_bytes) {
  switch (main_bytes) {
    case 512:
      return 16;
    case 2048:
      return 64;
    case 4096:
      return 224;
    default:
      return 0;
  }
}

}  // namespace

BBMgr_QmpFamily::BBMgr_QmpFamily(const QmpSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS), m_desc(desc), m_module(module) {}

BBMgr_QmpFamily::~BBMgr_QmpFamily() {
  dbgprintf("%s", m_desc.dtor_trace);
  QmpFreeMaps(m_prog_api_p, m_block_map);
  SpecialBBmarkTableFree(m_prog_api_p, m_special_bbmark);
}

bool BBMgr_QmpFamily::MainAreaTaken() const {
  const uint32_t bytes = m_page_size * m_dev_word_size;
  if (!m_desc.main_bytes[0]) return true;
  for (uint32_t taken : m_desc.main_bytes)
    if (taken && taken == bytes) return true;
  return false;
}

SpecialBBmarkRule QmpMarkRuleRead(BadBlockMgr& scheme, uint32_t entries) {
  SpecialBBmarkRule rule;
  rule.entries = entries;
  rule.bus_bytes = scheme.m_dev_word_size;
  rule.main_words = scheme.m_page_size;
  scheme.m_prog_api_p->SFValueGet("Special BB Mark Valid", &rule.valid);
  scheme.m_prog_api_p->SFValueGet("Bad Block Marker Offset", &rule.offset);
  scheme.m_prog_api_p->SFValueGet("Bad Block Mark Masks", &rule.masks);
  return rule;
}

SpecialBBmarkRule BBMgr_QmpFamily::MarkRule() {
  switch (m_desc.table) {
    case QmpMarkTable::kRule64:
      return QmpMarkRuleRead(*this, 64);
    case QmpMarkTable::kRuleByMainArea:
      return QmpMarkRuleRead(*this, EntriesForMainArea(m_page_size * m_dev_word_size));
    default:
      return QmpMarkRuleRead(*this, m_spare_size * m_dev_word_size);
  }
}

void BBMgr_QmpFamily::MarkTableBuild(const SpecialBBmarkRule& rule) {
  switch (m_desc.table) {
    case QmpMarkTable::kNone:
      return;
    case QmpMarkTable::kFixed7:
      SpecialBBmarkFixedBuild(m_prog_api_p, m_special_bbmark, kSpecialBBmarkFixed7, m_dev_word_size,
                              kSpecialBBmarkWidthMessage, m_module);
      return;
    case QmpMarkTable::kFixed55:
      SpecialBBmarkFixedBuild(m_prog_api_p, m_special_bbmark, kSpecialBBmarkFixed55, m_dev_word_size,
                              kSpecialBBmarkWidthMessage, m_module);
      return;
    default:
      SpecialBBmarkRuleBuild(m_prog_api_p, m_special_bbmark, rule, m_module);
      return;
  }
}

bool BBMgr_QmpFamily::Initialize() {
  BBMgr_Qualcomm::Initialize();
  QmpReadPartitions(*this, m_parts, m_desc.names, m_module);
  if (m_desc.selection == QmpSelection::kGaps)
    QmpValidatePartitions(*this, m_parts, m_desc.names, m_module);
  else
    QmpValidateAnyOrder(*this, m_parts, m_desc.names, m_module);
  PartitionSettingsRead();
  // The table's settings are read, and its offset checked, before anything is withdrawn;
  // a table sized by the main area has no size to check against on a page size refused
  // below.
  const bool build_table = !m_special_bbmark && m_desc.table != QmpMarkTable::kNone;
  const bool sized = m_desc.table != QmpMarkTable::kRuleByMainArea || MainAreaTaken();
  SpecialBBmarkRule rule;
  if (build_table && RuleTable(m_desc.table)) {
    rule = MarkRule();
    if (sized && !SpecialBBmarkRuleOffsetFits(rule))
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, kSpecialBBmarkOffsetMessage);
  }
  if (m_desc.selection == QmpSelection::kGaps)
    QmpWithdraw(*this, m_parts, m_desc.commit);
  else
    QmpSelectDataRanges(*this, m_parts);
  QmpAllocateMaps(*this, m_block_map, m_module);
  if (!MainAreaTaken()) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Page Size is not supported");
  if (build_table) MarkTableBuild(rule);
  return true;
}

void BBMgr_QmpFamily::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  QmpTranslate(*this, m_block_map, logical, phys, m_module);
}

void BBMgr_QmpFamily::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  QmpPageDataGet(*this, m_block_map, block, page, mode, data, info);
}

bool BBMgr_QmpFamily::BadBlocksReadNotify() {
  const bool stop = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  return stop;
}

bool BBMgr_QmpFamily::HasSpecialBBmark() {
  if (!m_special_bbmark) return false;
  switch (m_desc.table_use) {
    case QmpMarkUse::kMainUpTo512Words:
      return m_page_size <= 512;
    case QmpMarkUse::kMainAbove512Words:
      return m_page_size > 512;
    default:
      return true;
  }
}

void BBMgr_QmpFamily::MapBlocks() { QmpMapBlocks(*this, m_parts, m_block_map, m_desc.shortage_format, m_module); }
