#include "BBMgr_Skip_PrivateArea.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "SkipSupport.h"
#include "ose/dbgprintf.h"

BBMgr_Skip_PRA::BBMgr_Skip_PRA(BB_SCHEME_CTOR_PARAMS) : BBMgr_SkipLayout(BB_SCHEME_CTOR_ARGS), m_private_blocks(33) {}

BadBlockMgr* BBMgr_Skip_PRA::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_PRA>(params); }

bool BBMgr_Skip_PRA::Initialize() {
  dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
  BadBlockMgr::Initialize();
  RequireLargePage(*this);
  uint32_t blocks = 0;
  if (!m_prog_api_p->SFValueGet("Blocks of Private Area", &blocks))
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Missed Special Feature 'Blocks of Private Area'");
  if (blocks > m_dev_blocks - m_blk_bad_max)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "the value of 'Blocks of Private Area' is over range!");
  m_private_blocks = blocks;
  dbgprintf("Blocks of Private Area=#%d\n", static_cast<int>(blocks));
  return true;
}

uint32_t BBMgr_Skip_PRA::NumBlocksProgGet() { return m_img_blocks < m_private_blocks ? m_img_blocks : m_private_blocks; }

BBMgr_Skip_PRA::~BBMgr_Skip_PRA() { dbgprintf("BBMgr_Skip_PRA: dtor\n"); }

BB_SCHEME_MODULE(107, "Skip Bad Blocks within PrivateArea", BBMgr_Skip_PRA::Construct)
