// Shared by the engine's source files only.
#pragma once

#include <cstdint>

#include "AlgorithmTypes.h"
#include "ErrorCodes.h"

// Every raise of the engine names the engine, whichever of its files raises it.
inline constexpr const char* kStdNandSource = "StdNand";
#define ENGINE_RAISE(code, ...) Raise((code), __LINE__, kStdNandSource, __VA_ARGS__)

// The host's socket states.
inline constexpr uint32_t kSocketStateOn = 1;
inline constexpr uint32_t kSocketStateOff = 4;

// Pins the power sequences drive beside the NAND control pins.
inline constexpr PIN_NAME_E kPinWp = PIN_WP;
inline constexpr PIN_NAME_E kPin179 = static_cast<PIN_NAME_E>(179);

// Settings the engine reads.
namespace stdnand_setting {
inline constexpr const char* kMaxBad = "BB: max allowed";
inline constexpr const char* kMarkPosition = "BB: mark position";
inline constexpr const char* kMarkMask = "BB: mark mask";
inline constexpr const char* kCheckMarkInData = "Check BB Marker In DataFile";
inline constexpr const char* kErrBits = "Error bits allowed in one page";
inline constexpr const char* kForceOtpBlank = "Force OTP Blank Check";
inline constexpr const char* kHandlingType = "Bad block handling type";
inline constexpr const char* kFill00 = "Fill00 to Initial BB";
inline constexpr const char* kVerifyAfterProg = "Verify After Programming";
inline constexpr const char* kVerifyLevel = "Verify Level";
inline constexpr const char* kSkipFreePages = "Skip Free Pages";
inline constexpr const char* kSkipLastFree = "Skip Last Free Space";
inline constexpr const char* kDetection = "bad block detection";
inline constexpr const char* kSafetyIdOff = "forcely close safety ID check";
inline constexpr const char* kHardwareEcc = "Hardware ECC";
inline constexpr const char* kDisableZk = "Disable Zeph-Kinter";
inline constexpr const char* kExtraIdCount = "extra ID: check extra IDs";
inline constexpr const char* kExtraIdValue = "extra ID: %dth ID value";
}  // namespace stdnand_setting

// NAND commands.
namespace nand_cmd {
inline constexpr uint8_t kRead = 0x00;
inline constexpr uint8_t kReadConfirm = 0x30;
inline constexpr uint8_t kReadSpare = 0x50;
inline constexpr uint8_t kReadStatus = 0x70;
inline constexpr uint8_t kProgram = 0x80;
inline constexpr uint8_t kProgramConfirm = 0x10;
inline constexpr uint8_t kReadId = 0x90;
inline constexpr uint8_t kReset = 0xFF;
}  // namespace nand_cmd

// Option bits of DEVPARMS.
namespace dev_flag {
inline constexpr uint32_t kCmdTwoCycleRead = 0x11;
inline constexpr uint32_t kCmdMaskPageData8 = 0x10;
inline constexpr uint32_t kCmdMaskAddress = 0x100;
inline constexpr uint32_t kCmdCeToggle = 0x10000;
inline constexpr uint32_t kCmdReadyBitChosen = 0x800000;
inline constexpr uint32_t kTimingResetBeforeProgram = 0x1;
inline constexpr uint32_t kTimingResetInIdLoop = 0x2;
inline constexpr uint32_t kTimingResetBeforeRead = 0x4;
inline constexpr uint32_t kTimingDriveFFBeforeSwitch = 0x20;
inline constexpr uint32_t kTimingResetBeforeMarkRead = 0x40;
inline constexpr uint32_t kChipStatusAgain = 0x2;
inline constexpr uint32_t kChipForceStdPath = 0x4;
inline constexpr uint32_t kChipZeroMarkIsBad = 0x80;
inline constexpr uint32_t kChipSubtractStartBlock = 0x1000;
inline constexpr uint32_t kChipMarkPages = 0x2070;
inline constexpr uint32_t kChipSupply3First = 0x80000000;
}  // namespace dev_flag
