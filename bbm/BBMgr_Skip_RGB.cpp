#include "BBMgr_Skip_RGB.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

namespace {

constexpr SpecialBBmarkCode kByteBus[] = {{5, 3}};
constexpr SpecialBBmarkCode kWordBus[] = {{0, 1}};
constexpr RequiredGoodLayout kLayout{"BBMgr_Skip_RGB", true, 0, 0, {kByteBus, kWordBus}};

}  // namespace

BBMgr_Skip_RGB::BBMgr_Skip_RGB(BB_SCHEME_CTOR_PARAMS) : BBMgr_RequiredGoodSkip(kLayout, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Skip_RGB::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_RGB>(params); }

BBMgr_Skip_RGB::~BBMgr_Skip_RGB() { dbgprintf("BBMgr_Skip_RGB: dtor\n"); }

BB_SCHEME_MODULE(94, "Skip with Required Good Blocks", BBMgr_Skip_RGB::Construct)
