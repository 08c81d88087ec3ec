/*
 * Binds the shared list layout to its own format, decides whether the list needs a block beyond
 * the image, and keeps that last block selected.
 */
#include "BBMgr_MODE5.h"

#include "BBSchemeRegistry.h"

namespace {

const QuorvaneListLayout::ListFormat kFormat{"NAND002GMODE5", 2, 20};

}  // namespace

BBMgr_MODE5::BBMgr_MODE5(BB_SCHEME_CTOR_PARAMS) : QuorvaneListLayout(BB_SCHEME_CTOR_ARGS, kFormat) {}

BadBlockMgr* BBMgr_MODE5::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MODE5>(params); }

uint32_t BBMgr_MODE5::NumBlocksProgGet() {
  const uint32_t room = ImageRoom();
  // Summed in 64 bits so it cannot wrap. For 100 image blocks, offset 0 and 20 allowed bad blocks,
  // a chip needs at least 122 blocks to take this path.
  if (room == m_img_blocks && uint64_t{m_img_blocks} + m_dwBlocksOffset + m_blk_bad_max + 1 < m_dev_blocks) return room;
  return room + (HasListBlock() ? 1 : 0);
}

bool BBMgr_MODE5::Initialize() {
  QuorvaneListLayout::Initialize();
  const uint32_t last = NumBlocksProgGet() - 1;
  m_prog_api_p->SectorSelectSet(1, last, 1);
  m_prog_api_p->SectorSelectSet(0, last, 1);
  m_prog_api_p->SectorSelectCommit();
  return true;
}

BB_SCHEME_MODULE(72, "Quorvane Mode5 style", BBMgr_MODE5::Construct)
