// Scheme 173, "Generic MPF NFC_IMX_ECC & BBT": up to 16 QMP partitions, each skipping its
// bad blocks, the last used one a table area whose top good block takes the device's last
// logical block. Its page 0 carries the chip's table ("Bbt0") in the Hamming form of the
// older i.MX controller, built on the template page that the image holds there; every other
// page carries the image. The block is programmed before the image; at the scan a table
// left in the chip's last four blocks replaces the factory marks.
#pragma once

#include "MpfTableFamily.h"

class BBMgr_GMPF_NFC_IMX_ECC_BBT : public BBMgr_MpfTableFamily {
 public:
  static constexpr LinBBTFormat kTableFormat{LinBBT::HAMMING_FORM, 0, LinBBT::CODE_HAMMING, 0, LinBBT::SWAP_PAGE};
  // What the image's page must start with: "Bbt0", 01, FF.
  static constexpr uint8_t kTemplate[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};

  explicit BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // Page 0 of logical block n - 1: every DUT's table on the image's page, which must start
  // with the template (else ERR_CONFIG "Bbt0 Signature not found in image.bin").
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

 protected:
  void SettingsRead() override;
};
