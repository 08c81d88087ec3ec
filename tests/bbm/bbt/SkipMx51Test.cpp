// "Skip_MX51": the descriptor copies with the controller's BCH code in each chip's top four
// good blocks, and each chip's bad-block page in the block the descriptor names.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "ose/TraceSink.h"
#include "schemes/bbt/BBMgr_Skip_MX51.h"
#include "schemes/bbt/Imx51Bch.h"

namespace bbm_test {
namespace {

constexpr uint32_t kId = 177;
constexpr uint32_t kPage = 4320;
constexpr uint32_t kSource = 60;
constexpr uint32_t kBbtBlock = 20;
constexpr uint8_t kBadt[4] = {0x42, 0x41, 0x44, 0x54};

DescriptorFields Fields() {
  DescriptorFields f;
  f.words.fill(0xFF);
  f.words[0] = f.words[1] = 0;
  f.blocks = {10, kBbtBlock};
  return f;
}

// The descriptor in block n - 4, "BADT" (or what is given) at the start of the table block.
std::vector<uint8_t> Mx51Image(const Geometry& g, const DescriptorFields& fields, const uint8_t* signature = kBadt) {
  std::vector<uint8_t> image = DescriptorImage(g, {g.dev_blocks - 4}, 26, fields);
  std::memcpy(image.data() + std::size_t{kBbtBlock} * g.BlockBytes(), signature, 4);
  return image;
}

std::vector<uint8_t> Code(const uint8_t* data) {
  std::vector<uint8_t> code(14);
  ECC_Skip_MX51_14BYTE(data, code.data());
  return code;
}

class SkipMx51Test : public testing::Test {
 protected:
  void Start(std::array<std::vector<uint32_t>, 4> bad, Geometry g = Imx4K(8),
             std::function<void(BenchSetup&)> more = {}) {
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = g;
    setup.image = Mx51Image(g, Fields());
    setup.bad = std::move(bad);
    if (more) more(setup);
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize());
    ASSERT_TRUE(bench->PowerUp());
  }
  BBMgr_Skip_MX51& Scheme() { return *static_cast<BBMgr_Skip_MX51*>(bench->Scheme()); }
  std::optional<SchemeBench> bench;
};

TEST_F(SkipMx51Test, CopiesCarryTheI51FieldsAndTheCodeOfTheirFirstTwoSectors) {
  Start({{{}, {2}, {}, {}}});
  const uint8_t* image = ImagePage(*bench, kSource, 0);
  for (uint32_t d : {0u, 1u}) {
    const PageAnswer answer = PageGet(*bench, 63, 0);
    ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    const uint8_t* copy = answer.For(d);
    std::vector<uint8_t> expected(image, image + kPage);
    const uint8_t fields[] = {0x02, 0x00, 0x00, 0xCB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::memcpy(expected.data() + 40, fields, sizeof fields);
    std::memcpy(expected.data() + 44, image + 44, 8);  // 44-51 kept
    const uint32_t after_body = d == 1 ? 55 : 54;
    const uint32_t count = d == 1 ? 1 : 0;
    expected[52] = static_cast<uint8_t>(after_body), expected[53] = expected[54] = expected[55] = 0;
    expected[68] = static_cast<uint8_t>(count), expected[69] = expected[70] = expected[71] = 0;
    // Entry 0 names block 10, entry 1 the table block, each where it lies on the chip.
    expected[104] = static_cast<uint8_t>(d == 1 ? 11 : 10);
    expected[152] = static_cast<uint8_t>(d == 1 ? 21 : 20);
    for (uint32_t s = 0; s < 2; ++s) {
      const std::vector<uint8_t> code = Code(expected.data() + 538 * s);
      std::memcpy(expected.data() + 538 * s + 524, code.data(), 14);
    }
    EXPECT_EQ(Bytes(copy, 0, kPage), expected) << "DUT" << d;
    // Pages 1-3 of the copies are the image's; page 4 on is the image for everyone.
    EXPECT_EQ(Bytes(PageGet(*bench, 62, 3).For(d), 0, kPage), Bytes(ImagePage(*bench, kSource, 3), 0, kPage));
  }
  const PageAnswer page4 = PageGet(*bench, 61, 4);
  EXPECT_EQ(page4.mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(page4.For(0), ImagePage(*bench, 61, 4));
}

TEST_F(SkipMx51Test, TheBbtBlockIsTheLastUsedEntryBeforeAnUnusedOne) {
  struct Case {
    std::array<uint32_t, 16> blocks;
    uint32_t bbt;
  } cases[] = {
      {{100, 200, 300, 0}, 300},
      {{5, 0, 7, 0}, 7},
      {{0}, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0},
  };
  for (const Case& c : cases) {
    DescriptorFields f = Fields();
    f.blocks = c.blocks;
    BenchSetup setup;
    setup.scheme_id = kId;
    setup.geometry = Imx4K(8);
    setup.image = Mx51Image(setup.geometry, f);
    SchemeBench b(setup);
    ASSERT_TRUE(b.Initialize());
    EXPECT_EQ(static_cast<BBMgr_Skip_MX51*>(b.Scheme())->m_bbt_block, c.bbt) << c.blocks[0];
  }
}

TEST_F(SkipMx51Test, ChipsWithBadBlocksGetTheirListInTheBbtPage) {
  Start({{{}, {3, 9}, {}, {}}});
  const PageAnswer answer = PageGet(*bench, kBbtBlock, 0);
  ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
  const uint8_t* image = ImagePage(*bench, kBbtBlock, 0);
  std::vector<uint8_t> expected(image, image + kPage);
  const uint8_t list[] = {2, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0};
  std::memcpy(expected.data() + 4, list, sizeof list);
  const std::vector<uint8_t> code = Code(expected.data());
  std::memcpy(expected.data() + 524, code.data(), 14);
  EXPECT_EQ(Bytes(answer.For(1), 0, kPage), expected);
  // A chip without bad blocks keeps the image's page, code and all.
  EXPECT_EQ(Bytes(answer.For(0), 0, kPage), Bytes(image, 0, kPage));
  EXPECT_TRUE(bench->Host().FailReports().empty());
  // Page 1 of the table block is the image's.
  EXPECT_EQ(PageGet(*bench, kBbtBlock, 1).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST_F(SkipMx51Test, TheBbtPageHoldsAt129Blocks) {
  Geometry g = Imx4K(4);
  g.dev_blocks = g.img_blocks = 256;
  g.max_bad_blocks = 140;
  std::vector<uint32_t> bad;
  for (uint32_t b = 100; b < 230; ++b) bad.push_back(b);
  Start({bad, {}, {}, {}}, g);
  const uint8_t* page = PageGet(*bench, kBbtBlock, 0).For(0);
  EXPECT_EQ(Le32(page, 4), 130u);
  EXPECT_EQ(Le32(page, 8), 100u);
  EXPECT_EQ(Le32(page, 8 + 4 * 128), 228u);
  EXPECT_EQ(Bytes(page, 524, 14), Code(page));
}

TEST_F(SkipMx51Test, AWrongBbtSignatureIsReportedByteByByte) {
  const uint8_t wrong[4] = {0x42, 0x41, 0x00, 0x00};
  const auto setup = [&](BenchSetup& s) {
    s.image = Mx51Image(s.geometry, Fields(), wrong);
    s.report_policy = sim::ReportPolicy::kStopForSocket;
    s.report_stop_socket = 2;
  };
  Start({{{}, {}, {5}, {6}}}, Imx4K(8), setup);
  const PageAnswer answer = PageGet(*bench, kBbtBlock, 0);
  // Socket 2 (DUT 2) is given up at its first report and gets nothing; socket 1 goes on.
  EXPECT_EQ(answer.For(2), nullptr);
  ASSERT_NE(answer.For(3), nullptr);
  EXPECT_EQ(Le32(answer.For(3), 4), 1u);
  EXPECT_EQ(Le32(answer.For(3), 8), 6u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "BBT Signature is not correct in SKT2"), 1u);
  EXPECT_EQ(LinesEqual(bench->Host().EventLog(), "BBT Signature is not correct in SKT1"), 2u);
  const std::vector<sim::FailReportRecord>& reports = bench->Host().FailReports();
  ASSERT_EQ(reports.size(), 3u);
  for (const sim::FailReportRecord& r : reports) {
    EXPECT_EQ(r.op, AlgorithmTypes::READ);
    EXPECT_EQ(r.address, 0u);
    EXPECT_EQ(r.data, 1u);
  }
  EXPECT_EQ(reports[0].mask, 0x04);
  EXPECT_EQ(reports[1].mask, 0x08);
}

TEST_F(SkipMx51Test, TheHostKeepsItsChoiceUpToTheBodyAndForBlockNMinus4) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "all selected" : "none selected");
    Start({}, Imx4K(8),
          [all](BenchSetup& s) { s.configure_host = [all](sim::HostConfig& c) { c.selection[1].assign(64, all); }; });
    for (uint32_t b = 0; b < 64; ++b) {
      const bool expected = b >= 61 || (b > 54 && b < 60 ? false : all);
      EXPECT_EQ(bench->Host().Selected(1, b), expected) << b;
    }
    bench.reset();
  }
}

TEST_F(SkipMx51Test, BuildsItsMarkTableFromTheSettings) {
  struct Case {
    const char* what;
    std::map<std::string, uint32_t> settings;
    uint8_t bus;
    std::vector<std::pair<uint32_t, uint16_t>> marks;
    uint32_t mark_offset;
  } cases[] = {
      {"8-bit bus", {}, 8, {{0, 3}}, 0},
      {"valid, offset 2", {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 2}}, 8, {{0, 3}, {2, 3}}, 96},
      {"16-bit bus", {{"Bad Block Marker Offset", 1}}, 16, {{0, 1}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Geometry g = Imx4K(8);
    if (c.bus == 16) g = Wide(g);
    Start({}, g, [&](BenchSetup& s) { s.settings = c.settings; });
    EXPECT_EQ(bench->Scheme()->GetBadBlockMarkOffset(), c.mark_offset);
    ASSERT_TRUE(bench->Scheme()->HasSpecialBBmark());
    const uint16_t* table = bench->Scheme()->GetSpecialBBmark();
    std::vector<uint16_t> expected(200, 0);
    for (auto [entry, code] : c.marks) expected[entry] = code;
    expected[199] = 15;
    EXPECT_EQ(std::vector<uint16_t>(table, table + 200), expected);
    bench.reset();
  }
}

TEST(SkipMx51Refusals, AnImageWithoutTheSignatureIsNamed) {
  BenchSetup setup;
  setup.scheme_id = kId;
  setup.geometry = Imx4K(8);
  DescriptorFields f = Fields();
  f.signature = false;
  setup.image = Mx51Image(setup.geometry, f);
  SchemeBench bench(setup);
  sim::trace::Clear();
  ASSERT_FALSE(bench.Initialize());
  EXPECT_EQ(bench.LastAbort()->code, ERR_ADDRESS);
  EXPECT_EQ(bench.Host().EventLog().back(), "Wrong WKT Signature in data file");
  EXPECT_NE(sim::trace::Text().find("Wrong WKT Signature.\n"), std::string::npos);
}

TEST(SkipMx51Refusals, SettingsGeometriesAndTheImage) {
  const Geometry g = Imx4K(8);
  const auto host = [](std::vector<uint8_t> image, uint32_t work_space, std::optional<uint32_t> fail_above = {}) {
    return [image, work_space, fail_above](sim::HostConfig& c) {
      c.image = image;
      c.work_space_bytes = work_space;
      c.mem_fail_above_bytes = fail_above;
    };
  };
  DescriptorFields unsigned_fields = Fields();
  unsigned_fields.signature = false;
  Geometry wide = g;
  wide.bus_width = 32, wide.main_words = 1024, wide.spare_words = 56;
  ExpectRefusals(
      kId,
      {
          {"a 2048 + 64 page",
           Imx2K(8),
           {},
           host(Mx51Image(Imx2K(8), Fields()), 86400),
           "Initialize",
           ERR_ADDRESS,
           nullptr},
          {"no signature", g, {}, host(Mx51Image(g, unsigned_fields), 86400), "Initialize", ERR_ADDRESS, nullptr},
          {"work space one byte short",
           g,
           {},
           host(Mx51Image(g, Fields()), 86399),
           "Initialize",
           ERR_WORKSPACE,
           "Work Space not large enough, check Database !!!"},
          {"page buffers refused",
           g,
           {},
           host(Mx51Image(g, Fields()), 86400, 4096),
           "Initialize",
           ERR_RUNTIME,
           "No Enough memory allocated\n"},
          {"a 32-bit bus",
           wide,
           {},
           host(Mx51Image(g, Fields()), 86400),
           "Initialize",
           ERR_RUNTIME,
           "device data width specified neither 16 nor 8!?"},
          {"a mark past the table",
           g,
           {{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 199}},
           host(Mx51Image(g, Fields()), 86400),
           "Initialize",
           ERR_RUNTIME,
           "Bad Block Marker Offset exceeds mark table size."},
          {"marker offset 0 on a 2048-word page",
           Imx2K(8),
           {{"Bad Block Marker Offset", 0}},
           {},
           "Construct",
           ERR_RUNTIME,
           "Invalid setting for \"BB Marker Offset\""},
      },
      {"clean", g, {}, host(Mx51Image(g, Fields()), 86400), "", 0, nullptr},
      {"page pattern: 4096 + 224\n", "BBMgr_Skip_MX51: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"});
}

}  // namespace
}  // namespace bbm_test
