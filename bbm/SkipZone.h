// The zone skip layout: the device in zones of 1024 physical blocks, each holding 1000
// logical blocks, so that the 24 spare blocks of a zone absorb its own bad blocks and a
// bad block shifts only the logical blocks of its zone. The last zone is cut at the
// device end.
//
// A zone with more bad blocks than spare blocks has no place for its last logical
// blocks: their translation raises ERR_ADDRESS (no message) for any DUT, as a
// translation past the device end does, instead of running onto the next zone's blocks.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

// How a scheme numbers its logical blocks into the zones.
struct ZoneSkipLayout {
  // Logical blocks zone 0 holds beyond 1000; the other zones start that much later.
  uint32_t zone0_extra;
};

class BBMgr_ZoneSkip : public BadBlockMgr {
 public:
  static constexpr uint32_t kZoneBlocks = 1024;
  static constexpr uint32_t kZoneLogical = 1000;
  static constexpr uint32_t kZoneSpare = kZoneBlocks - kZoneLogical;

  // Device below one zone: ERR_RUNTIME; then the base's.
  bool Initialize() override;
  // The zone's first candidate, skipped over the DUT's bad blocks from the zone start.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // min(image blocks, device blocks - the zones' spare blocks).
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }

  // The zone of a logical block.
  uint32_t ZoneOf(uint32_t logical) const;

  uint16_t m_zones;  // whole zones of the device

 protected:
  BBMgr_ZoneSkip(const ZoneSkipLayout& layout, BB_SCHEME_CTOR_PARAMS);
  void ZonesCount() { m_zones = static_cast<uint16_t>(m_dev_blocks / kZoneBlocks); }

 private:
  const ZoneSkipLayout& m_layout;
};
