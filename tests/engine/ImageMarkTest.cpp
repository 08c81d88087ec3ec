// The check of image data about to be programmed: a page that carries a bad-block mark
// where the chips keep theirs is refused, by the mark word's own test or a scheme's
// table, one buffer for every socket or each socket's own.
#include <optional>
#include <string>
#include <vector>

#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"

namespace engine_test {
namespace {

constexpr uint32_t kMain = 1024, kWords = 1056;

class ImageMarkTest : public DeviceOpsTest {
 public:
  // Ready, with 8-bit marks on the 16-bit bus when asked.
  void ReadyWith(bool eightBitMarking) {
    BuildProgrammer();
    engine_ = StdNand_AutoID::CreateObj(&device_.parms, &device_.pins, device_.sects, &device_.params, &device_.ids,
                                        eightBitMarking);
    ASSERT_NE(engine_, nullptr);
    engine_->ProgApiPtrSet(&Host());
    Initialize();
    PowerUp();
  }
  // A page of all ones, `words` words, with spare bytes `at` set to `value`.
  static std::vector<uint8_t> Page(uint32_t words, std::vector<std::pair<uint32_t, uint8_t>> bytes) {
    std::vector<uint8_t> page(2 * words, 0xFF);
    for (const auto& [at, value] : bytes) page.at(2 * kMain + at) = value;
    return page;
  }
  std::optional<sim::AbortRecord> Check(uint32_t words, uint8_t* const* data, BadBlockMgr::DATA_MODE_E mode) {
    return Run([&] { Engine().ImageMarkCheck(words, data, mode, 2, 0); });
  }
};

TEST_F(ImageMarkTest, TheMarkWordOfTheDevice) {
  struct Row {
    const char* name;
    bool eight_bit;
    bool high_byte_first;
    std::vector<std::pair<uint32_t, uint8_t>> spare;
    const char* detail;  // the second log line of a refusal, null: programmed
  };
  const Row rows[] = {
      {"16-bit word 0", false, true, {{1, 0x00}}, "m_DataWidth = 16, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, m_BadBlkmarkOffset = 0\n"},
      {"16-bit word 1", false, true, {{2, 0x00}}, nullptr},
      {"8-bit marks, byte 2k + 1", true, true, {{5, 0x00}}, "m_DataWidth = 16, m_bUse8BitBadBlockMarking = 1, adjustedBBMarkOffset = 5, m_BadBlkmarkOffset = 2\n"},
      {"8-bit marks, byte 2k is not it", true, true, {{4, 0x00}}, nullptr},
      {"8-bit marks, other byte order", true, false, {{4, 0x00}}, "m_DataWidth = 16, m_bUse8BitBadBlockMarking = 1, adjustedBBMarkOffset = 4, m_BadBlkmarkOffset = 2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    if (row.eight_bit) device_.parms.bbmark_word = 0;
    config_.host.image_words_high_byte_first = row.high_byte_first;
    ReadyWith(row.eight_bit);
    std::vector<uint8_t> page = Page(kWords, row.spare);
    uint8_t* data[4] = {page.data(), nullptr, nullptr, nullptr};
    const std::optional<sim::AbortRecord> abort = Check(kWords, data, BadBlockMgr::DATA_MODE_GANG);
    if (row.detail) {
      ExpectAbort(abort, ERR_RUNTIME, "StdNand", "Datafile has invalid bad block mark: blk=2, page=0\n");
      EXPECT_EQ(LogLines("m_DataWidth"), (std::vector<std::string>{row.detail}));
    } else {
      EXPECT_FALSE(abort) << abort->Text();
    }
    Finish();
  }
}

// Spare word 0 of the page against each code: a test that holds decides; without one
// the page is clean when a mark test was made. In set mode the page is DUT 1's own.
TEST_F(ImageMarkTest, EachCodeOfASchemesTable) {
  struct Row {
    uint16_t code;
    uint16_t word;
    int refused_at;  // entry named in the refusal, -1: programmed
  };
  const Row rows[] = {
      {1, 0xFFFF, -1}, {1, 0x00FF, 1}, {2, 0xFFFF, -1}, {2, 0xFF00, 0}, {3, 0x00FF, -1}, {3, 0xFF00, 1},
      {4, 0x00FF, -1}, {4, 0xFF00, 0}, {5, 0xFF00, -1}, {5, 0x00FF, 1}, {6, 0xFF00, -1}, {6, 0x00FF, 0},
  };
  UseTestScheme();
  Script().has_special_mark = true;
  Script().special_mark = {0, 15};
  ReadyWith(false);
  std::vector<uint8_t> clean = Page(kWords, {});
  for (const Row& row : rows) {
    for (const bool set : {false, true}) {
      SCOPED_TRACE(testing::Message() << "code " << row.code << ", word 0x" << std::hex << row.word
                                      << (set ? ", set mode" : ", gang mode"));
      // The live scheme's own table.
      TestScheme::Live()->GetSpecialBBmark()[0] = row.code;
      std::vector<uint8_t> page =
          Page(kWords, {{0, static_cast<uint8_t>(row.word >> 8)}, {1, static_cast<uint8_t>(row.word)}});
      uint8_t* gang[4] = {page.data(), nullptr, nullptr, nullptr};
      uint8_t* own[4] = {clean.data(), page.data(), nullptr, clean.data()};
      const std::optional<sim::AbortRecord> abort =
          Check(kWords, set ? own : gang, set ? BadBlockMgr::DATA_MODE_SET : BadBlockMgr::DATA_MODE_GANG);
      if (row.refused_at < 0) {
        EXPECT_FALSE(abort) << abort->Text();
      } else {
        ExpectAbort(abort, ERR_RUNTIME, "StdNand",
                    std::string("Datafile has invalid bad block mark: blk=2, page=0 ") + (set ? "skt=1 " : "") +
                        "BBmark != NULL i =  " + std::to_string(row.refused_at) + "\n");
      }
    }
  }
}

TEST_F(ImageMarkTest, EachSocketsOwnPageInSetMode) {
  UseTestScheme();
  Script().has_special_mark = true;
  Script().special_mark = {2, 15};
  ReadyWith(false);
  std::vector<uint8_t> clean = Page(kWords, {});
  std::vector<uint8_t> marked = Page(kWords, {{1, 0xFE}});
  uint8_t* data[4] = {clean.data(), nullptr, marked.data(), clean.data()};
  ExpectAbort(Check(kWords, data, BadBlockMgr::DATA_MODE_SET), ERR_RUNTIME, "StdNand",
              "Datafile has invalid bad block mark: blk=2, page=0 skt=2 BBmark != NULL i =  0\n");
  data[2] = nullptr;
  EXPECT_FALSE(Check(kWords, data, BadBlockMgr::DATA_MODE_SET));
}

// A page of 4 spare words against a table of 8 entries: the entries past the page's data
// are not read, and the mark test before them decides.
TEST_F(ImageMarkTest, TableEntriesPastThePageDataAreNotRead) {
  UseTestScheme();
  Script().has_special_mark = true;
  Script().special_mark = {2, 0, 0, 0, 0, 0, 1, 15};
  ReadyWith(false);
  std::vector<uint8_t> page(2 * (kMain + 4), 0xFF);
  uint8_t* data[4] = {page.data(), nullptr, nullptr, nullptr};
  EXPECT_FALSE(Check(kMain + 4, data, BadBlockMgr::DATA_MODE_GANG));
  // A page without spare data is not checked at all.
  EXPECT_FALSE(Check(kMain, data, BadBlockMgr::DATA_MODE_GANG));
}

// A Program stops at the image page that carries a mark where the chips keep theirs,
// unless the setting turns the check off.
TEST_F(ImageMarkTest, AMarkedImagePageStopsTheProgram) {
  for (uint32_t setting : {1u, 0u}) {
    SCOPED_TRACE(testing::Message() << "setting " << setting);
    Defaults();
    Set("Check BB Marker In DataFile", setting);
    Build();
    Start(true);
    image_ = MakeImage(3, 5);
    const size_t mark = 2 * size_t{layout_.BlockBytes()} + 2 * kMain;
    image_[mark] = image_[mark + 1] = 0x00;
    const Outcome out = Program(Window(0, 3));
    if (setting) {
      ExpectAbort(out.abort, ERR_RUNTIME, "StdNand", "Datafile has invalid bad block mark: blk=2, page=0\n");
      EXPECT_EQ(CommandRows(0, 0x80).back() >> 12, 1u) << "nothing of block 2";
    } else {
      EXPECT_FALSE(out.abort) << out.abort->Text();
      EXPECT_EQ(out.result, ALG_OK);
      EXPECT_EQ(Word(0, 2, 0, kMain), 0x0000);
    }
    Finish();
  }
}

// Only the block's mark pages, and only while the setting asks for it.
TEST_F(ImageMarkTest, OnlyMarkPagesWhileTheSettingAsks) {
  for (uint32_t setting : {1u, 0u}) {
    SCOPED_TRACE(testing::Message() << "setting " << setting);
    Defaults();
    Set("Check BB Marker In DataFile", setting);
    ReadyWith(false);
    std::vector<uint8_t> page = Page(kWords, {{0, 0x00}, {1, 0x00}});
    uint8_t* data[4] = {page.data(), nullptr, nullptr, nullptr};
    for (uint32_t p : {0u, 1u, 2u}) {
      const std::optional<sim::AbortRecord> abort =
          Run([&] { Engine().ImageMarkCheck(kWords, data, BadBlockMgr::DATA_MODE_GANG, 2, p); });
      EXPECT_EQ(abort.has_value(), setting && p < 2) << "page " << p;
    }
    Finish();
  }
}

}  // namespace
}  // namespace engine_test
