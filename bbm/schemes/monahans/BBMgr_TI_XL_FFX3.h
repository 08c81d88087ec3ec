// Scheme 141, "TI X-Loader and FFX3.0": two boot images, each in a stretch of blocks with
// padding behind it that absorbs its bad blocks (skipped, not replaced), followed by a
// FlashFX Pro 3.0 partition to the chip's end whose bad blocks are replaced from the
// reserved area at the top and recorded, relative to the partition's start, in the two
// map pages of each socket.
#pragma once

#include "schemes/monahans/DatalightBMPv3.h"

class BBMgr_TI_XL_FFX3 : public DatalightMapScheme {
 public:
  BBMgr_TI_XL_FFX3(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  // Below the partition the DUT's boot map, from it the map layout's translation.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  bool BadBlocksReadNotify() override;
  bool BMPBufferGenerate() override;
  ~BBMgr_TI_XL_FFX3() override;
  // The boot images' blocks on each DUT, skipping its bad blocks.
  void MapBlocks();

  uint32_t* m_boot_map[4];
  uint32_t m_pad1_blocks;
  uint32_t m_pad2_blocks;
  uint32_t m_img1_start;
  uint32_t m_img2_start;
  uint32_t m_fs_start;
  uint32_t m_img1_blocks;
  uint32_t m_img2_blocks;
  const char* m_img1_start_name;
  const char* m_img2_start_name;
  const char* m_fs_start_name;
  const char* m_img1_blocks_name;
  const char* m_img2_blocks_name;
};
