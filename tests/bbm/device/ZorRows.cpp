#include "ZorRows.h"

#include <algorithm>

#include "DeviceTestSupport.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

std::optional<uint32_t> ZorPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  if (!IsBad(bench, dut, logical)) return logical;
  const Geometry& g = bench.Setup().geometry;
  const uint32_t top = g.main_words == 512 ? 1024 : 512;
  std::vector<uint32_t> bad = bench.Setup().bad[dut];
  std::sort(bad.begin(), bad.end());
  uint32_t rank = static_cast<uint32_t>(std::find(bad.begin(), bad.end(), logical) - bad.begin());
  for (uint32_t b = top; b-- > 0;)
    if (!IsBad(bench, dut, b) && rank-- == 0) return b;
  return std::nullopt;
}

}  // namespace

std::vector<SchemeRow> ZorRows() {
  std::vector<SchemeRow> rows;
  for (Geometry g : {Page2112(8, 512, 64, 40), Page528(8, 1024, 32, 40)}) {
    g.img_blocks = 16;
    const auto add = [&](const std::string& name, std::array<std::vector<uint32_t>, 4> bad, uint8_t active) {
      rows.push_back(DeviceRow(std::to_string(g.PageBytes()) + "_" + name, g, std::move(bad), active,
                               [](SchemeBench& bench) { ExpectLayout(bench, ZorPlace, {}); }));
    };
    const uint32_t top = g.main_words == 512 ? 1024 : 512;
    add("no_bad_blocks", {}, 0x0F);
    add("user_and_pool_bad", {{{3, 9}, {top - 1}, {0, 15, top - 2, top - 1}, {}}}, 0x0F);
    add("dut0_inactive", {{{1}, {2, 3, 4}, {}, {5}}}, 0x0E);
  }
  return rows;
}

}  // namespace bbm_test
