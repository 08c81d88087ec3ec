#include "Carrowell2Rows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "DeviceTestSupport.h"
#include "TablePageSupport.h"
#include "schemes/device/Carrowell2Layout.h"

namespace bbm_test {

Geometry Carrowell2Geometry() {
  return Page528(8, 2048, 2, 20);
}

std::vector<uint8_t> ManagementPage(SchemeBench& bench, uint32_t dut) {
  const PageAnswer answer = PageGet(bench, 0, 0);
  EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
  return Bytes(answer.For(dut), 0, bench.Setup().geometry.PageBytes());
}

void ExpectManagementCodes(const std::vector<uint8_t>& page) {
  ASSERT_GE(page.size(), 256u);
  EXPECT_EQ(std::string(page.begin(), page.begin() + 10), "Carrowell2");
  for (uint32_t half : {0u, 128u}) {
    std::vector<uint8_t> copy(page.begin() + half, page.begin() + half + 128);
    const uint32_t stored = Be32(copy.data(), 124);
    std::memset(copy.data() + 124, 0xFF, 4);
    EXPECT_EQ(stored, Carrowell2Layout::tools_calculate_ecc(copy.data(), 128)) << "half at " << half;
  }
}

std::vector<SchemeRow> Carrowell2Rows(const std::vector<std::pair<uint32_t, uint32_t>>& folded,
                                      const std::map<std::string, uint32_t>& settings,
                                      const std::function<void(SchemeBench&)>& check) {
  const Geometry g = Carrowell2Geometry();
  const auto select = [folded, g](sim::HostConfig& config) {
    config.sector_count = {g.dev_blocks, g.dev_blocks};
    config.selection[1].assign(g.dev_blocks, true);
    for (const auto& [first, last] : folded)
      for (uint32_t b = first; b <= last; ++b) config.selection[1][b] = false;
  };
  std::vector<SchemeRow> rows;
  const auto add = [&](const char* name, std::array<std::vector<uint32_t>, 4> bad, uint8_t active) {
    rows.push_back(DeviceRow(name, g, std::move(bad), active, check));
    rows.back().setup.settings = settings;
    rows.back().setup.configure_host = select;
  };
  add("no_bad_blocks", {}, 0x0F);
  add("dynamic_and_fixed_bad", {{{500}, {66}, {2, 30}, {70, 71}}}, 0x0F);
  add("group_bad_dut2_inactive", {{{}, {1000}, {700, 1300}, {1}}}, 0x0B);
  return rows;
}

}  // namespace bbm_test
