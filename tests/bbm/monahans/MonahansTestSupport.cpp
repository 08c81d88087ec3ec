#include "monahans/MonahansTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace bbm_test::monahans {

std::map<uint32_t, uint32_t> PoolReplacements(std::vector<uint32_t> bad, uint32_t listed, int64_t end, bool down,
                                              int64_t start) {
  std::sort(bad.begin(), bad.end());
  if (bad.size() > listed) bad.resize(listed);
  const std::set<uint32_t> set(bad.begin(), bad.end());
  std::map<uint32_t, uint32_t> out;
  int64_t cursor = down ? end - 1 : start;
  for (uint32_t b : bad) {
    while (set.count(static_cast<uint32_t>(cursor))) cursor += down ? -1 : 1;
    out[b] = static_cast<uint32_t>(cursor);
    cursor += down ? -1 : 1;
  }
  return out;
}

std::vector<uint8_t> RelocTableBytes(const std::vector<std::pair<uint32_t, uint32_t>>& entries, uint32_t reserved,
                                     bool wide) {
  std::vector<uint8_t> t(4 + 4 * reserved, 0xFF);
  const auto put = [&](uint32_t at, uint32_t v) {
    t[at + (wide ? 1 : 0)] = static_cast<uint8_t>(v);
    t[at + (wide ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
  };
  put(0, 0x524E);
  put(2, static_cast<uint32_t>(entries.size()));
  for (uint32_t j = 0; j < entries.size(); ++j) put(4 + 4 * j, entries[j].first), put(6 + 4 * j, entries[j].second);
  return t;
}

BenchSetup RelocSetup(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                      std::map<std::string, uint32_t> settings) {
  BenchSetup s = SetupFor(id, g, std::move(bad));
  s.settings = std::move(settings);
  return s;
}

std::optional<sim::AbortRecord> PageAbort(SchemeBench& bench, uint32_t block, uint32_t page) {
  ImagePageInfo window = ImageWindow(const_cast<std::vector<uint8_t>&>(bench.Image()));
  BadBlockMgr::DATA_MODE_E mode;
  uint8_t* data[4];
  const sim::OperationOutcome outcome = bench.Host().RunOperation(
      sim::kHostOpProgram, [&] { bench.Scheme()->PageDataGet(block, page, mode, data, window); });
  return outcome.failed ? outcome.abort : std::nullopt;
}

std::vector<SchemeRow> RelocRows(const Geometry& g, const std::map<std::string, uint32_t>& settings, uint32_t reserved,
                                 uint32_t end, bool down, uint32_t start) {
  const int64_t pool_end = end ? end : g.dev_blocks;
  const auto replacements = [=](const SchemeBench& bench, uint32_t dut) {
    return PoolReplacements(bench.Setup().bad[dut], bench.Setup().geometry.max_bad_blocks, pool_end, down, start);
  };
  const auto check = [=](SchemeBench& bench) {
    const Geometry& geo = bench.Setup().geometry;
    const uint32_t last = geo.pages_per_block - 1;
    ExpectLayout(
        bench,
        [=](const SchemeBench& b, uint32_t dut, uint32_t logical) -> std::optional<uint32_t> {
          const auto r = replacements(b, dut);
          const auto it = r.find(logical);
          return it == r.end() ? logical : it->second;
        },
        [last](uint32_t logical, uint32_t page) { return logical == 0 && page == last; });
    const bool wide = geo.bus_width == 16;
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const auto r = replacements(bench, d);
      std::vector<std::pair<uint32_t, uint32_t>> entries;
      for (const auto& [bad, repl] : r) entries.emplace_back(bad, bad >= pool_end - reserved ? 0xFFFFu : repl);
      const auto it = r.find(0);
      const std::vector<uint8_t>* page = bench.Flash(d).Page(it == r.end() ? 0 : it->second, last);
      ASSERT_TRUE(page) << "DUT" << d;
      EXPECT_EQ(Bytes(page->data(), 0, 4 + 4 * reserved), RelocTableBytes(entries, reserved, wide)) << "DUT" << d;
    }
  };
  std::vector<SchemeRow> rows;
  for (const Geometry& geo : {g, [&] {
         Geometry w = g;
         w.bus_width = 16, w.main_words /= 2, w.spare_words /= 2;
         return w;
       }()}) {
    for (SchemeRow row : SkipPatternRows(geo, check)) {
      if (geo.bus_width == 16) {
        if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
        row.name = "x16_" + row.name;
      }
      row.setup.settings = settings;
      row.setup.image_blocks = 0;
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace bbm_test::monahans
