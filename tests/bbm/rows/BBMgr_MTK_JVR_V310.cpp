// Bench rows of "MTK JVR/TQ7/RM3 Style V310": the IM file of the scheme's tests with no bad
// blocks, with bad blocks inside the boot, CBR and FS images' places, and with one of
// those sockets switched off; the dummy block on every chip's last good block.
#include <gtest/gtest.h>

#include <set>

#include "SchemeRows.h"
#include "mtk/ImFile.h"
#include "mtk/MtkTestSupport.h"

namespace bbm_test {
namespace {

void ExpectDummyOnLastGood(SchemeBench& bench) {
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    uint32_t last = bench.Setup().geometry.dev_blocks - 1;
    while (bad.count(last)) --last;
    EXPECT_EQ(Translated(bench, 0)[d], last) << d;
  }
}

std::vector<SchemeRow> Rows() {
  const ImFile f;
  std::vector<SchemeRow> rows;
  const std::vector<std::pair<std::string, std::array<std::vector<uint32_t>, 4>>> patterns = {
      {"none", {}}, {"boot_cbr_fs_and_last", {{{1}, {3}, {30, 63}, {35}}}}};
  for (const auto& [name, bad] : patterns) {
    for (const uint8_t active : {uint8_t{0x0F}, uint8_t{0x0B}}) {
      SchemeRow row;
      row.name = name + (active == 0x0F ? "" : "_dut2_inactive");
      row.setup = f.Setup();
      row.setup.bad = bad;
      row.setup.active_duts = active;
      row.check = ExpectDummyOnLastGood;
      rows.push_back(row);
    }
  }
  return rows;
}

const bool kRows = RegisterScheme(232, Rows());

}  // namespace
}  // namespace bbm_test
