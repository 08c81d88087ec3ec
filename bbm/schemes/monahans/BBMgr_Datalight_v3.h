// Scheme 76, "Datalight FlashFX Pro 3.0": the map layout of DatalightBMPv3.h with a
// reserved area of D x 24 / 1024 blocks. Each socket's map marks the reserved area's bad
// blocks, puts the two map pages on the highest free pair of neighbouring reserved blocks
// and gives the user area's bad blocks the free reserved blocks from the top down.
#pragma once

#include "schemes/monahans/DatalightBMPv3.h"

class BBMgrDatalight_v3 : public DatalightMapScheme {
 public:
  BBMgrDatalight_v3(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  // The framework's check, then the maps of every socket.
  bool BadBlocksReadNotify() override;
  ~BBMgrDatalight_v3() override;

  // Builds the map pages of all four DUTs; true when a report was refused.
  bool BMPBufferGenerate() override;
  // One DUT's map entries and replacements; the upper of its two map blocks.
  virtual uint32_t BlockMapGenerate(int dut, uint32_t* map, bool fromTop);
  // The code of the map page's spare area of scheme 210.
  uint32_t DclEccGenerate(const uint8_t* data, uint32_t count) { return DclEcc(data, count); }

 protected:
  BBMgrDatalight_v3(const char* file, BB_SCHEME_CTOR_PARAMS);
};
