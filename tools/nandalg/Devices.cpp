/*
 * Keeps the list of devices the runner can simulate: this build's own, and test devices made by
 * reshaping its records and a simulated chip together. For a test device, DeviceFactory copies the
 * records into one file-wide object and swaps in an algorithm factory that builds the engine from
 * them; its destructor puts the earlier factory back. Since records and saved factory are shared,
 * only one DeviceFactory for a test device may be alive at a time.
 */
#include "Devices.h"

#include "AlgoCreate.h"
#include "DeviceDef.h"
#include "StdNand_AutoID.h"

namespace runner {
namespace {

namespace nand = sim::nand;

// A chip cut to `blocks` blocks, its one die holding them all.
nand::ChipConfig Cut(nand::ChipConfig c, uint32_t blocks) {
  c.geometry.blocks = blocks;
  // Replaces whatever dies the preset had. last_block is inclusive, so blocks must be at least 1.
  c.dies = {nand::DieConfig{}};
  c.dies[0].last_block = blocks - 1;
  return c;
}

// This build's records changed to the chip's geometry, with one identification set.
DeviceRecords RecordsOf(const nand::ChipConfig& chip, uint32_t bbmark_word, uint32_t cmd_flags, uint32_t chip_flags) {
  const nand::Geometry& g = chip.geometry;
  // Spare words count as well: 64 pages of 1024 + 32 words make 67584 words.
  const uint32_t block_words = g.pages_per_block * (g.main_words + g.spare_words);
  DeviceRecords r;
  // Starts from a copy, so fields not set below keep this build's values.
  r.parms = DeviceDef::_parms;
  r.parms.bus_width = static_cast<uint8_t>(g.bus_width);
  r.parms.dev_size_words = g.blocks * block_words;
  r.parms.num_sectors = g.blocks;
  r.parms.maker_id = chip.id_bytes[0];
  r.parms.device_id = chip.id_bytes[1];
  r.parms.bbmark_word = bbmark_word;
  r.parms.cmd_flags = cmd_flags;
  r.parms.chip_flags = chip_flags;
  r.pins = DeviceDef::_pins;
  // Inclusive word ranges of the first and the last block only. With 16 blocks of 67584 words the
  // second is 1013760 to 1081343.
  r.sects[0] = {0, block_words - 1};
  r.sects[1] = {(g.blocks - 1) * block_words, g.blocks * block_words - 1};
  r.params = DeviceDef::alg_params;
  r.params.dev_blocks = g.blocks;
  r.params.img_blocks = g.blocks;
  r.params.max_bad_blocks = g.blocks / 8;  // a reserve the small chips can hold
  r.params.pages_per_block = g.pages_per_block;
  r.params.main_words = g.main_words;
  r.params.spare_words = g.spare_words;
  r.params.ale_style = g.ale_style;
  // Repeats the ids, mark word and flags given to parms, so that identification finds the values
  // the engine started with.
  r.set = {chip.id_bytes[0], chip.id_bytes[1], g.ale_style, bbmark_word, cmd_flags, 0, chip_flags};
  // The pointers in ids.sets are left for TestDeviceAlgorithm to fill, because these records are
  // still copied and a pointer to r.set would not follow.
  r.ids.count = 1;
  return r;
}

Device TestDevice(std::string name, std::string description, nand::ChipConfig chip, DeviceRecords records) {
  Device d;
  d.name = std::move(name);
  d.description = std::move(description);
  d.test_device = true;
  // Everything needed from chip is read before it is moved from below.
  d.geometry = chip.geometry;
  d.adapter.bus_width = chip.geometry.bus_width;
  d.image_blocks = records.params.img_blocks;
  d.chip = std::move(chip);
  d.records = records;
  return d;
}

// Two dies of 8 blocks, each with its own chip enable and device id.
Device TwoDies(bool die_relative) {
  constexpr uint32_t kDieBlocks = 8;
  constexpr uint32_t kSecondCe = 200;
  nand::ChipConfig chip = Cut(nand::Preset(0x2C), 2 * kDieBlocks);
  chip.rows_from_die_start = die_relative;
  // Blocks 0-7 and 8-15, replacing the single die Cut made. The engine's table in r.dies has to
  // describe the same pins, ids and ranges.
  chip.dies = {nand::DieConfig{nand::kCePin, 0xB1, 0, kDieBlocks - 1},
               nand::DieConfig{kSecondCe, 0xB2, kDieBlocks, 2 * kDieBlocks - 1}};
  // The flag and the chip's rows_from_die_start follow the same parameter, so both sides agree on
  // rows: block 8 is the second die's block 0 when counted from the die's start.
  const uint32_t flags = 0x100 | (die_relative ? 0x1000u : 0u);  // dies - 1; SUBTRACT_STARTBLK
  DeviceRecords r = RecordsOf(chip, DeviceDef::_parms.bbmark_word, DeviceDef::_parms.cmd_flags, flags);
  // A nonzero count also makes TestDeviceAlgorithm choose the engine that takes a die table.
  r.die_count = 2;
  r.dies[0] = {0xB1, PIN_CE, 0, kDieBlocks - 1, {}};
  r.dies[1] = {0xB2, static_cast<PIN_NAME_E>(kSecondCe), kDieBlocks, 2 * kDieBlocks - 1, {}};
  return TestDevice(die_relative ? "test-two-dies-relative" : "test-two-dies",
                    std::string("this build's chip as two dies of 8 blocks (CE 8 and 200, ids 0xB1 and 0xB2)") +
                        (die_relative ? ", rows counted from each die's first block" : ""),
                    chip, r);
}

std::vector<Device> MakeDevices() {
  std::vector<Device> devices;
  Device own;
  own.name = "1Gbit-x16";
  own.description = "this build's device: 1024 blocks of 64 pages of 1024 + 32 words, x16, 1.8 V";
  own.chip = nand::Preset(0x2C);
  own.geometry = own.chip.geometry;
  own.image_blocks = DeviceDef::alg_params.img_blocks;
  devices.push_back(own);

  devices.push_back(TwoDies(false));
  devices.push_back(TwoDies(true));

  // Marks at byte 5 (mask 0xFF00): the mark word without its offset bit.
  const nand::ChipConfig x8 = Cut(nand::TestDeviceX8(2048), 16);
  devices.push_back(TestDevice("test-x8-2K",
                               "16 blocks of 128 pages of 2048 + 64 bytes, x8, interrupts masked around cycles "
                               "and data writes",
                               x8, RecordsOf(x8, 0x0000, 0x110, 0)));

  const nand::ChipConfig small = Cut(nand::TestDeviceX16SmallPage(), 64);
  devices.push_back(TestDevice("test-x16-small-page", "64 blocks of 32 pages of 256 + 8 words, x16, one-cycle READ",
                               small, RecordsOf(small, DeviceDef::_parms.bbmark_word, 0x0, 0)));

  const nand::ChipConfig legacy = Cut(nand::Preset(0x2C), 16);
  DeviceRecords lr = RecordsOf(legacy, DeviceDef::_parms.bbmark_word, DeviceDef::_parms.cmd_flags, 0);
  lr.parms.adapter_no = 54;
  lr.params.pin_we = PIN_LEGACY_WE;
  lr.params.pin_oe = PIN_LEGACY_OE;
  lr.params.pin_ale = PIN_LEGACY_ALE;
  lr.params.pin_cle = PIN_LEGACY_CLE;
  lr.params.pin_se = PIN_A9;
  Device ld = TestDevice("test-legacy-54", "this build's chip cut to 16 blocks on legacy adapter 54", legacy, lr);
  // The adapter must use the pins set in lr.params, or the chip would not see the engine's latch
  // signals.
  ld.adapter.cle_pin = PIN_LEGACY_CLE;
  ld.adapter.ale_pin = PIN_LEGACY_ALE;
  devices.push_back(ld);
  return devices;
}

// The chosen device's records while its object lives: mutable, since identification
// rewrites DEVPARMS at each power-up.
DeviceRecords g_records;
AlgoFactory g_module_factory = nullptr;

// Ignores the build's records it is handed and builds from g_records, so DeviceFactory must have
// filled that first.
FlashAlg64* TestDeviceAlgorithm(DEVPARMS*, DEVPINS*, DEVSECTORS*, const StdNandParamsPins*, const TDeviceIdArray*,
                                bool use8BitMarking) {
  DeviceRecords& r = g_records;
  StdNand* engine = nullptr;
  if (r.die_count) {
    // The identification sets carry no die table: the die form of the engine itself.
    engine = StdNand::CreateObj(&r.parms, &r.pins, r.sects, &r.params, nullptr, r.dies, 0, 0, 0, 0, 0, use8BitMarking);
  } else {
    // Set here because g_records is where the records finally stay. Unused slots point to the
    // dummy table, not to null.
    r.ids.sets[0] = &r.set;
    for (uint32_t i = 1; i < kDeviceIdSlots; ++i) r.ids.sets[i] = &DeviceDef::tDUMMY_IdTable;
    engine = StdNand_AutoID::CreateObj(&r.parms, &r.pins, r.sects, &r.params, &r.ids, use8BitMarking);
  }
  // Two entries, matching the two ranges RecordsOf fills in. A null engine goes back to the caller
  // unchanged.
  if (engine) engine->SectorTableEntriesSet(2);
  return engine;
}

}  // namespace

// Built on first use and never changed, so the pointers FindDevice returns stay valid.
const std::vector<Device>& Devices() {
  static const std::vector<Device> devices = MakeDevices();
  return devices;
}

// The name must match exactly; an unknown one gives null.
const Device* FindDevice(const std::string& name) {
  for (const Device& d : Devices())
    if (d.name == name) return &d;
  return nullptr;
}

DeviceFactory::DeviceFactory(const Device& device) {
  if (!device.test_device) return;
  // Filled before the factory is swapped in, since the factory reads it. This build's own device
  // returns earlier and keeps the module's factory.
  g_records = device.records;
  g_module_factory = AlgoFactorySet(TestDeviceAlgorithm);
  installed_ = true;
}

DeviceFactory::~DeviceFactory() {
  if (installed_) AlgoFactorySet(g_module_factory);
}

}  // namespace runner
