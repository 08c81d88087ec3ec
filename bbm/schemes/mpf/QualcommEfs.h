// The EFS layouts: a boot/code partition written from block 0 upward and an embedded
// file-system area written from a fixed device block upward, both skipping bad blocks.
// In the image the EFS area starts at an image block of its own; the image blocks
// between the boot/code partition's end and that start are padding, never programmed,
// verified or read. The schemes of the family differ in their power-up checks and in
// whether the padding's blocks are mapped; each scheme class hands its constant
// descriptor to this base.
//
// Beyond the layout, for every scheme of the family:
//  - a boot/code block never takes a block at or above the device EFS start, where the
//    EFS data lies: when the bad blocks below the EFS start leave it none (the host
//    went on after the padding report), that DUT gets no data for it;
//  - a block of the EFS area that falls past the device end is an ERR_ADDRESS at
//    translation on an active DUT, as the skip translation has it.
#pragma once

#include <cstdint>

#include "BBMgr_Qualcomm.h"

// How a DUT's bad-block count is checked against the limits, before the padding check.
enum class EfsCountCheck : uint8_t {
  kTooMany,        // count > max: "Found too many bad blocks: ..."
  kReservedArray,  // count > max or count > padding: "Reserved block array too small, ..."
};

struct EfsSchemeDesc {
  EfsCountCheck count_check;
  bool fs_start_bad_refused;  // a bad block at the device EFS start fails the DUT
  // The padding's image blocks continue the boot/code skip; those that would reach the
  // device EFS start are taken out of erasing. Otherwise they are not mapped.
  bool padding_mapped;
};

class BBMgr_EfsFamily : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BlockNumTranslate;

  static constexpr const char* kDeviceStartName = "EFS: Device Start block";
  static constexpr const char* kImageStartName = "EFS: Image Start block";
  static constexpr const char* kBootSizeName = "EFS: Boot/Code Partition Size";

  // The three settings, the padding, the maps, the padding taken out of programming.
  bool Initialize() override;
  // The DUT's map entry; an unmapped one takes the entry of the block before the image
  // EFS start. ERR_ADDRESS for a block outside the device, and for a result past the
  // device end on an active DUT.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // The base window; no data for a DUT whose map has no block for a boot/code block.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then the family's per DUT; the maps unless the host stopped.
  bool BadBlocksReadNotify() override;
  // While some DUT has no block for a boot/code block.
  bool BBMDisturbBlankCheck() override { return m_boot_short; }
  ~BBMgr_EfsFamily() override;

  void MapBlocks();

  uint32_t m_img_efs_start = 1023;
  uint32_t m_dev_efs_start = 1023;
  uint32_t m_padding = 0;  // device EFS start - boot/code size
  uint32_t m_boot_size = 900;
  const char* m_dev_efs_start_name = kDeviceStartName;
  const char* m_img_efs_start_name = kImageStartName;
  const char* m_boot_size_name = kBootSizeName;
  uint32_t* m_block_map[kDuts] = {};  // host memory, m_dev_blocks entries each

 protected:
  BBMgr_EfsFamily(const EfsSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS);

  const EfsSchemeDesc& m_desc;
  const char* m_module;  // the scheme's module, named in its raises

 private:
  // The checks of one DUT, up to the first that fails (posted and reported); false when
  // the host answered that report with stop.
  bool DutChecked(uint32_t dut);
  // Posts the line and reports the DUT failing; the host's answer.
  bool DutFailed(uint32_t dut, const char* line);

  bool m_boot_short = false;
};
