#include "SkipMarkTable.h"

#include "ErrorCodes.h"
#include "Raise.h"
#include "SkipSupport.h"

BBMgr_SkipMarkTable::BBMgr_SkipMarkTable(MarkTableUse use, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipLayout(BB_SCHEME_CTOR_ARGS), m_mark_table(nullptr), m_use(use) {}

BBMgr_SkipMarkTable::~BBMgr_SkipMarkTable() { SpecialBBmarkTableFree(m_prog_api_p, m_mark_table); }

bool BBMgr_SkipMarkTable::MarkTableCreate(uint32_t entries, MarkTableRefusal refusal) {
  if (m_mark_table) return false;
  m_mark_table = SpecialBBmarkTableBuild(m_prog_api_p, entries);
  if (!m_mark_table && refusal == REFUSAL_RAISES) RaiseNoMemory(*this);
  return m_mark_table != nullptr;
}

void BBMgr_SkipMarkTable::MarkTableFill(const SpecialBBmarkLayout& layout) {
  std::span<const SpecialBBmarkCode> codes;
  if (m_dev_word_size == 1)
    codes = layout.byte_bus;
  else if (m_dev_word_size == 2 && layout.word_bus_allowed)
    codes = layout.word_bus;
  else
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, layout.width_error);
  for (const SpecialBBmarkCode& c : codes)
    SpecialBBmarkTableSet(m_prog_api_p, m_mark_table, c.entry, c.code, __LINE__, THIS_MODULE,
                          "mark table entry past the table's end");
}
