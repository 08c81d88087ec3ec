// What the chip holds: factory marks, OTP pages, shared storage, the dump, and the
// refusal of a configuration or dump that does not fit.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ChipDriver.h"

namespace nand_test {
namespace {

using sim::nand::Mark;
using sim::nand::MarkWidth;
using sim::nand::PageStore;
using sim::nand::Preset;
using sim::nand::TestDeviceX8;

// The die has to cover the geometry exactly, so both values change together, and few blocks keep
// the dumps small. blocks must be at least 1, or last_block wraps.
ChipConfig Small(ChipConfig c, uint32_t blocks = 4) {
  c.geometry.blocks = blocks;
  c.dies[0].last_block = blocks - 1;
  return c;
}

std::string Dump(const Chip& chip, std::optional<uint32_t> blocks = std::nullopt) {
  std::ostringstream out;
  chip.SaveDump(out, blocks);
  return out.str();
}

// The scan reads the spare word (byte on x8) of a mark page; the mark is content there.
TEST_F(ChipTest, FactoryMarksAreContent) {
  struct Case {
    const char* name;
    bool x8;
    Mark mark;
    // A byte-wide mark changes half the word and leaves the other half erased: 0x00 in the high
    // byte gives 0x00FF, 0x12 in the low byte gives 0xFF12.
    uint16_t spare_word;  // what the spare word at the mark reads afterwards
  } cases[] = {
      {"word 0x0000 on page 0", false, sim::nand::DefaultMark(2, 0), 0x0000},
      {"word 0x00F0 on page 1", false, sim::nand::DefaultMark(2, 1, 0x00F0), 0x00F0},
      {"last page only", false, sim::nand::DefaultMark(2, 63), 0x0000},
      {"byte-wide, high byte", false, {2, 0, 0, 0x00, MarkWidth::kHighByte}, 0x00FF},
      {"byte-wide, low byte", false, {2, 0, 0, 0x12, MarkWidth::kLowByte}, 0xFF12},
      {"second spare word", false, {2, 1, 1, 0xAAAA, MarkWidth::kWord}, 0xAAAA},
      {"x8 spare byte", true, {2, 0, 5, 0x00, MarkWidth::kWord}, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChipConfig config = Small(c.x8 ? TestDeviceX8(2048) : Preset(0x01));
    config.factory_marks = {c.mark};
    Chip chip(config);
    PowerUp(chip);
    ChipDriver drive(chip);
    // Columns run on from the main area into the spare, so the mark sits at main_words plus its
    // spare index: with 1024 main words, spare word 1 is column 1025.
    const std::string at =
        "@2." + std::to_string(c.mark.page) + "." + std::to_string(config.geometry.main_words + c.mark.spare_word);
    // The x8 bus reads D15-D8 as ones, which the stored byte does not contain.
    const uint16_t high = c.x8 ? 0xFF00 : 0;
    EXPECT_EQ(drive.Run("C00 " + at + " C30 W R"), (std::vector<uint16_t>{static_cast<uint16_t>(c.spare_word | high)}));
    EXPECT_EQ(chip.PeekPage(2, c.mark.page)[0], c.x8 ? 0xFF : 0xFFFF);  // the main area is erased
    EXPECT_FALSE(chip.BlockErased(2));
    // Erasing a bad block takes its mark, as on a real part.
    drive.Run("C60 #2 CD0 W");
    EXPECT_TRUE(chip.BlockErased(2));
  }
}

class OtpTest : public ChipTest {
 protected:
  // In OTP mode the rows of block 1, pages 2 to 5, stand for OTP pages 0 to 3, so @1.2 is OTP page
  // 0, @1.5 is OTP page 3 and @1.6 is the first row outside.
  static ChipConfig WithOtp(bool read_confirm) {
    ChipConfig c = Small(Preset(0x2C));
    c.otp.enter = {0xA5, 0x5A};
    c.otp.block = 1;
    c.otp.first_page = 2;
    c.otp.pages = 4;
    c.otp.read_needs_confirm = read_confirm;
    return c;
  }
};

TEST_F(OtpTest, EnterProgramOnceReadAndLeave) {
  Chip chip(WithOtp(true));
  std::vector<uint16_t> array(chip.PageWords(), 0x0F0F);
  // Array content on the same row as OTP page 0 keeps the two apart: 0x0F0F can only come from the
  // array, 0x1234 only from the OTP page.
  chip.PokePage(1, 2, array);
  PowerUp(chip);
  ChipDriver drive(chip);

  EXPECT_EQ(drive.Run("CA5 C5A C80 @1.2.0 D1234 C10 W C70 R"), (std::vector<uint16_t>{0xE0}));
  EXPECT_EQ(chip.PeekOtp(0, 0)[0], 0x1234);
  EXPECT_EQ(chip.PeekPage(1, 2), array);
  EXPECT_EQ(drive.Run("C00 @1.2.0 C30 W R*2"), (std::vector<uint16_t>{0x1234, 0xFFFF}));

  // A second program fails and keeps the content; an erase erases nothing.
  EXPECT_EQ(drive.Run("C80 @1.2.0 D0000 D0000 C10 W C70 R"), (std::vector<uint16_t>{0xE1}));
  // The second data word was sent for this check: word 1 was still erased and would now be 0x0000
  // had the failed program touched the page.
  EXPECT_EQ(chip.PeekOtp(0, 0)[1], 0xFFFF);
  EXPECT_EQ(drive.Run("C60 #1 CD0 W C70 R"), (std::vector<uint16_t>{0xE1}));
  EXPECT_EQ(chip.PeekPage(1, 2), array);
  EXPECT_EQ(chip.CountOf(EventCode::kOtpProgramTwice), 1u);
  EXPECT_EQ(chip.CountOf(EventCode::kOtpNotErasable), 1u);
  // Both refusals set FAIL, hence the 0xE1, yet they are remarks and not violations.
  EXPECT_EQ(chip.Violations(), 0u) << Events(chip);

  // Rows outside the OTP pages are one violation in OTP mode; the sequence does nothing.
  drive.Run("C00 @1.6.0 C30");
  EXPECT_EQ(chip.Violations(), 1u) << Events(chip);
  EXPECT_EQ(chip.CountOf(EventCode::kAddressOutOfRange), 1u);
  // Asked without a W before it: the refused READ must not have started a busy time.
  EXPECT_TRUE(chip.Ready());

  // RESET leaves OTP mode: the same row reaches the array again.
  EXPECT_EQ(drive.Run("CFF W C00 @1.2.0 C30 W R"), (std::vector<uint16_t>{0x0F0F}));
  EXPECT_EQ(chip.counters().Of(sim::nand::CommandKind::kOtpEnter), 1u);
}

TEST_F(OtpTest, ReadWithoutConfirmAndDirectView) {
  Chip chip(WithOtp(false));
  std::vector<uint16_t> words(chip.PageWords(), 0xFFFF);
  words[3] = 0x00C3;
  chip.PokeOtp(0, 3, words);
  PowerUp(chip);
  ChipDriver drive(chip);
  // A partial enter sequence is no command of its own; a restart of it still counts.
  EXPECT_EQ(drive.Run("CA5 CA5 C5A C00 @1.5.3 W R"), (std::vector<uint16_t>{0x00C3}));
  EXPECT_EQ(chip.Violations(), 0u) << Events(chip);
  // OTP pages run from 0 to 3 and the preset has die 0 alone, so page 4 and die 1 are the first
  // values out of range.
  EXPECT_THROW(chip.PeekOtp(0, 4), std::invalid_argument);
  EXPECT_THROW(chip.PokeOtp(1, 0, words), std::invalid_argument);
}

// A page programmed from image bytes dumps as those bytes: x16 words high byte first.
TEST_F(ChipTest, DumpIsTheImageBytes) {
  for (bool x8 : {false, true}) {
    SCOPED_TRACE(x8 ? "x8" : "x16");
    const ChipConfig config = Small(x8 ? TestDeviceX8(2048) : Preset(0x2C), 2);
    Chip chip(config);
    PowerUp(chip);
    std::string image(chip.PageBytes(), '\0');
    // Gives 0x01, 0x08, 0x0F and so on, modulo 256. Neither end of the page may be 0xFF, as the
    // searches below find the written range by its first and last other byte; on x16 the last is
    // 2111 * 7 + 1, which ends in 0xBA.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + 1);
    std::vector<uint16_t> bus(chip.PageWords());
    for (std::size_t k = 0; k < bus.size(); ++k) {
      // The casts to uint8_t keep a signed char from spreading its sign into the high bits. On x16
      // the first two bytes, 0x01 and 0x08, become 0x0108.
      bus[k] = x8 ? static_cast<uint8_t>(image[k])
                  : static_cast<uint16_t>(static_cast<uint8_t>(image[2 * k]) << 8 | static_cast<uint8_t>(image[2 * k + 1]));
    }
    // The open program sequence lives in the chip, so one driver can start it and another confirm
    // it, with the burst in between.
    ChipDriver(chip).Run("C80 @1.3.0");
    chip.WriteBurst(bus.data(), bus.size());
    ChipDriver(chip).Run("C10 W");

    const std::string dump = Dump(chip);
    ASSERT_EQ(dump.size(), 2u * config.geometry.pages_per_block * chip.PageBytes());
    // Block 1 page 3 comes after 64 + 3 pages; at 2112 bytes each, the x16 page starts at byte
    // 141504.
    const std::size_t at = (config.geometry.pages_per_block + 3) * chip.PageBytes();
    EXPECT_EQ(dump.substr(at, image.size()), image);
    EXPECT_EQ(dump.find_first_not_of('\xFF'), at);
    EXPECT_EQ(dump.find_last_not_of('\xFF'), at + image.size() - 1);
    EXPECT_EQ(Dump(chip, 1), std::string(config.geometry.pages_per_block * chip.PageBytes(), '\xFF'));
  }
}

TEST_F(ChipTest, DumpBytesOfAWord) {
  Chip chip(Small(Preset(0x2C), 1));
  std::vector<uint16_t> words(chip.PageWords(), 0xFFFF);
  words[0] = 0xA0B1;
  // The last of 1056 words, so its two bytes sit at 2 * 1055 = 2110.
  words[1056 - 1] = 0x0102;
  chip.PokePage(0, 0, words);
  const std::string d = Dump(chip);
  EXPECT_EQ(d.substr(0, 2), "\xA0\xB1");
  EXPECT_EQ(d.substr(2110, 2), std::string("\x01\x02", 2));
}

TEST_F(ChipTest, DumpLoadsBackWithMarks) {
  ChipConfig config = Small(Preset(0x2C), 8);
  config.factory_marks = {sim::nand::DefaultMark(5, 1)};
  Chip original(config);
  std::vector<uint16_t> words(original.PageWords(), 0x1111);
  original.PokePage(0, 0, words);
  original.PokePage(2, 63, words);
  const std::string dump = Dump(original);

  // Configured without the mark, so the 0x0000 found later at block 5 page 1 can come only from
  // the dump.
  Chip copy(Small(Preset(0x2C), 8));
  copy.PokePage(7, 0, words);  // gone after the load
  std::istringstream in(dump);
  copy.LoadDump(in);
  EXPECT_EQ(Dump(copy), dump);
  EXPECT_EQ(copy.PeekPage(5, 1)[1024], 0x0000);
  // The dump holds page bytes and no program counts, so a loaded page with content counts as
  // programmed once and an all-ones page as not programmed.
  EXPECT_EQ(copy.ProgramsSinceErase(2, 63), 1u);
  EXPECT_EQ(copy.ProgramsSinceErase(2, 62), 0u);

  // Fewer whole blocks: the rest is erased.
  std::istringstream part(Dump(original, 3));
  copy.PokePage(6, 0, words);
  copy.LoadDump(part);
  EXPECT_EQ(copy.PeekPage(0, 0), words);
  // Block 5 held the mark from the first load and block 6 a page poked since; both lie beyond the
  // three blocks supplied.
  EXPECT_TRUE(copy.BlockErased(5));
  EXPECT_TRUE(copy.BlockErased(6));
}

TEST_F(ChipTest, DumpThatDoesNotFitIsRefusedWhole) {
  const ChipConfig config = Small(Preset(0x2C), 2);
  Chip chip(config);
  std::vector<uint16_t> words(chip.PageWords(), 0x2222);
  chip.PokePage(1, 0, words);
  const std::string before = Dump(chip);
  // 64 * 2112 = 135168 bytes. One page less is the 133056 of the first message: whole pages, but
  // not a whole block. Three blocks are whole, yet the chip has two.
  const std::size_t block = config.geometry.pages_per_block * chip.PageBytes();
  const struct {
    std::string stream;
    const char* message;
  } bad[] = {
      {std::string(block - chip.PageBytes(), '\0'), "dump: 133056 bytes: not whole blocks"},
      {std::string(block + 1, '\0'), "dump: "},
      {std::string(3 * block, '\0'), "dump: "},
  };
  for (const auto& b : bad) {
    std::istringstream in(b.stream);
    try {
      chip.LoadDump(in);
      ADD_FAILURE() << "loaded " << b.stream.size() << " bytes";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
    }
    // The streams are all zeros, so even a partly loaded one would differ from the earlier dump.
    EXPECT_EQ(Dump(chip), before);
  }
}

// Four sockets with one image hold one copy; a page that changes gets its own.
TEST_F(ChipTest, PagesAreSharedAndCopiedOnWrite) {
  // Declared outside the chips' scope because it must outlive them, and the last check needs them
  // gone.
  PageStore store;
  const ChipConfig config = Small(Preset(0x2C), 2);
  std::vector<uint16_t> words(1056, 0x3C3C);
  {
    Chip a(config, &store), b(config, &store);
    a.PokePage(0, 0, words);
    b.PokePage(0, 0, words);
    a.PokePage(1, 5, words);
    // Three equal pages, on two chips and two rows, are held once.
    EXPECT_EQ(store.PagesHeld(), 1u);
    const std::size_t one = store.BytesHeld();
    EXPECT_GE(one, 2112u);
    PowerUp(b);
    ChipDriver(b).Run("C80 @0.0.0 D0 C10 W");
    // Word 0 became 0x3C3C & 0 = 0, so b's page no longer matches and is held separately. Erasing
    // b's block 0 lets that copy go and leaves the one page that a still uses twice.
    EXPECT_EQ(store.PagesHeld(), 2u);
    EXPECT_EQ(a.PeekPage(0, 0), words);
    ChipDriver(b).Run("C60 #0 CD0 W");
    EXPECT_EQ(store.PagesHeld(), 1u);
    b.PokePage(1, 1, std::vector<uint16_t>(1056, 0xFFFF));
    EXPECT_EQ(store.PagesHeld(), 1u);  // all ones hold nothing
  }
  EXPECT_EQ(store.PagesHeld(), 0u);
}

// Each refusal names the field and its value and builds nothing.
TEST_F(ChipTest, BadConfigurationIsRefused) {
  struct Case {
    std::function<void(ChipConfig&)> change;
    // Start of the expected text: field, value and a closing space, so that 1 cannot pass for 16.
    // With last_block 1000 the die covers blocks 0 to 1000, hence "dies: 1001" against a geometry
    // of 1024 blocks.
    const char* message;
  } cases[] = {
      {[](ChipConfig& c) { c.geometry.blocks = 0; }, "geometry.blocks: 0 "},
      {[](ChipConfig& c) { c.geometry.pages_per_block = 0; }, "geometry.pages_per_block: 0 "},
      {[](ChipConfig& c) { c.geometry.main_words = 0; }, "geometry.main_words: 0 "},
      {[](ChipConfig& c) { c.geometry.spare_words = 70000; }, "geometry.spare_words: 70000 "},
      {[](ChipConfig& c) { c.geometry.bus_width = 12; }, "geometry.bus_width: 12 "},
      {[](ChipConfig& c) { c.geometry.ale_style = 8; }, "geometry.ale_style: 8 "},
      {[](ChipConfig& c) { c.geometry.ready_bit = 0; }, "geometry.ready_bit: 0 "},
      {[](ChipConfig& c) { c.geometry.blocks = 2048, c.dies[0].last_block = 2047; }, "dies[0].last_block: 2047 "},
      {[](ChipConfig& c) { c.dies[0].last_block = 1000; }, "dies: 1001 "},
      {[](ChipConfig& c) { c.dies.clear(); }, "dies: 0 "},
      {[](ChipConfig& c) { c.dies = {{8, {}, 0, 600}, {9, {}, 500, 1023}}; }, "dies[1].first_block: 500 "},
      {[](ChipConfig& c) { c.dies = {{8, {}, 0, 600}, {8, {}, 601, 1023}}; }, "dies[1].ce_pin: 8 "},
      {[](ChipConfig& c) { c.id_bytes.assign(17, 0x2C); }, "id_bytes: 17 "},
      {[](ChipConfig& c) { c.id_bytes = {0x2C}; }, "id_bytes: 1 "},
      {[](ChipConfig& c) { c.timings.t_bers = 0; }, "timings.t_bers: 0 "},
      {[](ChipConfig& c) { c.factory_marks = {sim::nand::DefaultMark(1024, 0)}; }, "factory_marks[0].block: 1024 "},
      {[](ChipConfig& c) { c.factory_marks = {{0, 0, 32, 0, MarkWidth::kWord}}; }, "factory_marks[0].spare_word: 32 "},
      {[](ChipConfig& c) { c.factory_marks = {{0, 0, 0, 0x100, MarkWidth::kLowByte}}; }, "factory_marks[0].value: 256 "},
      {[](ChipConfig& c) { c.faults = {Fault{}}; }, "faults[0].block: "},
      {[](ChipConfig& c) { c.faults = {At(FaultKind::kProgramFail, 3, 64)}; }, "faults[0].page: 64 "},
      {[](ChipConfig& c) { c.faults = {At(FaultKind::kBitFlip, 3, 0, 0, 16)}; }, "faults[0].bit: 16 "},
      {[](ChipConfig& c) { c.faults = {Busy(FaultKind::kStuckBusy, CommandKind::kStatus)}; }, "faults[0].command: "},
      {[](ChipConfig& c) { c.faults = {At(FaultKind::kEraseFail, 3)}, c.faults[0].die = 1; }, "faults[0].die: 1 "},
      {[](ChipConfig& c) { c.otp.enter.assign(15, 0xA5), c.otp.pages = 1; }, "otp.enter: 15 "},
      {[](ChipConfig& c) { c.otp.pages = 2; }, "otp.pages: 2 "},
      {[](ChipConfig& c) { c.otp.enter = {0xA5}, c.otp.pages = 1, c.otp.first_page = 64; }, "otp.pages: 1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ChipConfig config = Preset(0x2C);
    // The preset builds as it stands, so a refusal can only come from what the case changed.
    c.change(config);
    try {
      Chip chip(config);
      ADD_FAILURE() << "built";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(Preset(0x98), std::invalid_argument);
  EXPECT_THROW(TestDeviceX8(1024), std::invalid_argument);
}

TEST_F(ChipTest, RefusedFaultChangesNothing) {
  Chip chip(Preset(0x2C));
  PowerUp(chip);
  Fault f;
  f.kind = FaultKind::kAbsent;
  f.die = 3;
  EXPECT_THROW(chip.InjectFault(f), std::invalid_argument);
  // An answer to READ ID shows that the refused kAbsent fault did not take hold.
  EXPECT_EQ(ChipDriver(chip).Run("C90 A00 R"), (std::vector<uint16_t>{0x2C}));
  EXPECT_THROW(chip.PeekPage(1024, 0), std::invalid_argument);
  // PokePage wants a whole page, so a single word is refused.
  EXPECT_THROW(chip.PokePage(0, 0, {0}), std::invalid_argument);
}

}  // namespace
}  // namespace nand_test
