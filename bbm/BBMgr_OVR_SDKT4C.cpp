#include "BBMgr_OVR_SDKT4C.h"

#include <cstdio>

#include "BBSchemeRegistry.h"
#include "SkipSupport.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kTableEntries = 7;
constexpr SpecialBBmarkCode kCodes[] = {{0, 3}, {1, 3}, {5, 3}};
constexpr SpecialBBmarkLayout kMarks{kCodes, kCodes, true, "device\tdata width specified niether 16\tnor\t8!?"};

}  // namespace

BBMgr_OVR_SDKT4C::BBMgr_OVR_SDKT4C(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SkipMarkTable(MARKS_HANDED, BB_SCHEME_CTOR_ARGS), m_page_fe(nullptr), m_page_ff(nullptr) {}

BadBlockMgr* BBMgr_OVR_SDKT4C::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_OVR_SDKT4C>(params); }

bool BBMgr_OVR_SDKT4C::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_page_fe) m_page_fe = HeapPageFilled(*this, m_page_sz_bytes, 0xFE);
  if (!m_page_ff) m_page_ff = HeapPageFilled(*this, m_page_sz_bytes, 0xFF);
  if (MarkTableCreate(kTableEntries, REFUSAL_LEAVES_NONE)) MarkTableFill(kMarks);
  return true;
}

bool BBMgr_OVR_SDKT4C::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool refused = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      const uint32_t block = m_bad_blk_list[d][i].block;
      if (block > 1) continue;
      char message[64];
      std::snprintf(message, sizeof message, block == 0 ? "\tMBBS block of DUT%d\tis bad\n" : "\tIFBS block of DUT%d\tis bad\n",
                    static_cast<int>(d + 1));
      m_prog_api_p->EvtLogPost(message);
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 0)) refused = true;
    }
  }
  return refused;
}

BBMgr_OVR_SDKT4C::~BBMgr_OVR_SDKT4C() {
  dbgprintf("BBMgr_OVR_SDKT4C:\tdtor\n");
  heap_free(m_page_fe);
  heap_free(m_page_ff);
}

BB_SCHEME_MODULE(146, "OVR File System for SDKT4C", BBMgr_OVR_SDKT4C::Construct)
