/*
 * Fills the device records for the OTP tests and derives the chip model from the same constants,
 * so that both agree on size, address style and OTP commands. The constructor lays out the sector
 * table first, then the OTP record; Chip reads the finished records.
 */
#include "OtpDevice.h"

#include <algorithm>

#include "DeviceDef.h"

namespace test_devices {

OtpDevice::OtpDevice(OtpVariant v) : variant(v) {
  parms = DeviceDef::_parms;
  parms.maker_id = 0x2C;
  parms.device_id = 0xB1;
  parms.num_sectors = kSectors;
  pins = DeviceDef::_pins;
  params = DeviceDef::alg_params;
  params.dev_blocks = kBlocks;
  params.img_blocks = kImageBlocks;
  params.max_bad_blocks = 4;
  if (v == OtpVariant::kStyle0NoSequence) params.ale_style = 0;

  uint32_t word = 0;
  // last is inclusive: block 0 is words 0 to 67583 and block 1 starts at 67584.
  for (uint32_t b = 0; b < kBlocks; ++b, word += kBlockWords) sects[b] = {word, word + kBlockWords - 1};
  for (uint32_t i = 0; i < kEntries; ++i) {
    sects[kBlocks + i] = {word, word + kOtpSectorWords[i] - 1};
    word += kOtpSectorWords[i];
    entries[i] = {kBlocks + i, kOtpBlock, i, kOtpColumns[i]};
  }
  parms.dev_size_words = word;

  otp = {};
  otp.num_entries = kEntries;
  if (v == OtpVariant::kStandard) {
    otp.entry_seq_count = sizeof kOtpEnter;
    std::copy(std::begin(kOtpEnter), std::end(kOtpEnter), otp.entry_seq);
  }
  otp.flags = 0x3;
  otp.read_confirm_cmd = 0x30;
  otp.prog_confirm_cmd = 0x10;
  // The record points into this object, so it is valid only while the device lives; a copied
  // record would still point here.
  otp.entries = entries;
}

sim::nand::ChipConfig OtpDevice::Chip() const {
  sim::nand::ChipConfig c = sim::nand::Preset(0x2C);
  c.geometry.blocks = kBlocks;
  c.dies[0].last_block = kBlocks - 1;
  c.geometry.ale_style = params.ale_style;
  if (variant == OtpVariant::kStandard) {
    c.otp.enter.assign(std::begin(kOtpEnter), std::end(kOtpEnter));
    c.otp.read_confirm = otp.read_confirm_cmd;
    c.otp.program_confirm = otp.prog_confirm_cmd;
    c.otp.block = kOtpBlock;
    c.otp.first_page = 0;
    c.otp.pages = kEntries;
  }
  return c;
}

}  // namespace test_devices
