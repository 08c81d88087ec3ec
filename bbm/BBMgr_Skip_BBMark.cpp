#include "BBMgr_Skip_BBMark.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_BBMark::BBMgr_Skip_BBMark(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipMarkTable(MARKS_HANDED, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_BBMark::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_BBMark>(params); }

bool BBMgr_Skip_BBMark::Initialize() {
  BadBlockMgr::Initialize();
  if (!MarkTableCreate(kTableEntries, REFUSAL_RAISES)) return true;
  uint32_t offset = 0;
  uint32_t masks = 0;
  SFValueGetPrivate("Bad Block Marker Offset", &offset, __LINE__, THIS_MODULE);
  m_prog_api_p->SFValueGet("Bad Block Mark Masks", &masks);
  // The last entry is the terminator: an offset there or beyond has no entry.
  if (offset >= kTableEntries - 1)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Bad Block Marker Offset exceeds mark table size.");

  // On a 16-bit bus the masks choose which part of each marked word is tested.
  static constexpr uint16_t kWordCodes[] = {1, 3, 5};
  const uint16_t word_code = masks < 3 ? kWordCodes[masks] : 0;
  const SpecialBBmarkCode byte_bus[] = {{0, 3}, {5, 3}, {offset, 3}};
  const SpecialBBmarkCode word_bus[] = {{0, word_code}, {5, word_code}, {offset, word_code}};
  MarkTableFill({byte_bus, word_bus});
  return true;
}

BBMgr_Skip_BBMark::~BBMgr_Skip_BBMark() { dbgprintf("BBMgr_Skip_BBMark: dtor\n"); }

BB_SCHEME_MODULE(60, "Skip with Specail Bad Block Mark", BBMgr_Skip_BBMark::Construct)
