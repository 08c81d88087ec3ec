#include "ImxTestSupport.h"

#include <gtest/gtest.h>

#include <set>

#include "ByteOrder.h"
#include "ose/TraceSink.h"

namespace bbm_test {

Geometry Imx2K(uint32_t pages_per_block) {
  Geometry g;
  g.dev_blocks = g.img_blocks = 64;
  g.pages_per_block = pages_per_block;
  g.max_bad_blocks = 6;
  g.main_words = 2048;
  g.spare_words = 64;
  g.bus_width = 8;
  return g;
}

Geometry Imx4K(uint32_t pages_per_block) {
  Geometry g = Imx2K(pages_per_block);
  g.main_words = 4096;
  g.spare_words = 224;
  return g;
}

std::vector<uint8_t> DescriptorImage(const Geometry& g, const std::vector<uint32_t>& blocks, uint32_t sector_spare,
                                     const DescriptorFields& fields) {
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * g.dev_blocks);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 9) * 13 + (i >> 17));
  const auto at = [sector_spare](uint32_t offset) { return offset < 512 ? offset : offset + sector_spare; };
  for (uint32_t block : blocks) {
    uint8_t* page = image.data() + std::size_t{block} * g.BlockBytes();
    if (fields.signature) StoreLE32(page, 0x400DB1B1);
    StoreLE32(page + 52, fields.block);
    for (uint32_t n = 0; n < 16; ++n) {
      StoreLE32(page + at(96 + 48 * n + 4), fields.words[n]);
      StoreLE32(page + at(96 + 48 * n + 8), fields.blocks[n]);
    }
  }
  return image;
}

uint32_t Le32(const uint8_t* page, uint32_t offset) { return LoadLE32(page + offset); }

std::array<uint32_t, 4> Translate(SchemeBench& bench, uint32_t logical) {
  std::array<uint32_t, 4> phys{};
  bench.Scheme()->BlockNumTranslate(logical, phys.data());
  return phys;
}

std::optional<uint32_t> TopGood(const SchemeBench& bench, uint32_t dut, uint32_t i) {
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  for (uint32_t block = bench.Setup().geometry.dev_blocks; block-- > 0;)
    if (!bad.count(block) && i-- == 0) return block;
  return std::nullopt;
}

std::optional<uint32_t> ImxPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical, uint32_t top_blocks,
                                 uint32_t body_end) {
  const uint32_t n = bench.Setup().geometry.dev_blocks;
  if (logical + top_blocks >= n) return TopGood(bench, dut, n - 1 - logical);
  if (logical >= body_end) return std::nullopt;
  const std::optional<uint32_t> place = SkipPlace(bench, dut, logical);
  const std::optional<uint32_t> lowest_top = TopGood(bench, dut, top_blocks - 1);
  if (place && lowest_top && *place >= *lowest_top) return std::nullopt;
  return place;
}

void ExpectRefusals(uint32_t id, const std::vector<Refusal>& refusals, const Refusal& clean,
                    const std::vector<std::string>& traces) {
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    const InitAttempt attempt = InitializeOnce(id, r.g, r.settings, r.configure);
    EXPECT_EQ(attempt.step, r.step);
    ASSERT_TRUE(attempt.abort);
    EXPECT_EQ(attempt.abort->code, r.code);
    EXPECT_EQ(attempt.abort->has_message, r.message != nullptr);
    if (r.message) {
      EXPECT_EQ(attempt.abort->message, r.message);
    }
    EXPECT_TRUE(attempt.live_after_delete.empty());
  }
  SCOPED_TRACE(clean.what);
  sim::trace::Clear();
  const InitAttempt attempt = InitializeOnce(id, clean.g, clean.settings, clean.configure);
  EXPECT_TRUE(attempt.step.empty()) << attempt.abort->Text();
  EXPECT_TRUE(attempt.live_after_delete.empty());
  const std::string text = sim::trace::Text();
  for (const std::string& trace : traces) EXPECT_NE(text.find(trace), std::string::npos) << trace;
}

Geometry Wide(Geometry g) {
  g.bus_width = 16, g.main_words /= 2, g.spare_words /= 2;
  return g;
}

std::vector<SchemeRow> ImxPatternRows(const Geometry& g, const std::function<void(SchemeBench&)>& check,
                                      const std::function<void(SchemeRow&)>& prepare) {
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(g, check)) {
    prepare(row);
    rows.push_back(row);
  }
  for (SchemeRow row : SkipPatternRows(Wide(g), check)) {
    if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
    row.name = "x16_" + row.name;
    prepare(row);
    rows.push_back(row);
  }
  return rows;
}

std::vector<SchemeRow> OverlapRows(const SchemeRow& base, const std::string& name,
                                   const std::array<std::vector<uint32_t>, 4>& bad, const std::string& line,
                                   uint32_t dut, uint32_t block, uint32_t owner,
                                   const std::function<void(SchemeBench&)>& layout) {
  std::vector<SchemeRow> rows;
  for (const sim::ReportPolicy policy : {sim::ReportPolicy::kGoOn, sim::ReportPolicy::kStop}) {
    SchemeRow row = base;
    row.setup.bad = bad;
    row.setup.report_policy = policy;
    if (policy == sim::ReportPolicy::kStop) {
      row.name = name + "_host_stops";
      row.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
      row.check = {};
    } else {
      row.name = name;
      row.check = [=](SchemeBench& bench) {
        layout(bench);
        EXPECT_EQ(LinesEqual(bench.Host().EventLog(), line), 1u);
        EXPECT_EQ(bench.Flash(dut).Owner(block), owner);
      };
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace bbm_test
