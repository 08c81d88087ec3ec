#include "BBMgr_Skip_MX31.h"

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "ImxSupport.h"
#include "Raise.h"
#include "ecc/Hamming.h"
#include "ose/dbgprintf.h"

namespace {
constexpr uint32_t kPageBytes = 2112;
constexpr uint32_t kSectorBytes = 528;
}  // namespace

BBMgr_Skip_MX31::BBMgr_Skip_MX31(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ImxWKTSkip(
          {{kTopBlocks, "WKT blocks overlap image blocks on Skt", THIS_MODULE}, kAreaBytes, kCopyPages, 16},
          BB_SCHEME_CTOR_ARGS) {
  MarkerOffsetSettingApply(48);
}

BadBlockMgr* BBMgr_Skip_MX31::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MX31>(params); }

BBMgr_Skip_MX31::~BBMgr_Skip_MX31() { dbgprintf("BBMgr_Skip_MX31: dtor\n"); }

bool BBMgr_Skip_MX31::Initialize() {
  BadBlockMgr::Initialize();
  if (m_page_bytes != kPageBytes) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kImxGeometryMessage);
  MapsAllocate();
  const uint32_t reserve_start = BodyBlocks() - kTopBlocks;
  for (uint32_t i = 0; i < m_dev_blocks; ++i) m_prog_api_p->SectorSelectSet(1, i, i < reserve_start || i >= TopStart());
  m_prog_api_p->SectorSelectCommit();
  if (!DescriptorSourceLoad()) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  EntriesKeep();
  return true;
}

void BBMgr_Skip_MX31::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  if (!CopyPageGet(block, page, mode, data)) ImagePageGet(block, page, mode, data, info);
}

void BBMgr_Skip_MX31::CopyFinish(uint8_t* copy) {
  for (uint32_t s = 0; s < kCodedSectors; ++s) {
    uint8_t* sector = copy + kSectorBytes * s;
    const uint32_t main_code = make_ecc_512byte(sector);
    for (uint32_t i = 0; i < 3; ++i) sector[518 + i] = static_cast<uint8_t>(main_code >> (8 * i));
    StoreLE16(sector + 521, static_cast<uint16_t>(make_ecc_3byte(sector + 512)));
  }
}

BB_SCHEME_MODULE(134, "Skip_MX31", BBMgr_Skip_MX31::Construct)
