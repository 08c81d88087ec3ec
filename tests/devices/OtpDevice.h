// A small device with OTP areas, for the engine's OTP operations: this build's chip cut
// to 16 blocks, with three OTP entries on host sectors 16-18 after the blocks, and the
// chip model that matches it.
//
// The sector table holds every sector, blocks and OTP areas alike, so that the engine's
// extent lookup takes sizes and positions from it; num_sectors counts them all. The
// image of the device is every sector's words, in sector order: a window over sectors
// [s, t) is the image bytes from SectorByte(s) to SectorByte(t).
//
// Variants: kStandard enters OTP mode with a three-byte sequence and confirms reads and
// programs; kStyle0NoSequence has address style 0 (one column cycle, two row cycles)
// and an empty sequence, so its entries reach the ordinary pages they name, those of a
// block outside the image.
#pragma once

#include <cstdint>
#include <vector>

#include "DeviceRecords.h"
#include "nand/NandConfig.h"

namespace test_devices {

enum class OtpVariant { kStandard, kStyle0NoSequence };

struct OtpDevice {
  static constexpr uint32_t kBlocks = 16;
  static constexpr uint32_t kImageBlocks = 15;  // the entries' block is outside the image
  static constexpr uint32_t kPages = 64;
  static constexpr uint32_t kMainWords = 1024, kSpareWords = 32;
  static constexpr uint32_t kPageWords = kMainWords + kSpareWords;
  static constexpr uint32_t kBlockWords = kPages * kPageWords;
  static constexpr uint32_t kEntries = 3;
  static constexpr uint32_t kSectors = kBlocks + kEntries;
  static constexpr uint32_t kOtpBlock = kBlocks - 1;

  explicit OtpDevice(OtpVariant variant = OtpVariant::kStandard);
  OtpDevice(const OtpDevice&) = delete;
  OtpDevice& operator=(const OtpDevice&) = delete;

  // The chip every socket holds.
  sim::nand::ChipConfig Chip() const;

  // Sector extents in bus words, from the sector table; bytes = words x 2.
  uint64_t SectorWord(uint32_t sector) const { return sects[sector].first; }
  uint64_t SectorWords(uint32_t sector) const { return uint64_t{sects[sector].last} - sects[sector].first + 1; }
  uint64_t SectorByte(uint32_t sector) const { return 2 * (sector < kSectors ? SectorWord(sector) : EndWord()); }
  uint64_t ImageBytes() const { return 2 * EndWord(); }
  uint64_t EndWord() const { return uint64_t{sects[kSectors - 1].last} + 1; }

  OtpVariant variant;
  DEVPARMS parms;
  DEVPINS pins;
  DEVSECTORS sects[kSectors];
  StdNandParamsPins params;
  NAND_OTP_Entry entries[kEntries];
  NAND_OTP_Info otp;
};

// The words of each entry's sector: a whole page, half a main area, 64 words from
// column 0x20.
constexpr uint32_t kOtpSectorWords[OtpDevice::kEntries] = {OtpDevice::kPageWords, 512, 64};
constexpr uint32_t kOtpColumns[OtpDevice::kEntries] = {0, 0, 0x20};
constexpr uint8_t kOtpEnter[] = {0x29, 0x17, 0x04};

}  // namespace test_devices
