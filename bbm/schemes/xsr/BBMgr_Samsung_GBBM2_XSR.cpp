#include "BBMgr_Samsung_GBBM2_XSR.h"

#include "BBSchemeRegistry.h"
#include "XsrCodes.h"
#include "ose/dbgprintf.h"

namespace {

// e0 e1 e2 stored as e1, e0, FF, e2.
void CodeAt8(const uint8_t* sector, uint8_t* spare) {
  uint8_t e[3];
  BBMgr_Samsung_GBBM2_XSR::ECC_GenM(sector, e);
  spare[8] = e[1], spare[9] = e[0], spare[10] = 0xFF, spare[11] = e[2];
}

constexpr GbbmSetDesc kSet = [] {
  GbbmSetDesc d;
  d.page1 = GbbmPage1::kPartInfo;
  d.parti_signature = "PARTI\0\0\0";
  d.parti_fill = 0x00;
  d.locked_map_byte2 = 0x00;
  d.spare16 = GbbmSpare16::kMarks5And21;
  return d;
}();
static_assert(GbbmSetDescValid(kSet));

constexpr XsrPageTable kPages = [] {
  XsrPageTable t;
  t.upcb_k = 0;
  t.lpcb_k = 2;
  t.upcb_tail = kGbbmMarker;
  t.code = {CodeAt8, true};
  t.composed_2048_words = false;
  return t;
}();

}  // namespace

BBMgr_Samsung_GBBM2_XSR::BBMgr_Samsung_GBBM2_XSR(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_XsrFamily(kSet, kPages, true, true, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Samsung_GBBM2_XSR::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Samsung_GBBM2_XSR>(params);
}

BBMgr_Samsung_GBBM2_XSR::~BBMgr_Samsung_GBBM2_XSR() { dbgprintf("BBMgr_Samsung_GBBM2_XSR: dtor\n"); }

void BBMgr_Samsung_GBBM2_XSR::ECC_GenM(const uint8_t* sector, uint8_t* code) { EccGenM16(sector, code); }

bool BBMgr_Samsung_GBBM2_XSR::Initialize() {
  dbgprintf("OK1\n");
  InitializePartInfo();
  dbgprintf("OK1\n");
  XsrInitialize();
  return true;
}

BB_SCHEME_MODULE(262, "Samsung GBBM2 XSR", BBMgr_Samsung_GBBM2_XSR::Construct)
