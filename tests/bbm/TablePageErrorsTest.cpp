// What the table-page schemes refuse, with the code and message, and that nothing of the
// host's memory stays behind once the scheme is deleted.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ErrorCodes.h"
#include "TablePageSupport.h"

namespace bbm_test {
namespace {

const std::string kGeometry = "Not supported NAND GEOMETRY ";
const std::string kMemory = "No Enough Memory!";

Geometry With(Geometry g, const std::function<void(Geometry&)>& change) {
  change(g);
  return g;
}

std::function<void(sim::HostConfig&)> WorkSpace(uint32_t bytes) {
  return [bytes](sim::HostConfig& c) { c.work_space_bytes = bytes; };
}

std::function<void(sim::HostConfig&)> RefuseMemAlloc(uint32_t call) {
  return [call](sim::HostConfig& c) { c.mem_fail_call = call; };
}

struct Case {
  std::string name;
  uint32_t id;
  Geometry geometry;
  std::map<std::string, uint32_t> settings;
  std::function<void(sim::HostConfig&)> host;
  std::string step;  // empty: nothing raises
  uint32_t code = 0;
  std::string message;
};

std::vector<Case> Cases() {
  const Geometry device = ThisDevice();
  const Geometry k2 = Byte2K();
  const Geometry k512 = Byte512();
  const std::map<std::string, uint32_t> none;
  // clang-format off
  return {
      {"fennone_16_bit_bus", 39, device, none, {}, "Initialize", ERR_RUNTIME, kGeometry},
      {"fennone_budget_beyond_the_page", 39, With(k512, [](Geometry& g) { g.max_bad_blocks = 126; }), none, {},
       "Initialize", ERR_RUNTIME, kGeometry},
      {"fennone_budget_that_fits", 39, With(k512, [](Geometry& g) { g.max_bad_blocks = 125; }), none, {}, "", 0, ""},
      {"fennone_memory", 39, k2, none, RefuseMemAlloc(2), "Initialize", ERR_RUNTIME, kMemory},
      {"qd_bbt_this_device", 227, device, none, {}, "Construct", ERR_RUNTIME, kGeometry},
      {"qd_bbt_more_blocks_than_a_map_page", 227, With(k2, [](Geometry& g) { g.dev_blocks = g.img_blocks = 8193; }),
       none, {}, "Construct", ERR_RUNTIME, kGeometry},
      {"qd_bbt_work_space_one_byte_short", 227, k2, none, WorkSpace(33791), "Initialize", ERR_WORKSPACE,
       "Work Space not large enough, check Database !!!"},
      {"qd_bbt_work_space_exact", 227, k2, none, WorkSpace(33792), "", 0, ""},
      {"qd_bbt_memory", 227, k2, none, RefuseMemAlloc(3), "Initialize", ERR_RUNTIME, kMemory},
      {"read_back_style_without_location", 140, device, {{"BBM RB: BB Mark Style", 2}}, {}, "Initialize", ERR_RUNTIME,
       "'BBM RB: BB Mark Location' missed"},
      {"read_back_location_past_the_spare", 140, device,
       {{"BBM RB: BB Mark Style", 2}, {"BBM RB: BB Mark Location", 32}}, {}, "Initialize", ERR_RUNTIME,
       "'BBM RB: BB Mark Location' has bad value"},
      {"read_back_style_7", 140, device, {{"BBM RB: BB Mark Style", 7}, {"BBM RB: BB Mark Location", 1}}, {},
       "Initialize", ERR_RUNTIME, "'BBM RB: BB Mark Style' has bad value"},
      {"read_back_style_15", 140, device, {{"BBM RB: BB Mark Style", 15}, {"BBM RB: BB Mark Location", 1}}, {},
       "Initialize", ERR_RUNTIME, "'BBM RB: BB Mark Style' has bad value"},
      {"read_back_last_location", 140, device, {{"BBM RB: BB Mark Style", 6}, {"BBM RB: BB Mark Location", 31}}, {},
       "", 0, ""},
      {"read_back_memory", 140, device, {{"BBM RB: BB Mark Style", 2}, {"BBM RB: BB Mark Location", 1}},
       RefuseMemAlloc(1), "Initialize", ERR_RUNTIME, kMemory},
      {"hcc_effs_small_page", 166, k512, none, {}, "Initialize", ERR_RUNTIME, kGeometry},
      {"hcc_effs_short_spare", 166, With(k2, [](Geometry& g) { g.spare_words = 11; }), none, {}, "Initialize",
       ERR_RUNTIME, kGeometry},
      {"hcc_effs_memory", 166, device, none, RefuseMemAlloc(4), "Initialize", ERR_RUNTIME, kMemory},
      {"skip_bbt_beyond_16_bit_blocks", 247, With(k512, [](Geometry& g) { g.dev_blocks = g.img_blocks = 65537; }),
       none, {}, "Initialize", ERR_RUNTIME, kGeometry},
      {"skip_bbt_memory", 247, device, none, RefuseMemAlloc(6), "Initialize", ERR_RUNTIME, kMemory},
  };
  // clang-format on
}

TEST(TablePageErrorsTest, RefusalsRaiseTheirCodeAndLeakNothing) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const InitAttempt attempt = InitializeOnce(c.id, c.geometry, c.settings, c.host);
    EXPECT_EQ(attempt.step, c.step) << (attempt.abort ? attempt.abort->Text() : "");
    if (!c.step.empty() && attempt.abort) {
      EXPECT_EQ(attempt.abort->code, c.code);
      EXPECT_EQ(attempt.abort->message, c.message);
    }
    EXPECT_TRUE(attempt.live_after_delete.empty()) << attempt.live_after_delete.size() << " blocks not given back";
  }
}

}  // namespace
}  // namespace bbm_test
