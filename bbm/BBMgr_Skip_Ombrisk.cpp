#include "BBMgr_Skip_Ombrisk.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {

// The target tests spare bytes 5, 21, 37 and 53 (one per 512-byte sector) on a byte bus.
constexpr SpecialBBmarkCode kByteBus[] = {{5, 4}, {21, 4}, {37, 4}, {53, 4}};
constexpr SpecialBBmarkCode kWordBus[] = {{0, 1}};
constexpr RequiredGoodLayout kLayout{"BBMgr_Skip_Ombrisk", false, 0, 10, {kByteBus, kWordBus}};

}  // namespace

BBMgr_Skip_Ombrisk::BBMgr_Skip_Ombrisk(BB_SCHEME_CTOR_PARAMS) : BBMgr_RequiredGoodSkip(kLayout, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_Ombrisk::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_Ombrisk>(params); }

BBMgr_Skip_Ombrisk::~BBMgr_Skip_Ombrisk() { dbgprintf("BBMgr_Skip_Ombrisk: dtor\n"); }

BB_SCHEME_MODULE(88, "Skip_Ombrisk", BBMgr_Skip_Ombrisk::Construct)
