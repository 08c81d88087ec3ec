// Bench rows of "Samsung PocketMory Filesystem": in every bank the image's areas in place,
// the TOC and the pairs on good blocks of their areas, bad blocks of areas 4 and 7 in the
// reserved blocks of their list entries, the context on the first good candidate, the
// status and context pages the scheme's own.
#include "TablePageSupport.h"
#include "gbbm/PocketMorySupport.h"

namespace bbm_test {
namespace {

void Check(SchemeBench& bench) { ExpectLayout(bench, PmPlace, PmOwnPage); }

std::vector<SchemeRow> Rows() {
  std::vector<SchemeRow> rows;
  const Geometry g = Pm2K();
  for (SchemeRow row : SkipPatternRows(g, Check)) {
    row.setup.settings = PmSettings(PmSmall());
    rows.push_back(row);
  }
  const auto add = [&](const char* name, const Geometry& geo, uint32_t option, std::array<std::vector<uint32_t>, 4> bad,
                       uint8_t active) {
    SchemeRow row;
    row.name = name;
    row.setup = PmSetup(geo, PmSmall(option), std::move(bad));
    row.setup.active_duts = active;
    row.check = Check;
    rows.push_back(row);
  };
  // The TOC, pair and reserved areas short on DUT0, area 1 on DUT1, the context on DUT3.
  add("short_areas", g, 0, {{{4, 5, 7, 9, 20, 11}, {2}, {13, 27}, {16, 17, 18, 19}}}, 0x0F);
  add("two_banks", Pm2K(64), 0x03000000, {{{11, 48}, {33, 44, 59}, {}, {16, 17}}}, 0x07);
  add("two_planes", g, 0x00010000, {{{16, 12}, {16, 18}, {}, {}}}, 0x0F);
  return rows;
}

const bool kRows = RegisterScheme(111, Rows());

}  // namespace
}  // namespace bbm_test
