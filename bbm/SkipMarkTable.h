// The skip layout with a spare-area mark table of the scheme's own (SpecialBBmarkTable.h),
// in host memory from Initialize to the destructor, which gives it back. Each scheme
// states per bus width which entries carry which test code; a bus width the scheme
// does not take raises ERR_RUNTIME with the scheme's text.
#pragma once

#include <cstdint>
#include <span>

#include "BBMgr_Skip.h"
#include "SpecialBBmarkTable.h"

// One test code at one entry of a mark table.
struct SpecialBBmarkCode {
  uint32_t entry;
  uint16_t code;
};

// What a scheme's mark table tests on each bus width.
struct SpecialBBmarkLayout {
  std::span<const SpecialBBmarkCode> byte_bus;  // 8-bit bus: entry i is spare byte i
  std::span<const SpecialBBmarkCode> word_bus;  // 16-bit bus: entry i is spare word i
  bool word_bus_allowed = true;
  const char* width_error = "device data width specified niether 16 nor 8!?";
};

class BBMgr_SkipMarkTable : public BBMgr_SkipLayout {
 public:
  enum MarkTableUse : uint8_t {
    MARKS_KEPT,    // the engine is never handed the table
    MARKS_HANDED,  // the engine tests image pages and its scan against it
  };
  enum MarkTableRefusal : uint8_t {
    REFUSAL_RAISES,       // ERR_RUNTIME "No Enough Memory!"
    REFUSAL_LEAVES_NONE,  // the scheme goes on without a table
  };

  // Only while there is a table: the engine's scan reads it.
  bool HasSpecialBBmark() override { return m_use == MARKS_HANDED && m_mark_table; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_mark_table; }

  SpecialBBmarkTable m_mark_table;

 protected:
  BBMgr_SkipMarkTable(MarkTableUse use, BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_SkipMarkTable() override;

  // A table of entries codes, all 0 but the last (the terminator), when there is none
  // yet. True when a new table was made; false when there was one already or the host
  // refused it (and refusal lets the scheme go on).
  bool MarkTableCreate(uint32_t entries, MarkTableRefusal refusal);
  // Writes the layout's codes for this bus into the table; the entries not named keep
  // their code. An entry at or past the terminator raises ERR_RUNTIME.
  void MarkTableFill(const SpecialBBmarkLayout& layout);

 private:
  MarkTableUse m_use;
};
