// Scheme 215, "Skip with Partition V21 style": scheme 66's layout (28 SMP partitions,
// blocks outside them left out, the 64-entry mark table) with a special range of
// logical blocks, given in blocks, handled in pairs: two consecutive logical blocks go
// to two consecutive physical blocks, and a physical pair is passed over whole when
// either of its blocks is bad. The range applies to the partition that holds it whole.
#pragma once

#include "SmpFamily.h"

class BBMgr_SkipMPF_V21 : public BBMgr_SmpFamily {
 public:
  static constexpr const char* kRangeStartName = "SWP: Special Range Start Block";
  static constexpr const char* kRangeEndName = "SWP: Special Range End Block";

  explicit BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  uint32_t m_special_range_start = 509;
  uint32_t m_special_range_end = 3708;

 protected:
  // The range, refused with an odd number of blocks.
  void SettingsRead() override;
  void Walk(std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad) const override;
};
