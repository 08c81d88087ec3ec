// Scheme 142, "FlashFX Pro 3.0 with MarvelECC": the FlashFX Pro 3.0 layout of scheme 76 with
// the map written in sequence from the top (the pair walk of DatalightMapScheme, then each
// bad user block's replacement, a listed block met on the way marked bad), and every map
// page carrying the Monahans 6-byte code of each 512-byte sector at spare byte 40 + 6n.
#pragma once

#include "schemes/monahans/DatalightBMPv3.h"

class BBMgrDatalight_v3MVECC : public DatalightMapScheme {
 public:
  BBMgrDatalight_v3MVECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  bool BadBlocksReadNotify() override { return MapsBuild(); }
  bool BMPBufferGenerate() override;
  void ECC_Monahans_6BYTE(const uint8_t* sector, uint8_t* ecc, uint8_t word_size);
  ~BBMgrDatalight_v3MVECC() override;
};
