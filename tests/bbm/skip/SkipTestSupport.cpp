#include "SkipTestSupport.h"

#include <gtest/gtest.h>

#include <numeric>

#include "SpecialBBmarkTable.h"
#include "ose/TraceSink.h"

namespace bbm_test::skip {

Geometry LargePage8() {
  Geometry g = ThisDevice();
  g.main_words = 2048;
  g.spare_words = 64;
  g.bus_width = 8;
  return g;
}

Geometry LargePage16() {
  Geometry g = LargePage8();
  g.bus_width = 16;
  return g;
}

Geometry Zoned(uint32_t blocks) {
  Geometry g;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = 1;
  g.max_bad_blocks = 40;
  g.main_words = 4;
  g.spare_words = 1;
  return g;
}

Geometry SmallPages(uint32_t blocks, uint32_t pages_per_block) {
  Geometry g;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = pages_per_block;
  g.max_bad_blocks = 4;
  g.main_words = 8;
  g.spare_words = 2;
  return g;
}

std::vector<uint32_t> Consecutive(uint32_t first, uint32_t n) {
  std::vector<uint32_t> blocks(n);
  std::iota(blocks.begin(), blocks.end(), first);
  return blocks;
}

BenchSetup SetupFor(uint32_t id, const Geometry& g, const std::vector<uint32_t>& bad_on_dut1, const Settings& settings) {
  BenchSetup setup;
  setup.scheme_id = id;
  setup.geometry = g;
  setup.bad[1] = bad_on_dut1;
  setup.settings = settings;
  setup.image_blocks = 1;  // whole-device data only where a test programs it
  return setup;
}

std::unique_ptr<SchemeBench> PoweredUp(const BenchSetup& setup) {
  auto bench = std::make_unique<SchemeBench>(setup);
  const bool up = bench->Initialize() && bench->PowerUp();
  if (up) return bench;
  ADD_FAILURE() << "scheme " << setup.scheme_id << ": " << bench->FailedStep() << " failed: "
                << (bench->LastAbort() ? bench->LastAbort()->Text() : "refused");
  return nullptr;
}

Translation Translate(SchemeBench& bench, uint32_t logical) {
  Translation t;
  const sim::OperationOutcome outcome =
      bench.Host().RunOperation(sim::kHostOpNone, [&] { bench.Scheme()->BlockNumTranslate(logical, t.phys.data()); });
  if (outcome.failed) t.abort = outcome.abort;
  return t;
}

std::vector<uint16_t> TableCodes(const uint16_t* table) {
  const uint32_t n = SpecialBBmarkTableLength(table);
  return table ? std::vector<uint16_t>(table, table + n) : std::vector<uint16_t>{};
}

std::vector<std::string> TraceLinesStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : sim::trace::Lines())
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

}  // namespace bbm_test::skip
