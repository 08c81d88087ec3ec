// Scheme 203, "Mixed style Multiple Partition" (the display name of scheme 156 too): a
// compact image of 4 boot blocks and then the file system's data, onto a device with
// an 8-block boot area and a file-system partition from block 8 to the end. Each
// partition skips its own bad blocks; image block 4 is the file system's first block.
//
// Beyond the layout:
//  - a file-system length larger than its partition is refused (ERR_RUNTIME "Invalid
//    partition setting: Wrenfield FileSystem Partition Length");
//  - a data block that a DUT's bad blocks push past its partition's end (the host went
//    on after the report) gets no data on that DUT, and the blank check passes it by.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"

class BBMgr_WrenfieldSkipType : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BlockNumTranslate;

  static constexpr const char* kLengthName = "Wrenfield FileSystem Partition Length";
  static constexpr uint32_t kBootBlocks = 4;  // image blocks of the boot area
  static constexpr uint32_t kFsStart = 8;

  explicit BBMgr_WrenfieldSkipType(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The partitions, the file-system length, the selection (one commit), the maps.
  bool Initialize() override;
  // The maps; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks (true: true), then the maps; false.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return m_data_short; }
  ~BBMgr_WrenfieldSkipType() override;

  void MapBlocks();

  uint32_t m_part_start[2] = {};
  uint32_t m_part_end[2] = {};
  uint32_t m_part_length[2] = {};
  uint32_t m_part_maxBB[2] = {};
  uint32_t m_part_bad_cnt[kDuts][2] = {};
  uint32_t* m_block_map[kDuts] = {};  // host memory, m_dev_blocks entries each

 private:
  bool m_data_short = false;
};
