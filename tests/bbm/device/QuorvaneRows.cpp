#include "QuorvaneRows.h"

#include "DeviceTestSupport.h"
#include "TablePageSupport.h"

namespace bbm_test {

std::vector<SchemeRow> QuorvaneRows() {
  const auto place = [](const SchemeBench& bench, uint32_t dut, uint32_t logical) {
    const bool list = logical + 1 == bench.Scheme()->NumBlocksProgGet();
    return GoodFrom(bench, dut, 0, list ? 0 : logical + 1);
  };
  std::vector<SchemeRow> rows = SkipPatternRows(Geometry{}, [place](SchemeBench& bench) {
    const uint32_t last = bench.Scheme()->NumBlocksProgGet() - 1;
    ExpectLayout(bench, place, [last](uint32_t logical, uint32_t) { return logical == last; });
  });
  SchemeRow offset = rows.front();
  offset.name = "offset_5";
  offset.setup.settings = {{"device blocks offset", 5}};
  offset.setup.bad = {{{2}, {7}, {}, {}}};
  offset.check = [](SchemeBench& bench) {
    ExpectLayout(
        bench, [](const SchemeBench& b, uint32_t dut, uint32_t logical) { return GoodFrom(b, dut, 0, logical + 6); },
        {});
  };
  rows.push_back(offset);
  return rows;
}

}  // namespace bbm_test
