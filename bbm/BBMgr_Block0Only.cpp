#include "BBMgr_Block0Only.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "SkipSupport.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kSelectProgram = 1;  // program, verify and read

}  // namespace

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_Block0OnlyType: construct\n");
}

BadBlockMgr* BBMgr_Block0OnlyType::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Block0OnlyType>(params);
}

bool BBMgr_Block0OnlyType::Initialize() {
  dbgprintf("*******StdNand was built at %s*******************\n", ModuleBuildTime());
  BadBlockMgr::Initialize();
  m_prog_api_p->SectorSelectSet(kSelectProgram, 0, 1);
  for (uint32_t block = 1; block + 1 < m_dev_blocks; ++block) m_prog_api_p->SectorSelectSet(kSelectProgram, block, 0);
  m_prog_api_p->SectorSelectCommit();
  return true;
}

uint32_t BBMgr_Block0OnlyType::NumBlocksProgGet() { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }

void BBMgr_Block0OnlyType::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t low) {
  if (m_dev_blocks == 0 || logical != m_dev_blocks - 1) {
    BBMgr_Skip::BlockNumTranslate(logical, phys, low);
    return;
  }
  // Skipping from the bottom would run the last block past the device end on any chip
  // with a bad block; its place is the chip's last good block.
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = SkipFromTop(d, logical);
    if (phys[d] >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
}

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { dbgprintf("BBMgr_Block0OnlyType: dtor\n"); }

BB_SCHEME_MODULE(209, "Block 0 Only", BBMgr_Block0OnlyType::Construct)
