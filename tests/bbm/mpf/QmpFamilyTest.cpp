// What tells the partition schemes of the family apart, scheme by scheme on this
// build's device: the commits of the withdrawal, the shortage line, the trace lines,
// the setting names, and the mark table each hands the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"
#include "QmpScheme.h"
#include "QmpTestSupport.h"
#include "ose/Heap.h"
#include "ose/TraceSink.h"
#include "schemes/mpf/QmpFamily.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kPartitions{{0, 99, 90}, {100, 599, 450}, {600, 1023, 400}};

struct FamilyCase {
  uint32_t id;
  std::string prefix;  // of the partition settings
  bool commits;
  // Eleven bad blocks in partition 1 of DUT 1 against its reserve of 10.
  std::vector<uint32_t> short_of_one;
  std::string shortage_line;
  std::vector<std::string> init_traces;  // in this order among the traces
  std::vector<std::string> dtor_traces;  // exactly
};

std::vector<uint32_t> Run(uint32_t first, uint32_t count) {
  std::vector<uint32_t> blocks;
  for (uint32_t i = 0; i < count; ++i) blocks.push_back(first + i);
  return blocks;
}

std::vector<std::string> Chain(std::vector<std::string> own) {
  for (const char* base : {"BBMgr_Qualcomm: dtor", "BBMgr_Skip: dtor", "BadBlockMgr: dtor"}) own.push_back(base);
  return own;
}

const std::string kSkt = "Not enough blocks in partition 0 on SKT 3 \n";
const std::string kDut = "Not enough blocks in partition 0 on DUT3 \n";
const std::string kQmp = "QMP Partition ";

std::vector<FamilyCase> FamilyCases() {
  const std::vector<uint32_t> low = Run(1, 11);
  return {
      {26, kQmp, true, low, kSkt, {}, Chain({"BBMgr_QualcommMPF: dtor"})},
      // Translated blocks 0 .. 10 are physical 992 .. 1002 on this device.
      {86,
       kQmp,
       true,
       Run(992, 11),
       kDut,
       {"m_dev_blocks = 1024, m_dwStartOffset = 0x18000000"},
       Chain({"BBMgr_KX510_Broadcom: dtor"})},
      {105, kQmp, false, low, kDut, {}, Chain({"BBMgr_Marvell: dtor"})},
      {114, kQmp, false, low, kDut, {}, Chain({"BBMgr_GenericMPF: dtor"})},
      {116, kQmp, false, low, kDut, {}, Chain({"BBMgr_GenericMPF: dtor"})},
      {136, "IMP Partition ", true, low, kDut, {}, Chain({"BBMgr_InfinionMPF: dtor"})},
      {153, kQmp, true, low, kDut, {}, Chain({"BBMgr_SkipMPF_MLC: dtor"})},
      {190, kQmp, true, low, kDut, {}, Chain({"BBMgr_KelstarMPF: dtor"})},
      {217, kQmp, true, low, kSkt, {}, Chain({"BBMgr_Skip_MPF_OMAP: dtor"})},
      {219,
       kQmp,
       true,
       low,
       kSkt,
       {"BBMgr_QMP_spBBM construct", "BBMgr_QMP_spBBM Initialize()"},
       Chain({"BBMgr_QMP_spBBM Destruct()", "BBMgr_QualcommMPF: dtor"})},
      {221, kQmp, true, low, kDut, {}, Chain({"BBMgr_KelstarMPF_V2: dtor"})},
      {231,
       kQmp,
       true,
       low,
       kSkt,
       {"BBMgr_QMP_BRCM_ECC construct", "BBMgr_QMP_BRCM_ECC Initialize()"},
       Chain({"BBMgr_QMP_BRCM_ECC Destruct()", "BBMgr_QualcommMPF: dtor"})},
      {259, kQmp, true, low, kSkt, {}, Chain({"BBMgr_Skip_MixedECC: dtor"})},
      {261, kQmp, true, low, kSkt, {}, Chain({"BBMgr_Skip_ECC_BL: dtor"})},
  };
}

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << "scheme " << c.id; }

bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  auto at = lines.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, lines.end(), w);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

class QmpFamilyTest : public testing::TestWithParam<FamilyCase> {};

TEST_P(QmpFamilyTest, RunsTheModelWithItsOwnParts) {
  const FamilyCase& c = GetParam();
  QmpScheme s(c.id, ThisDevice(), QmpSettings(kPartitions, c.prefix));
  const uint32_t heap_before = sim::heap::InUse();
  sim::trace::Clear();
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  EXPECT_TRUE(InOrder(sim::trace::Lines(), c.init_traces));
  const auto& calls = s.Recorder().Selections();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const RecordingHost::Selection& x) { return x.commit; }),
            c.commits ? 16 : 0);

  const sim::OperationOutcome up = s.PowerUp({{{}, c.short_of_one, {}, {}}});
  ASSERT_FALSE(up.failed) << AbortText(up);
  EXPECT_EQ(LogLines(s.Host(), {"Not enough"}), std::vector<std::string>{c.shortage_line});
  EXPECT_EQ(s.Host().FailReports(), (std::vector<sim::FailReportRecord>{{AlgorithmTypes::READ, 0x02, 0, 1, true}}));
  // The last data block of partition 1 has no block on DUT 1; the blank check knows.
  EXPECT_EQ(s.Translate(89)[1], 0xFFFFFFFFu);
  EXPECT_TRUE(s.Scheme()->BBMDisturbBlankCheck());

  sim::trace::Clear();
  s.Destroy();
  EXPECT_EQ(sim::trace::Lines(), c.dtor_traces);
  EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u);
  EXPECT_EQ(sim::heap::InUse(), heap_before);
}

INSTANTIATE_TEST_SUITE_P(Family, QmpFamilyTest, testing::ValuesIn(FamilyCases()),
                         [](const auto& info) { return "id" + std::to_string(info.param.id); });

// ---- setting names ------------------------------------------------------------------

TEST(QmpFamilyNamesTest, FormattedNamesAreNamedInRefusals) {
  struct Case {
    std::map<std::string, uint32_t> settings;
    std::string message;
  };
  auto missing = QmpSettings(kPartitions, "IMP Partition ");
  missing.erase("IMP Partition 12 End");
  for (const Case& c : {Case{missing, "Missing parameter: IMP Partition 12 End"},
                        Case{QmpSettings({{0, 99, 90}, {99, 199, 90}}, "IMP Partition "),
                             "Invalid partition setting: IMP Partition 2 Start"},
                        Case{QmpSettings(kPartitions), "Missing parameter: IMP Partition 1 Start"}}) {
    QmpScheme s(136, ThisDevice(), c.settings);
    ExpectInitializeRefused(s, ERR_RUNTIME, c.message, true);
  }
}

// ---- the withdrawal without commits -------------------------------------------------

TEST(QmpFamilyWithdrawalTest, WithoutCommitsTheTailStillGoesFirst) {
  std::vector<Partition> sixteen;
  for (uint32_t n = 0; n < 16; ++n) sixteen.push_back({64 * n, 64 * n + 59, 50});
  std::vector<Withdrawn> runs{{15, 1023, 1010}};
  for (uint32_t n = 15; n >= 1; --n) runs.push_back({n, 64 * n - 1, 64 * (n - 1) + 50});
  QmpScheme s(105, ThisDevice(), QmpSettings(sixteen));
  ASSERT_FALSE(s.Initialize().failed);
  EXPECT_EQ(SelectionText(s.Recorder().Selections()), ExpectedSelection(runs, false));
}

// ---- mark tables --------------------------------------------------------------------

struct MarkCase {
  std::string name;
  uint32_t id;
  Geometry geometry;
  std::map<std::string, uint32_t> mark_settings;
  bool handed;                         // HasSpecialBBmark
  uint32_t entries;                    // with the terminator; 0: no table
  std::map<uint32_t, uint16_t> marks;  // every other entry before the terminator is 0
  bool reads_mark_settings;
};

std::vector<MarkCase> MarkCases() {
  const Geometry device = ThisDevice();  // x16, 1024 + 32 words
  const Geometry small = Bus(16, 256, 8);
  const Geometry byte_2048 = Bus(8, 2048, 64);
  const std::map<std::string, uint32_t> offset20{{"Special BB Mark Valid", 1}, {"Bad Block Marker Offset", 20}};
  return {
      {"kelstar_64_on_a_small_spare", 190, small, offset20, true, 64, {{0, 1}, {5, 1}, {20, 1}}, true},
      {"kelstar_v2_64", 221, device, {}, true, 64, {{0, 1}}, true},
      {"mlc_64_byte_bus", 153, Bus(8, 512, 16), {}, true, 64, {{0, 3}, {5, 3}}, true},
      {"omap_512_bytes", 217, small, {}, true, 16, {{0, 1}, {5, 1}}, true},
      {"omap_2048_bytes_whatever_the_spare", 217, Bus(16, 1024, 16), {}, true, 64, {{0, 1}}, true},
      {"omap_4096_bytes", 217, Bus(8, 4096, 128), {}, true, 224, {{0, 3}}, true},
      {"marvell_fixed_7", 105, device, offset20, true, 7, {{0, 1}, {5, 1}}, false},
      {"infinion_word_bus", 136, device, offset20, true, 29, {{0, 1}, {26, 1}, {27, 1}}, false},
      {"infinion_byte_bus", 136, byte_2048, {}, true, 55, {{0, 3}, {52, 3}, {53, 3}}, false},
      {"infinion_512_words_not_handed", 136, Bus(8, 512, 16), {}, false, 55, {{0, 3}, {52, 3}, {53, 3}}, false},
      {"generic_512_words", 116, Bus(8, 512, 16), {}, true, 7, {{0, 3}, {5, 3}}, false},
      {"generic_1024_words_not_handed", 116, device, {}, false, 7, {{0, 1}, {5, 1}}, false},
      {"xor_remapping_none", 86, device, offset20, false, 0, {}, false},
      {"mixed_ecc_spare_bytes", 259, device, {}, true, 64, {{0, 1}}, true},
      {"boot_page_spare_bytes", 261, byte_2048, {}, true, 64, {{0, 3}}, true},
  };
}

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class QmpFamilyMarkTest : public testing::TestWithParam<MarkCase> {};

TEST_P(QmpFamilyMarkTest, HandsItsOwnTable) {
  const MarkCase& c = GetParam();
  std::map<std::string, uint32_t> settings = QmpSettings({{0, 9, 8}}, c.id == 136 ? "IMP Partition " : kQmp);
  settings.insert(c.mark_settings.begin(), c.mark_settings.end());
  QmpScheme s(c.id, c.geometry, settings);
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_FALSE(init.failed) << AbortText(init);
  const std::vector<std::string>& asked = s.Recorder().SettingsAsked();
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "Special BB Mark Valid") == 1, c.reads_mark_settings);
  EXPECT_EQ(s.Scheme()->HasSpecialBBmark(), c.handed);
  const uint16_t* table = static_cast<BBMgr_QmpFamily*>(s.Scheme())->m_special_bbmark;
  if (!c.entries) {
    EXPECT_EQ(table, nullptr);
    return;
  }
  ExpectMarkTable(table, c.entries, c.marks);
}

INSTANTIATE_TEST_SUITE_P(Family, QmpFamilyMarkTest, testing::ValuesIn(MarkCases()),
                         [](const auto& info) { return info.param.name; });

// Main-area sizes a scheme has no layout for are refused once the maps exist.
TEST(QmpFamilyMarkTest, RefusesPageSizesWithoutALayout) {
  struct Case {
    uint32_t id;
    Geometry geometry;
    uint32_t valid;  // with offset 100: the size by the main area has nothing to check it against
  };
  for (const Case& c :
       {Case{217, Bus(16, 512, 16), 1}, Case{217, Bus(8, 8192, 256), 0}, Case{259, Bus(8, 8192, 256), 0},
        Case{261, Bus(8, 512, 16), 0}, Case{261, Bus(8, 4096, 128), 0}}) {
    std::map<std::string, uint32_t> settings = QmpSettings({{0, 9, 8}});
    settings["Special BB Mark Valid"] = c.valid;
    settings["Bad Block Marker Offset"] = 100;
    SCOPED_TRACE("scheme " + std::to_string(c.id));
    QmpScheme s(c.id, c.geometry, settings);
    ExpectInitializeRefused(s, ERR_RUNTIME, "Page Size is not supported", false);
  }
}

}  // namespace
}  // namespace bbm_test
