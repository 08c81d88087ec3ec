#include "BBMgr_Drommel_Nav_Skip.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kTableEntries = 64;
constexpr SpecialBBmarkCode kByteBus[] = {{5, 3}};
constexpr SpecialBBmarkLayout kMarks{kByteBus, {}, false};

}  // namespace

BBMgr_Drommel_Nav_Skip::BBMgr_Drommel_Nav_Skip(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMarkTable(MARKS_HANDED, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Drommel_Nav_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Drommel_Nav_Skip>(params);
}

bool BBMgr_Drommel_Nav_Skip::Initialize() {
  if (MarkTableCreate(kTableEntries, REFUSAL_RAISES)) MarkTableFill(kMarks);
  return BadBlockMgr::Initialize();
}

BBMgr_Drommel_Nav_Skip::~BBMgr_Drommel_Nav_Skip() { dbgprintf("BBMgr_Drommel_Nav_Skip: dtor\n"); }

BB_SCHEME_MODULE(150, "Drommel Navigation large blocks", BBMgr_Drommel_Nav_Skip::Construct)
