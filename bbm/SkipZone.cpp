#include "SkipZone.h"

#include "ErrorCodes.h"
#include "Raise.h"

BBMgr_ZoneSkip::BBMgr_ZoneSkip(const ZoneSkipLayout& layout, BB_SCHEME_CTOR_PARAMS)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_zones(0), m_layout(layout) {}

bool BBMgr_ZoneSkip::Initialize() {
  ZonesCount();
  if (m_zones == 0)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Device does not contain the correct number of blocks for this method");
  return BadBlockMgr::Initialize();
}

uint32_t BBMgr_ZoneSkip::ZoneOf(uint32_t logical) const {
  const uint32_t extra = m_layout.zone0_extra;
  return logical < kZoneLogical + extra ? 0 : (logical - extra) / kZoneLogical;
}

void BBMgr_ZoneSkip::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const uint32_t zone = ZoneOf(logical);
  const uint64_t candidate = zone == 0 ? logical : uint64_t{logical} + kZoneSpare * uint64_t{zone} - m_layout.zone0_extra;
  const uint64_t zone_start = uint64_t{zone} * kZoneBlocks;
  if (candidate >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  SkipTranslate(static_cast<uint32_t>(candidate), phys, static_cast<uint32_t>(zone_start), SKIP_CHECK_ALL_DUTS);
  const uint64_t zone_end = zone_start + kZoneBlocks < m_dev_blocks ? zone_start + kZoneBlocks : m_dev_blocks;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (phys[d] >= zone_end) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
}

uint32_t BBMgr_ZoneSkip::NumBlocksProgGet() {
  const uint32_t spare = kZoneSpare * m_zones - m_layout.zone0_extra;
  const uint32_t usable = m_dev_blocks - spare;
  return m_img_blocks < usable ? m_img_blocks : usable;
}
