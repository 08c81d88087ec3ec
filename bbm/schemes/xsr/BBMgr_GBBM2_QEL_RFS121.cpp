#include "BBMgr_GBBM2_QEL_RFS121.h"

#include "BBSchemeRegistry.h"
#include "XsrCodes.h"
#include "ose/dbgprintf.h"

namespace {

void CodeAt8(const uint8_t* sector, uint8_t* spare) { BBMgr_GBBM2_QEL_RFS121::GetECC(sector, spare + 8); }

constexpr GbbmSetDesc kSet = [] {
  GbbmSetDesc d;
  d.form = GbbmForm::kSixBlocks;
  d.page1 = GbbmPage1::kPartInfo;
  d.spare16 = GbbmSpare16::kMarks5And21;
  d.large_code = CodeAt8;
  return d;
}();
static_assert(GbbmSetDescValid(kSet));
constexpr XsrPageTable kPages{};

}  // namespace

BBMgr_GBBM2_QEL_RFS121::BBMgr_GBBM2_QEL_RFS121(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_XsrFamily(kSet, kPages, true, false, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GBBM2_QEL_RFS121::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_GBBM2_QEL_RFS121>(params);
}

BBMgr_GBBM2_QEL_RFS121::~BBMgr_GBBM2_QEL_RFS121() { dbgprintf("BBMgr_GBBM2_QEL_RFS121: dtor\n"); }

void BBMgr_GBBM2_QEL_RFS121::GetECC(const uint8_t* sector, uint8_t* code) { XsrCode4(sector, code); }

bool BBMgr_GBBM2_QEL_RFS121::Initialize() {
  InitializePartInfo();
  XsrInitialize();
  return true;
}

BB_SCHEME_MODULE(77, "Samsung GBBM2.2 For QEL File", BBMgr_GBBM2_QEL_RFS121::Construct)
