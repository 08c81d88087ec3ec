#include "EfsRows.h"

#include <gtest/gtest.h>

#include <set>

#include "ErrorCodes.h"
#include "PartitionTestSupport.h"

namespace bbm_test {
namespace {

// 64 blocks of 4 pages, at most 6 bad: boot/code 0..29, padding image blocks 30..35
// (10 blocks of slack below the EFS start), the EFS area from image block 36 on device
// block 40. The image's 50 blocks leave the EFS area 10 blocks of slack too.
const EfsSettings kSettings{40, 36, 30};
constexpr uint32_t kImageBlocks = 50;

// The n-th good block from first, none when the device (or limit) ends first.
std::optional<uint32_t> NthGood(const std::set<uint32_t>& bad, uint32_t first, uint32_t n, uint32_t limit) {
  for (uint32_t b = first; b < limit; ++b) {
    if (bad.count(b)) continue;
    if (n-- == 0) return b;
  }
  return std::nullopt;
}

}  // namespace

std::map<std::string, uint32_t> EfsSettingValues(const EfsSettings& s) {
  return {{"EFS: Device Start block", s.dev_start},
          {"EFS: Image Start block", s.img_start},
          {"EFS: Boot/Code Partition Size", s.boot_size}};
}

std::function<void(SchemeBench&)> ExpectEfsLayout(EfsSettings s) {
  return [s](SchemeBench& bench) {
    const uint32_t efs_end = ProgrammedBlocks(bench);
    const uint32_t dev_blocks = bench.Setup().geometry.dev_blocks;
    ForEachActiveDut(bench, [&](uint32_t d, const std::set<uint32_t>& bad, std::set<uint32_t>& expected) {
      const auto expect = [&](uint32_t logical, std::optional<uint32_t> block) {
        if (!block) return;
        EXPECT_EQ(bench.ImageBlockIn(d, *block), logical) << "DUT" << d << " block " << *block;
        expected.insert(*block);
      };
      for (uint32_t i = 0; i < s.boot_size; ++i) expect(i, NthGood(bad, 0, i, s.dev_start));
      for (uint32_t j = s.img_start; j < efs_end; ++j)
        expect(j, NthGood(bad, s.dev_start, j - s.img_start, dev_blocks));
    });
  };
}

std::vector<SchemeRow> EfsRows(uint32_t id) {
  Geometry g;
  std::vector<SchemeRow> rows = SkipPatternRows(g, ExpectEfsLayout(kSettings));
  for (SchemeRow& row : rows) {
    row.setup.settings = EfsSettingValues(kSettings);
    row.setup.image_blocks = kImageBlocks;
  }

  // Eleven bad blocks below the EFS start against ten of padding: the last boot/code
  // block has no block on DUT 1 below the EFS start, and gets no data there.
  Geometry roomy = g;
  roomy.max_bad_blocks = 12;
  {
    SchemeRow row;
    row.name = "boot_short";
    row.setup.geometry = roomy;
    row.setup.settings = EfsSettingValues(kSettings);
    row.setup.image_blocks = kImageBlocks;
    for (uint32_t b = 1; b <= 11; ++b) row.setup.bad[1].push_back(b);
    row.check = ExpectEfsLayout(kSettings);
    AddUnderBothAnswers(rows, row, true);
  }

  // A bad block at the device EFS start: the EFS area begins on the next good block,
  // unless the scheme refuses the DUT and the host stops.
  SchemeRow start_bad;
  start_bad.name = "efs_start_bad";
  start_bad.setup.geometry = g;
  start_bad.setup.settings = EfsSettingValues(kSettings);
  start_bad.setup.image_blocks = kImageBlocks;
  start_bad.setup.bad[0] = {40};
  start_bad.check = ExpectEfsLayout(kSettings);
  if (id == 9)
    AddUnderBothAnswers(rows, start_bad, true);
  else
    rows.push_back(start_bad);

  // The EFS area's 22 image blocks from device block 44 need 2 blocks past the end.
  SchemeRow past_end;
  past_end.name = "efs_past_device_end";
  past_end.setup.geometry = g;
  past_end.setup.settings = EfsSettingValues({44, 36, 30});
  past_end.outcome = {RowOutcome::Kind::kAborts, "BlankCheck", {ERR_ADDRESS, std::nullopt}};
  rows.push_back(past_end);
  return rows;
}

}  // namespace bbm_test
