#include "PartitionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ose/Heap.h"

namespace bbm_test {

void ExpectInitializeRefused(QmpScheme& s, uint32_t code, const std::string& message, bool withdraws_nothing) {
  const uint32_t heap_before = sim::heap::InUse();
  const sim::OperationOutcome init = s.Initialize();
  ASSERT_TRUE(init.abort);
  EXPECT_EQ(init.abort->code, code);
  EXPECT_EQ(init.abort->message, message);
  if (withdraws_nothing) {
    EXPECT_TRUE(s.Recorder().Selections().empty());
  }
  s.Destroy();
  EXPECT_EQ(s.Host().Memory().BytesInUse(), 0u);
  EXPECT_EQ(sim::heap::InUse(), heap_before);
}

void ExpectInitializeRefused(const InitRefusal& c) {
  Geometry g = ThisDevice();
  if (c.geometry) c.geometry(g);
  QmpScheme s(c.id, g, c.settings, c.host);
  ExpectInitializeRefused(s, c.code, c.message, c.settings_error);
}

void ForEachActiveDut(
    SchemeBench& bench,
    const std::function<void(uint32_t dut, const std::set<uint32_t>& bad, std::set<uint32_t>& expected)>& check) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    std::set<uint32_t> expected;
    check(d, bad, expected);
    for (uint32_t b : bench.Flash(d).WrittenBlocks())
      EXPECT_TRUE(expected.count(b)) << "DUT" << d << " block " << b << " written";
  }
}

uint32_t ProgrammedBlocks(SchemeBench& bench) {
  const uint32_t image_blocks = static_cast<uint32_t>(bench.Image().size() / bench.Setup().geometry.BlockBytes());
  return std::min(bench.Scheme()->NumBlocksProgGet(), image_blocks);
}

void AddUnderBothAnswers(std::vector<SchemeRow>& rows, SchemeRow row, bool refused_on_stop) {
  rows.push_back(row);
  row.name += "_host_stops";
  row.setup.report_policy = sim::ReportPolicy::kStop;
  if (refused_on_stop) {
    row.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
    row.check = {};
  }
  rows.push_back(row);
}

std::string SettingName(const char* prefix, uint32_t n, const char* suffix) {
  std::string name = prefix;
  name += std::to_string(n);
  name += suffix;
  return name;
}

std::vector<std::string> LogLines(sim::SimHost& host, const std::vector<std::string>& prefixes) {
  std::vector<std::string> lines;
  for (const std::string& line : host.EventLog())
    if (std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return line.rfind(p, 0) == 0; }))
      lines.push_back(line);
  return lines;
}

}  // namespace bbm_test
