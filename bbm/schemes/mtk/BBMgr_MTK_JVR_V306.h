// Scheme 185, "MTK JVR/TQ7/RM3 Style V306": scheme 178 with a B-image partition next to
// the U-image, FDM 5.0 code partitions rotated by one block on request, the ex-header
// patched per page into one buffer, and the FDM 5.0 replacement records emptied for new
// devices.
#pragma once

#include "BBMgr_MTK_JVR.h"

class BBMgr_MTK_JVR_V306 : public BBMgr_MTK_JVR {
 public:
  enum : uint32_t {
    ATTR_ROTATE = 0x40,  // FDM 5.0: the partition's first block goes last
    ATTR_B_IMAGE = 0x80,
  };

  BBMgr_MTK_JVR_V306(BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_MTK_JVR_V306() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void NewDevicesNotify() override;

  int32_t m_uimage_idx = -1;
  uint8_t* m_ex_header_one = nullptr;  // the one ex-header buffer, patched per socket

 protected:
  void CodeImagesCheck() override;
  void ListPlanGet(ListPlan& plan) const override;
  // Mode 1: a U-image before the B-image in the first half, the B-image in the second.
  void SpaceExtraGet(uint32_t dut, uint8_t extra[16]) const override;
  void PartitionPlaced(uint32_t dut, uint32_t partition) override;
  bool ExHeadersAtPowerUp() const override { return false; }
  const uint8_t* ExHeaderFor(uint32_t dut) override;
};
