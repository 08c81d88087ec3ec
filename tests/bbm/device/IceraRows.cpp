#include "IceraRows.h"

#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/device/IceraLayout.h"

namespace bbm_test {
namespace {

constexpr uint32_t kHeaders = 4;

std::optional<uint32_t> IceraPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const auto* s = static_cast<const IceraLayout*>(bench.Scheme());
  if (logical < kHeaders) return IsBad(bench, dut, logical) ? std::nullopt : std::optional<uint32_t>(logical);
  if (logical < s->m_dwImageFSStartBlock) return GoodFrom(bench, dut, kHeaders, logical);
  const int i = s->FindFSPartition(static_cast<int>(logical));
  return i < 0 ? std::nullopt : GoodFrom(bench, dut, s->m_dwFSPartStart[i], logical);
}

void ExpectHeaders(SchemeBench& bench, const IceraCodeCheck& codes_ok,
                   const std::function<void(SchemeBench&, uint32_t, const std::vector<uint8_t>&)>& extra) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t main_bytes = g.main_words * g.bus_width / 8;
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t h = 0; h < kHeaders; ++h) {
      if (IsBad(bench, d, h)) continue;
      const std::vector<uint8_t> header = IceraDevicePage(bench, d, h, 0);
      ASSERT_EQ(header.size(), g.PageBytes()) << "DUT" << d << " header " << h;
      EXPECT_EQ(Le32(header.data(), 0), IceraLayout::CalculateChecksumI4(header.data() + 4, 56));
      EXPECT_EQ(Le32(header.data(), 16), g.dev_blocks);
      EXPECT_EQ(Le32(header.data(), 20), h);
      for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(Le32(header.data(), 24 + 4 * c), *GoodFrom(bench, d, kHeaders, kHeaders + c));
      EXPECT_TRUE(codes_ok(header, main_bytes)) << "DUT" << d << " header " << h;
      if (extra) extra(bench, d, header);
      const std::vector<uint8_t> bitmap = IceraDevicePage(bench, d, h, 1);
      EXPECT_TRUE(codes_ok(bitmap, main_bytes)) << "DUT" << d << " bitmap " << h;
      for (uint32_t b = 0; b < g.dev_blocks; ++b)
        EXPECT_EQ(bitmap[b / 8] >> (b % 8) & 1u, IsBad(bench, d, b) ? 1u : 0u) << "DUT" << d << " block " << b;
    }
  }
}

}  // namespace

std::vector<uint8_t> IceraDevicePage(const SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page) {
  const std::vector<uint8_t>* p = bench.Flash(dut).Page(block, page);
  if (!p) return {};
  return bench.Setup().geometry.bus_width == 16 ? PairSwapped(p->data(), static_cast<uint32_t>(p->size())) : *p;
}

std::vector<SchemeRow> IceraRows(const IceraCodeCheck& codes_ok,
                                 const std::function<void(SchemeBench&, uint32_t, const std::vector<uint8_t>&)>& extra) {
  const auto check = [codes_ok, extra](SchemeBench& bench) {
    ExpectLayout(bench, IceraPlace, [](uint32_t logical, uint32_t page) { return logical < kHeaders && page <= 1; });
    ExpectHeaders(bench, codes_ok, extra);
  };
  std::vector<SchemeRow> rows;
  const auto add = [&](const char* name, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad) -> SchemeRow& {
    SchemeRow row;
    row.name = name;
    row.setup.geometry = g;
    row.setup.bad = std::move(bad);
    row.check = check;
    rows.push_back(row);
    return rows.back();
  };
  add("no_bad_blocks_8bit", Page528(8), {});
  add("no_bad_blocks_16bit_2k", Page2112(16), {});
  SchemeRow& spread = add("boot_and_partition_bad_16bit", Page528(16), {{{}, {5}, {20, 30, 31}, {9}}});
  spread.setup.active_duts = 0x07;
  SchemeRow& parts = add("three_partitions", Page528(8), {{{17, 41}, {}, {40, 50}, {}}});
  parts.setup.settings = {{"ICERA: Filesystem 1st Partition Blocks", 20},
                          {"ICERA: Filesystem 2nd Partition Start Block", 40},
                          {"ICERA: Filesystem 2nd Partition Blocks", 8},
                          {"ICERA: Filesystem 3rd Partition Start Block", 52}};
  SchemeRow& allowed = add("bad_header_block_allowed", Page2112(8), {{{2}, {}, {}, {}}});
  allowed.setup.settings = {{"ICERA: Max BB in Header Area", 1}};
  SchemeRow& refused = add("bad_header_block_refused", Page528(8), {{{}, {}, {1}, {}}});
  refused.setup.report_policy = sim::ReportPolicy::kStop;
  refused.outcome.kind = RowOutcome::Kind::kPowerUpRefused;
  refused.check = {};
  return rows;
}

}  // namespace bbm_test
