// Mark tables: a scheme's table walked over the spare words at a scan, the special flag,
// a scheme without a table, and the engine's own table on a small-page 16-bit chip,
// which the scan and the check of image data read alike.
#include <optional>
#include <string>
#include <vector>

#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

constexpr uint32_t kBlock = 4;

sim::nand::Mark Spare(uint32_t word, uint16_t value, uint32_t block = kBlock) {
  sim::nand::Mark m;
  m.block = block;
  m.page = 0;
  m.spare_word = word;
  m.value = value;
  return m;
}

class MarkTableTest : public DeviceOpsTest {
 protected:
  // One gang page of `words` words, all ones but spare word `word` (on a 16-bit bus).
  std::vector<uint8_t> ImagePage(uint32_t words, uint32_t main, uint32_t word, uint16_t value) {
    std::vector<uint8_t> page(2 * words, 0xFF);
    page[2 * (main + word)] = static_cast<uint8_t>(value >> 8);
    page[2 * (main + word) + 1] = static_cast<uint8_t>(value);
    return page;
  }
  std::optional<sim::AbortRecord> CheckImage(std::vector<uint8_t>& page, uint32_t words) {
    uint8_t* data[4] = {page.data(), nullptr, nullptr, nullptr};
    return Run([&] { Engine().ImageMarkCheck(words, data, BadBlockMgr::DATA_MODE_GANG, kBlock, 0); });
  }
};

TEST_F(MarkTableTest, ASchemesTableDecidesWhichSpareWordsMarkABlock) {
  struct Row {
    const char* name;
    std::vector<uint16_t> table;
    std::vector<sim::nand::Mark> marks[4];
    uint8_t bad;
    uint32_t flag_type = 0;
  };
  const Row rows[] = {
      {"a clean test that holds ends the walk", {1, 2, 15}, {{}, {Spare(1, 0x0000)}, {}, {}}, 0x0},
      {"clean tests: marked while all fail", {1, 1, 15}, {{Spare(0, 0x0000)}, {Spare(0, 0), Spare(1, 0)}, {}, {}}, 0x2},
      {"mark tests: any marks", {0, 2, 2, 15}, {{Spare(2, 0x1234)}, {Spare(0, 0x0000)}, {}, {}}, 0x1},
      {"low byte", {3, 15}, {{Spare(0, 0xFF00)}, {Spare(0, 0x00FF)}, {}, {}}, 0x1},
      {"high byte", {5, 15}, {{Spare(0, 0xFF00)}, {Spare(0, 0x00FF)}, {}, {}}, 0x2},
      {"special flag, socket 1 off", {2, 15}, {{Spare(0, 0x5A5A)}, {Spare(0, 0x0000)}, {}, {}}, 0x1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    Script().has_special_mark = true;
    Script().special_mark = row.table;
    if (row.flag_type) {
      Set("Bad Block Flag Type", row.flag_type);
      Set("Special BB flag", 0x5A5A);
      config_.host.socket_state[0] = sim::kSocketOff;  // DUT 3
    }
    for (uint32_t d = 0; d < 4; ++d) SocketConfig(d).factory_marks = row.marks[d];
    Build();
    Initialize();
    PowerUp();
    EXPECT_EQ(ReportedBackTable().at(kBlock), row.bad);
    Finish();
  }
}

TEST_F(MarkTableTest, ASpecialFlagThatIsNotGivenIsAConfigurationError) {
  UseTestScheme();
  Script().has_special_mark = true;
  Script().special_mark = {2, 15};
  Set("Bad Block Flag Type", 1);
  Build();
  Initialize();
  ExpectAbort(Run([&] { Engine().PowerUp(); }), ERR_CONFIG, "StdNand", "Cannot find Special BB mark");
}

// A scheme that could not build its table has none: the scan reads the mark word.
TEST_F(MarkTableTest, ASchemeWithoutItsTableGetsTheMarkWordTest) {
  UseTestScheme();
  Script().has_special_mark = true;
  Set("BB: mark position", 2);
  SocketConfig(0).factory_marks = {Spare(2, 0x0000)};
  SocketConfig(1).factory_marks = {Spare(0, 0x0000)};
  Build();
  Initialize();
  PowerUp();
  EXPECT_EQ(ReportedBackTable().at(kBlock), 0x1);
  std::vector<uint8_t> page = ImagePage(1056, 1024, 2, 0x0000);
  ExpectAbort(CheckImage(page, 1056), ERR_RUNTIME, "StdNand", "Datafile has invalid bad block mark: blk=4, page=0\n");
}

// On a small-page 16-bit chip the engine's table tests the mark word wherever it lies:
// the scan walks from the spare start, the image check from the page's spare area.
TEST_F(MarkTableTest, TheScanAndTheImageCheckTestTheSameWordOnASmallPageChip) {
  struct Row {
    const char* name;
    uint32_t bbmark_word;
    std::optional<uint32_t> position, mask;
    uint32_t word;          // the mark word
    uint16_t marked, clean;  // a value there the test finds, one it passes
  };
  const Row rows[] = {
      {"position 3, low byte", 0x8000, 3, 0xFF00, 3, 0xFF00, 0x00FF},
      {"offset 5 from the device", 0x8005, std::nullopt, std::nullopt, 5, 0x0000, 0xFFFF},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    UseTestScheme();
    UseChip(sim::nand::TestDeviceX16SmallPage());
    device_.parms.bbmark_word = row.bbmark_word;
    if (row.position) Set("BB: mark position", *row.position);
    if (row.mask) Set("BB: mark mask", *row.mask);
    SocketConfig(0).factory_marks = {Spare(row.word, row.marked)};
    SocketConfig(1).factory_marks = {Spare(row.word, row.clean)};
    SocketConfig(2).factory_marks = {Spare(row.word == 3 ? 5 : 3, 0x0000)};
    Build();
    Initialize();
    PowerUp();
    EXPECT_EQ(ReportedBackTable().at(kBlock), 0x1);
    std::vector<uint8_t> clean = ImagePage(264, 256, row.word, row.clean);
    EXPECT_FALSE(CheckImage(clean, 264));
    std::vector<uint8_t> marked = ImagePage(264, 256, row.word, row.marked);
    ExpectAbort(CheckImage(marked, 264), ERR_RUNTIME, "StdNand",
                "Datafile has invalid bad block mark: blk=4, page=0 BBmark != NULL i =  " + std::to_string(row.word) +
                    "\n");
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
