#include "DeviceDef.h"

namespace DeviceDef {
namespace {

constexpr uint32_t kBlocks = 1024;
constexpr uint32_t kPagesPerBlock = 64;
constexpr uint32_t kMainWords = 1024;
constexpr uint32_t kSpareWords = 32;
constexpr uint32_t kBlockWords = kPagesPerBlock * (kMainWords + kSpareWords);

// Pin kinds as the host reads them.
constexpr uint32_t kKindUnused = 0;
constexpr uint32_t kKindControl = 1;
constexpr uint32_t kKindData = 4;
constexpr uint32_t kKindPower = 10;
constexpr uint32_t kKindGround = 11;

struct UsedPin {
  uint32_t position;
  uint32_t signal;
  uint32_t kind;
};

constexpr UsedPin kUsedPins[] = {
    {3, 3, kKindGround},   {4, 1, kKindPower},    {11, 189, kKindControl}, {12, 8, kKindControl},
    {19, 188, kKindControl}, {20, 10, kKindControl}, {27, 187, kKindControl}, {28, 15, kKindControl},
    {35, 12, kKindControl},
    {59, 32, kKindData},  {60, 34, kKindData},  {61, 36, kKindData},  {62, 38, kKindData},
    {67, 96, kKindData},  {68, 98, kKindData},  {69, 100, kKindData}, {70, 102, kKindData},
    {75, 33, kKindData},  {76, 35, kKindData},  {77, 37, kKindData},  {78, 39, kKindData},
    {83, 97, kKindData},  {84, 99, kKindData},  {85, 101, kKindData}, {86, 103, kKindData},
    {91, 3, kKindGround}, {92, 1, kKindPower},  {93, 1, kKindPower},  {94, 3, kKindGround},
};

constexpr DEVPINS MakePins() {
  DEVPINS pins{};
  for (auto& entry : pins.pin) entry = {PIN_UNUSED, kKindUnused};
  for (const UsedPin& used : kUsedPins) pins.pin[used.position] = {static_cast<PIN_NAME_E>(used.signal), used.kind};
  return pins;
}

constexpr TDeviceIdTable IdSet(uint16_t maker, uint16_t device, uint32_t bbmark, uint32_t cmd, uint32_t chip) {
  return {maker, device, 2, bbmark, cmd, 0, chip};
}

}  // namespace

constinit DEVPARMS _parms = {
    .host_kind = 1,
    .adapter_no = 311,
    .host_bytes = {0x64, 0},
    .maker_id = 0,
    .device_id = 0,
    .bus_width = 16,
    .host_byte = 0,
    .dev_size_words = kBlocks * kBlockWords,
    .num_sectors = kBlocks,
    .num_pins = kDevPinCount,
    .supply_levels = {185, 800, 170},
    .host_word12 = 0,
    .erase_timeout = 30000,
    .prog_timeout = 750,
    .host_word15 = 3,
    .bbmark_word = 0x8000,
    .cmd_flags = 0x1,
    .timing_flags = 0,
    .chip_flags = 0,
    .host_words20 = {},
};

constinit const StdNandParamsPins alg_params = {
    .dev_blocks = kBlocks,
    .img_blocks = kBlocks,
    .pages_per_block = kPagesPerBlock,
    .max_bad_blocks = 20,
    .main_words = kMainWords,
    .spare_words = kSpareWords,
    .ale_style = 2,
    .read_timeout = 30,
    .reset_timeout = 500,
    .pin_we = PIN_WE_10,
    .pin_oe = PIN_OE_187,
    .pin_ale = PIN_ALE_188,
    .pin_cle = PIN_CLE_189,
    .pin_ce = PIN_CE,
    .pin_se = PIN_NONE,
    .bbtype_param_name = nullptr,
    .block_offset = 0,
    .reserved0 = 0,
    .fpga_wait_states = 0,
    .reserved1 = {},
};

constinit DEVPINS _pins = MakePins();

constinit DEVSECTORS _sects[kSectEntries] = {
    {0, kBlockWords - 1},
    {(kBlocks - 1) * kBlockWords, kBlocks * kBlockWords - 1},
};

constinit const TDeviceIdTable tMTI_IdTable = IdSet(0x2C, 0xB1, 0x8000, 0x1, 0);
constinit const TDeviceIdTable tSAM_IdTable = IdSet(0xEC, 0xB1, 0x8000, 0x1, 0);
constinit const TDeviceIdTable tYARV_IdTable = IdSet(0x01, 0xB1, 0x8000, 0x1, 0x2050);
constinit const TDeviceIdTable tDUMMY_IdTable = IdSet(0xFFFF, 0xFFFF, 0, 0, 0);

constinit const TDeviceIdArray tDevIDArray = {
    3, {&tMTI_IdTable, &tSAM_IdTable, &tYARV_IdTable, &tDUMMY_IdTable, &tDUMMY_IdTable}};

}  // namespace DeviceDef
