// The skip layout for MLC chips whose target writes its own data into certain pages of
// the first good block later: those pages of logical block 0 are left erased on every
// chip (not programmed, not compared), wherever logical block 0 lies.
#pragma once

#include <cstdint>
#include <span>

#include "BBMgr_Skip.h"

class BBMgr_SkipPageHoles : public BBMgr_SkipLayout {
 public:
  // The base window with its range checks; then null pointers on a hole page of
  // logical block 0.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

 protected:
  BBMgr_SkipPageHoles(std::span<const uint32_t> holes, BB_SCHEME_CTOR_PARAMS);

 private:
  std::span<const uint32_t> m_holes;
};

// The hole pages of the MLC schemes.
inline constexpr uint32_t kMlcHoles[] = {2, 3, 4, 5, 126, 127};
inline constexpr uint32_t kMlc2Holes[] = {4, 5, 6, 7, 8, 9, 126, 127};
