// The base class: defaults, initialisation, the bad-block lists and their checks, the
// event-log lines, the page window, the skip translation and the small services.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "LM_Phapi.h"
#include "SchemeFixture.h"
#include "ose/Heap.h"

namespace bbm_test {
namespace {

using Mode = BadBlockMgr::DATA_MODE_E;

// A scheme that provides the three pure operations and nothing else; it opens the
// base's helpers for the tests.
class PlainScheme : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  using BadBlockMgr::SkipFromTop;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override { std::fill(phys, phys + 4, logical); }
  uint32_t NumBlocksProgGet() override { return count; }
  uint32_t NumBlocksReadGet() override { return count; }
  uint32_t count = 64;
};

// Overrides the page operations that the read side must not follow blindly.
class OverridingScheme : public PlainScheme {
 public:
  using PlainScheme::PlainScheme;
  uint32_t NumWordsProgPerPageGet(uint32_t, uint32_t) override { return 7; }
  void PageDataGet(uint32_t, uint32_t, Mode& mode, uint8_t* data[4], ImagePageInfo&) override {
    mode = DATA_MODE_SET;
    std::fill(data, data + 4, nullptr);
  }
};

class BadBlockMgrTest : public SchemeTest {
 protected:
  // A scheme after Initialize with the blocks reported, per DUT index.
  PlainScheme* WithBad(const std::array<std::vector<uint32_t>, 4>& bad, const Geometry& g = {}) {
    PlainScheme* s = Ready<PlainScheme>(g);
    if (!s) return nullptr;
    EXPECT_FALSE(Raised([&] {
      s->NewDevicesNotify();
      for (uint32_t d = 0; d < 4; ++d)
        for (uint32_t b : bad[d]) s->ReportBadBlock(static_cast<uint16_t>(1u << d), b);
    }));
    return s;
  }
};

std::vector<uint32_t> Blocks(uint32_t first, uint32_t n) {
  std::vector<uint32_t> out(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = first + i;
  return out;
}

TEST_F(BadBlockMgrTest, PlainSchemeGetsTheDefaults) {
  PlainScheme* s = Make<PlainScheme>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->NumWordsProgPerPageGet(0, 0), 32u) << "the spare joins only at Initialize";
  ASSERT_FALSE(Raised([&] { s->Initialize(); }));
  EXPECT_EQ(s->NumWordsProgPerPageGet(3, 1), 36u);
  EXPECT_EQ(s->NumWordsReadPerPageGet(3, 1), 36u);

  uint32_t phys[4] = {7, 7, 7, 7};
  EXPECT_EQ(static_cast<int32_t>(s->GetPreProgBlock(0, phys)), -1);
  EXPECT_EQ(s->GetNumBlocksPreProg(), 0u);
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_EQ(s->GetSpecialBBmark(), nullptr);
  EXPECT_EQ(s->BB_QueryStyle(), 0);
  EXPECT_EQ(s->GetBadBlockMarkOffset(), 0u);
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(0), -1);
  EXPECT_EQ(s->TotallyErrorBitsAllowedInBlock(0), -1);
  int count[4] = {9, 9, 9, 9};
  uint32_t* lists[4] = {};
  EXPECT_EQ(s->GetBlocksToMarkBad(count, lists, nullptr, nullptr), 2);
  EXPECT_EQ(count[0], 9);

  std::vector<uint8_t> image(Geometry{}.BlockBytes() * 64);
  ImagePageInfo window = ImageWindow(image);
  Mode mode = BadBlockMgr::DATA_MODE_SET;
  uint8_t* data[4] = {};
  ASSERT_FALSE(Raised([&] { s->PageDataGet(2, 1, mode, data, window); }));
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_GANG);
  for (uint8_t* p : data) EXPECT_EQ(p, image.data() + (2 * 4 + 1) * 72);
}

TEST_F(BadBlockMgrTest, ReadSideKeepsTheWindowButFollowsTheWordCount) {
  OverridingScheme* s = Ready<OverridingScheme>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->NumWordsReadPerPageGet(1, 1), 7u);
  std::vector<uint8_t> image(Geometry{}.BlockBytes() * 64);
  ImagePageInfo window = ImageWindow(image);
  uint8_t* read = nullptr;
  ASSERT_FALSE(Raised([&] { s->PageDataGetRead(5, 3, read, window); }));
  EXPECT_EQ(read, image.data() + (5 * 4 + 3) * 72);
}

TEST_F(BadBlockMgrTest, ListsRefuseToRunBeforeInitialize) {
  PlainScheme* s = Make<PlainScheme>();
  ASSERT_TRUE(s);
  for (const auto& call : std::vector<std::function<void()>>{[&] { s->ReportBadBlock(1, 3); },
                                                              [&] { s->NewDevicesNotify(); }}) {
    const auto abort = Raised(call);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_ASSERT);
    EXPECT_EQ(abort->message, "not intialized");
  }
}

TEST_F(BadBlockMgrTest, InitializeChecksTheRequiredGoodAreaAndNamesTheSpareSetting) {
  struct Case {
    std::map<std::string, uint32_t> settings;
    const char* error;  // null: Initialize passes
    const char* log;    // the spare line, or null for none
  } cases[] = {
      {{{"Required good block area: Start block", 1000}, {"Required good block area: Number of blocks", 30}},
       "NeededGoodBlock area exceeds device size.", nullptr},
      {{{"Required good block area: Start block", 1000}, {"Required good block area: Number of blocks", 24}},
       nullptr, nullptr},
      // A start near 2^32 must not wrap round into the device.
      {{{"Required good block area: Start block", 0xFFFFFFF0u}, {"Required good block area: Number of blocks", 0x20}},
       "NeededGoodBlock area exceeds device size.", nullptr},
      {{{"Spare area", 0}}, nullptr, "Spare Area settings = unused"},
      {{{"Spare area", 1}}, nullptr, "Spare Area settings = enabled"},
      {{{"Spare area", 2}}, nullptr, "Spare Area settings = ecc"},
      {{{"Spare area", 3}}, nullptr, "Spare Area settings = ecc linux"},
      {{{"Spare area", 4}}, nullptr, "Spare Area settings = update ecc field"},
      {{{"Spare area", 5}}, nullptr, "Spare Area settings = ecc imx31"},
      {{{"Spare area", 6}}, nullptr, "Spare Area settings = unkonw option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error ? c.error : c.log ? c.log : "area fits");
    sim::HostConfig config;
    config.values = c.settings;
    Start(config);
    PlainScheme* s = Ready<PlainScheme>(ThisDevice());
    if (c.error) {
      ASSERT_FALSE(s);
      ASSERT_TRUE(LastAbort());
      EXPECT_EQ(LastAbort()->code, ERR_RUNTIME);
      EXPECT_EQ(LastAbort()->message, c.error);
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(Host().EventLog(), c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
    EXPECT_EQ(s->m_needed_good_blk_start, c.settings.count("Required good block area: Start block") ? 1000u : 0u);
    EXPECT_EQ(LM_Phapi::m_BBMgr_p, s);
  }
}

TEST_F(BadBlockMgrTest, RefusedListMemoryRaisesAndLeaksNothing) {
  // Four lists and the scratch table: each of the five allocations refused in turn.
  for (uint32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE(testing::Message() << "allocation " << n);
    Start();
    const uint32_t before = sim::heap::InUse();
    PlainScheme* s = Make<PlainScheme>();
    ASSERT_TRUE(s);
    sim::heap::RefuseNth(n);
    const auto abort = Raised([&] { s->Initialize(); });
    sim::heap::RefuseNth(0);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_RUNTIME);
    EXPECT_EQ(abort->message, "No Enough Memory!");
    Drop();
    EXPECT_EQ(sim::heap::InUse(), before);
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  }
}

TEST_F(BadBlockMgrTest, BadBlocksReadNotifyReportsEachSocketOnItsOwn) {
  // Default geometry: at most 6 bad blocks, so lists of 7.
  struct Case {
    const char* what;
    std::array<std::vector<uint32_t>, 4> bad;
    uint32_t area_start, area_size;
    sim::ReportPolicy policy;
    uint32_t stop_socket;
    std::vector<std::string> log;
    std::vector<uint8_t> reported;  // DUT masks, in order
    bool result;
  } cases[] = {
      {"max + 5 on DUT 0; block 0 with too many on DUT 1; block 0 on DUT 2; the area on DUT 3; socket 2 stops",
       {{Blocks(1, 11), Blocks(0, 9), {0, 12}, {12}}}, 10, 4, sim::ReportPolicy::kStopForSocket, 2,
       {"To many bad blocks on Skt4, need:8 blocks", "To many bad blocks on Skt3, need:8 blocks",
        "Block 0 is bad on Skt2", "Bad block in Required good block area on Skt1"},
       {1, 2, 4, 8}, true},
      {"the same, every report answered go on",
       {{Blocks(1, 11), Blocks(0, 9), {0, 12}, {12}}}, 10, 4, sim::ReportPolicy::kGoOn, 0,
       {"To many bad blocks on Skt4, need:8 blocks", "To many bad blocks on Skt3, need:8 blocks",
        "Block 0 is bad on Skt2", "Bad block in Required good block area on Skt1"},
       {1, 2, 4, 8}, false},
      {"an area of no blocks tests block 0 only", {{{}, {5}, {}, {}}}, 5, 0, sim::ReportPolicy::kStop, 0, {}, {}, false},
      {"the area's end is outside it", {{{14}, {9}, {}, {}}}, 10, 4, sim::ReportPolicy::kStop, 0, {}, {}, false},
      {"a full list is not too many", {{Blocks(1, 6), {}, {}, {}}}, 0, 0, sim::ReportPolicy::kStop, 0, {}, {}, false},
      {"the first finding of a list is reported", {{{}, {}, {11, 13, 0}, {}}}, 10, 4, sim::ReportPolicy::kStop, 0,
       {"Bad block in Required good block area on Skt2"}, {4}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::HostConfig config;
    config.values = {{"Required good block area: Start block", c.area_start},
                     {"Required good block area: Number of blocks", c.area_size}};
    config.report_policy = c.policy;
    config.report_stop_socket = c.stop_socket;
    Start(config);
    PlainScheme* s = WithBad(c.bad);
    ASSERT_TRUE(s);
    bool result = false;
    ASSERT_FALSE(Raised([&] { result = s->BadBlocksReadNotify(); }));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Host().EventLog(), c.log);
    std::vector<uint8_t> masks;
    for (const sim::FailReportRecord& r : Host().FailReports()) {
      masks.push_back(r.mask);
      EXPECT_EQ(r.op, AlgorithmTypes::READ);
      EXPECT_EQ(r.address, 0u);
      EXPECT_EQ(r.data, 1u);
    }
    EXPECT_EQ(masks, c.reported);
    for (uint32_t d = 0; d < 4; ++d) {
      const uint32_t n = static_cast<uint32_t>(c.bad[d].size());
      EXPECT_EQ(s->m_bad_blk_found[d], n) << "DUT" << d;
      EXPECT_EQ(s->m_bad_blk_cnt[d], std::min(n, 6u)) << "DUT" << d << ": a full list is cut to the budget";
    }
  }
}

TEST_F(BadBlockMgrTest, PostBadBlockInfoWritesOneLinePerSocket) {
  Start({}, 0x0D);  // DUT 1 (socket 3) inactive
  PlainScheme* s = WithBad({{{10, 20, 30}, {5}, Blocks(1, 8), {}}});
  ASSERT_TRUE(s);
  ASSERT_FALSE(Raised([&] { s->PostBadBlockInfo(); }));
  EXPECT_EQ(Host().EventLog(), (std::vector<std::string>{
                                   "Skt4 bad blocks= < 3> 10, 20, 30,",
                                   "Skt3 bad blocks= <disabled>  5,",
                                   "Skt2 bad blocks= < 8> found(only  7 listed) 1, 2, 3, 4, 5, 6, 7,",
                                   "Skt1 bad blocks= < 0>",
                               }));
  EXPECT_EQ(s->m_post_info_cnt, 1u);

  // A long list goes out in pieces cut after commas.
  Geometry g;
  g.max_bad_blocks = 20;
  Start();
  s = WithBad({{Blocks(100, 20), {}, {}, {}}}, g);
  ASSERT_TRUE(s);
  ASSERT_FALSE(Raised([&] { s->PostBadBlockInfo(); }));
  std::string line = "Skt4 bad blocks= <20>";
  for (uint32_t b = 100; b < 120; ++b) line.append(" ").append(std::to_string(b)).append(",");
  const std::vector<std::string>& log = Host().EventLog();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], line.substr(0, 81)) << "the comma after 112 is the last within 85 characters";
  EXPECT_EQ(log[1], line.substr(81));
  EXPECT_EQ(log[2], "Skt3 bad blocks= < 0>");
}

TEST_F(BadBlockMgrTest, MgrLogMsgCutsLongTextsAfterCommas) {
  const std::string a85(85, 'a');
  const std::string with_commas = std::string(40, 'b') + "," + std::string(39, 'c') + "," + std::string(5, 'd');
  std::string many;
  for (int i = 0; i < 20; ++i) many += "entry " + std::to_string(i) + ",";
  struct Case {
    const char* what;
    std::string text;
    int length;
    std::vector<std::string> lines;
  } cases[] = {
      {"85 characters: one line", a85, 85, {a85}},
      {"86 characters: cut after the last comma before 85", with_commas, 86,
       {with_commas.substr(0, 81), with_commas.substr(81)}},
      {"86 characters without a comma: cut at 85", a85 + "e", 86, {a85, "e"}},
      {"no length: one line however long", a85 + a85, 0, {a85 + a85}},
      {"the length argument bounds the text", a85, 10, {a85.substr(0, 10)}},
      {"many commas", many, static_cast<int>(many.size()), {many.substr(0, 80), many.substr(80, 81), many.substr(161)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    PlainScheme* s = Make<PlainScheme>();
    ASSERT_TRUE(s);
    s->MgrLogMsg(c.text.c_str(), c.length);
    EXPECT_EQ(Host().EventLog(), c.lines);
  }
}

TEST_F(BadBlockMgrTest, PageWindowBounds) {
  const Geometry g;  // 72-byte pages, 4 per block, 64 blocks
  const uint32_t page = g.PageBytes();
  std::vector<uint8_t> image(g.BlockBytes() * 64);
  struct Case {
    const char* what;
    uint32_t block, page;
    uint64_t window_start, window_bytes;  // image offset and size of the window
    uint32_t count;                       // the scheme's block counts
    bool passes;
  } cases[] = {
      {"the page's last byte is the window's last", 2, 1, 0, (2 * 4 + 2) * page, 64, true},
      {"one byte short", 2, 1, 0, (2 * 4 + 2) * page - 1, 64, false},
      {"a window starting at the page", 2, 1, (2 * 4 + 1) * page, page, 64, true},
      {"a page before the window", 2, 1, (2 * 4 + 2) * page, page, 64, false},
      {"page equal to the page count", 1, 4, 0, image.size(), 64, true},
      {"page past the page count", 1, 5, 0, image.size(), 64, false},
      {"offset at the image end", 63, 4, 0, image.size(), 64, false},
      {"block equal to the counts", 10, 0, 0, image.size(), 10, true},
      {"block past both counts", 11, 0, 0, image.size(), 10, false},
      // Only the low half of the window's offset would place it at the page.
      {"a window 4 GiB further on", 2, 1, (uint64_t{1} << 32) + (2 * 4 + 1) * page, page, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    PlainScheme* s = Make<PlainScheme>(g);
    ASSERT_TRUE(s);
    s->count = c.count;
    ImagePageInfo window = ImageWindow(image, 0, c.window_start);
    const uint32_t first = static_cast<uint32_t>(c.window_start);
    window.beg_data_p = image.data() + first;
    window.end_data_p = image.data() + first + c.window_bytes - 1;
    uint8_t* data[4] = {};
    Mode mode;
    const auto abort = Raised([&] { s->PageDataGet(c.block, c.page, mode, data, window); });
    if (c.passes) {
      ASSERT_FALSE(abort) << abort->Text();
      EXPECT_EQ(data[0], image.data() + (uint64_t{c.block} * 4 + c.page) * page);
    } else {
      ASSERT_TRUE(abort);
      EXPECT_EQ(abort->code, ERR_ADDRESS);
      EXPECT_FALSE(abort->has_message);
    }
  }
}

TEST_F(BadBlockMgrTest, SkipTranslationCountsFromTheLowBound) {
  PlainScheme* s = WithBad({{{3, 5, 6}, {}, {}, {}}});
  ASSERT_TRUE(s);
  struct Case {
    uint32_t low, logical, dut0;
  } cases[] = {{0, 0, 0}, {0, 2, 2}, {0, 3, 4}, {0, 4, 7}, {0, 5, 8}, {4, 2, 2}, {4, 4, 4}, {4, 5, 7}, {7, 6, 6}};
  for (const Case& c : cases) {
    Phys p{};
    ASSERT_FALSE(Raised([&] { s->BlockNumTranslate_Skip(c.logical, p.block, c.low); }));
    EXPECT_EQ(p, (Phys{{c.dut0, c.logical, c.logical, c.logical}})) << "low " << c.low << " logical " << c.logical;
  }
}

TEST_F(BadBlockMgrTest, CountFromTheTopFindsTheLastGoodBlocks) {
  struct Case {
    std::vector<uint32_t> bad;
    uint32_t j, expected;
  } cases[] = {
      {{}, 63, 63},          {{}, 62, 62},         {{63}, 63, 62},       {{63}, 62, 61},
      {{62}, 63, 63},        {{62}, 62, 61},       {{61, 62, 63}, 63, 60}, {{61, 62, 63}, 62, 59},
      {{10}, 62, 62},        {Blocks(0, 6), 5, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    Start();
    PlainScheme* s = WithBad({{{}, c.bad, {}, {}}});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->SkipFromTop(1, c.j), c.expected) << "j " << c.j << ", " << c.bad.size() << " bad";
    EXPECT_EQ(s->SkipFromTop(0, c.j), c.j);
  }
}

TEST_F(BadBlockMgrTest, SwapEndianAndReadBackCopy) {
  PlainScheme* s = Make<PlainScheme>();  // x16 bus, 72-byte pages
  ASSERT_TRUE(s);
  struct Swap {
    const char* what;
    std::vector<uint8_t> in;
    uint32_t bytes;
    uint8_t unit;
    bool in_place;
    std::vector<uint8_t> out;  // empty: raises with error
    const char* error;
  } swaps[] = {
      {"16-bit units in place", {0x11, 0x22, 0x33, 0x44}, 4, 16, true, {0x22, 0x11, 0x44, 0x33}, nullptr},
      {"32-bit units in place", {0x11, 0x22, 0x33, 0x44}, 4, 32, true, {0x44, 0x33, 0x22, 0x11}, nullptr},
      {"unit 0 is the bus width", {0x11, 0x22}, 2, 0, false, {0x22, 0x11}, nullptr},
      {"8-bit units copy", {0x11, 0x22, 0x33}, 3, 8, false, {0x11, 0x22, 0x33}, nullptr},
      {"16-bit units over 7 bytes", {1, 2, 3, 4, 5, 6, 7}, 7, 16, true, {}, "wrong parameters A\n"},
      {"32-bit units over 6 bytes", {1, 2, 3, 4, 5, 6}, 6, 32, true, {}, "wrong parameters A\n"},
      {"24-bit units", {1, 2, 3}, 3, 24, true, {}, "wrong parameters 2\n"},
  };
  for (const Swap& c : swaps) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> src = c.in;
    std::vector<uint8_t> dst(c.in.size(), 0);
    const auto abort = Raised([&] { s->BBMgr_SwapEndian(src.data(), c.bytes, c.in_place ? nullptr : dst.data(), c.unit); });
    if (c.error) {
      ASSERT_TRUE(abort);
      EXPECT_EQ(abort->code, ERR_RUNTIME);
      EXPECT_EQ(abort->message, c.error);
      continue;
    }
    ASSERT_FALSE(abort);
    EXPECT_EQ(c.in_place ? src : dst, c.out);
  }
  const auto both_null = Raised([&] { s->BBMgr_SwapEndian(nullptr, 4, nullptr, 16); });
  ASSERT_TRUE(both_null);
  EXPECT_EQ(both_null->message, "wrong parameters 1\n");
  std::vector<uint8_t> page(72);
  for (uint32_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i);
  ASSERT_FALSE(Raised([&] { s->BBMgr_SwapEndian(page.data(), 0, nullptr, 0); }));
  EXPECT_EQ(page[70], 71) << "0 bytes is the whole page";
  EXPECT_EQ(page[71], 70);

  std::vector<uint8_t> src(2 * 36);
  for (uint32_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> dst(src.size(), 0xEE);
  ASSERT_FALSE(Raised([&] { s->BBTable_Flexmemcpy(dst.data(), src.data(), 0, 0); }));
  EXPECT_EQ(dst, src) << "16 bits: main + spare words copied unchanged";
  std::fill(dst.begin(), dst.end(), 0xEE);
  ASSERT_FALSE(Raised([&] { s->BBTable_Flexmemcpy(dst.data(), src.data(), 3, 8); }));
  EXPECT_EQ(std::vector<uint8_t>(dst.begin(), dst.begin() + 4), (std::vector<uint8_t>{1, 3, 5, 0xEE}));
  const auto wide = Raised([&] { s->BBTable_Flexmemcpy(dst.data(), src.data(), 3, 32); });
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->message, "BBTable_Flexmemcpy Error\n");
}

TEST_F(BadBlockMgrTest, RequiredSettingCarriesTheCallersPlace) {
  sim::HostConfig config;
  config.values = {{"Present", 17}};
  Start(config);
  PlainScheme* s = Make<PlainScheme>();
  ASSERT_TRUE(s);
  uint32_t value = 5;
  EXPECT_TRUE(s->SFValueGetPrivate("Present", &value, 10, "Caller"));
  EXPECT_EQ(value, 17u);
  const auto abort = Raised([&] { s->SFValueGetPrivate("Absent", &value, 77, "Caller"); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_RUNTIME);
  EXPECT_EQ(abort->line, 77);
  EXPECT_EQ(abort->file, "Caller");
  EXPECT_EQ(abort->message, "Missing parameter: Absent");
  EXPECT_EQ(value, 17u);
}

TEST_F(BadBlockMgrTest, UserDataSizeCheckTakesTheFirstFailingTest) {
  struct Case {
    uint64_t size;
    uint32_t die_start, die_img_start, die_end, die_img_end, whole;
    const char* message;  // null: passes
  } cases[] = {
      {1024, 0, 0, 0, 0, 0, nullptr},
      {1025, 0, 0, 0, 0, 0, "User data image size exceeds maximum available size (1025 bytes provided, 1024 bytes max)"},
      {3000, 0, 0, 900, 800, 2000,
       "Whole user data image size exceeds whole maximum available size on the devic (3000 bytes provided, 2000 bytes "
       "max)"},
      {1500, 100, 0, 900, 900, 2000,
       "User data image size for the Die exceeds maximum available size on the Die (900 bytes provided, 800 bytes max)"},
      {1500, 0, 0, 1100, 1000, 2000,
       "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme (1100 "
       "bytes provided, 1024 bytes max)"},
      {1500, 0, 0, 1000, 1000, 2000, nullptr},
      {uint64_t{1} << 33, 0, 0, 0, 0, 0,
       "User data image size exceeds maximum available size (4294967295 bytes provided, 1024 bytes max)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "passes");
    sim::HostConfig config;
    config.image_size = c.size;
    Start(config);
    Geometry g;
    g.die_start = c.die_start, g.die_img_start = c.die_img_start, g.die_end = c.die_end, g.die_img_end = c.die_img_end;
    g.whole_max_size = c.whole;
    PlainScheme* s = Make<PlainScheme>(g);
    ASSERT_TRUE(s);
    const auto abort = Raised([&] { s->UserDataSizeCheck(1024); });
    if (!c.message) {
      EXPECT_FALSE(abort);
      continue;
    }
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_IMAGE_SIZE);
    EXPECT_EQ(abort->message, c.message);
  }
}

TEST_F(BadBlockMgrTest, GetBadBlockTableCopiesOneDutsList) {
  PlainScheme* s = WithBad({{{1}, {}, {4, 9}, {}}});
  ASSERT_TRUE(s);
  uint32_t* table = nullptr;
  uint32_t n = 0;
  ASSERT_FALSE(Raised([&] { n = s->GetBadBlockTable(2, &table); }));
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(std::vector<uint32_t>(table, table + 7), (std::vector<uint32_t>{4, 9, 0, 0, 0, 0, 0}));
  const auto null_out = Raised([&] { s->GetBadBlockTable(0, nullptr); });
  ASSERT_TRUE(null_out);
  EXPECT_EQ(null_out->code, ERR_ASSERT);
  EXPECT_EQ(null_out->message, "assert failed: pBBTable != NULL");
  const auto dut = Raised([&] { s->GetBadBlockTable(4, &table); });
  ASSERT_TRUE(dut);
  EXPECT_EQ(dut->message, "assert failed: nDUT < MAX_SOCKET_NUM");
}

TEST_F(BadBlockMgrTest, NewDevicesNotifyEmptiesTheLists) {
  PlainScheme* s = WithBad({{{3, 4}, {}, {}, Blocks(1, 9)}});
  ASSERT_TRUE(s);
  ASSERT_FALSE(Raised([&] { s->NewDevicesNotify(); }));
  for (uint32_t d = 0; d < 4; ++d) {
    EXPECT_EQ(s->m_bad_blk_cnt[d], 0u);
    EXPECT_EQ(s->m_bad_blk_found[d], 0u);
    EXPECT_EQ(s->m_bad_blk_list[d][0].block, 0u);
  }
  Phys p{};
  ASSERT_FALSE(Raised([&] { s->BlockNumTranslate_Skip(3, p.block, 0); }));
  EXPECT_EQ(p, (Phys{{3, 3, 3, 3}}));
}

TEST_F(BadBlockMgrTest, DestructorGivesTheListsBack) {
  const uint32_t before = sim::heap::InUse();
  PlainScheme* s = Ready<PlainScheme>();
  ASSERT_TRUE(s);
  EXPECT_GT(sim::heap::InUse(), before);
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 1u);
  Drop();
  EXPECT_EQ(sim::heap::InUse(), before);
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  EXPECT_EQ(LM_Phapi::m_BBMgr_p, nullptr);
  EXPECT_NE(sim::trace::Text().find("BadBlockMgr: dtor\n"), std::string::npos);
}

}  // namespace
}  // namespace bbm_test
