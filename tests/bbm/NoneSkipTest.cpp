// The None and Skip schemes and the two modules that register Skip under names of
// their own.
#include <string>
#include <vector>

#include "BBMgr_None.h"
#include "BBMgr_Skip.h"
#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "SchemeFixture.h"

namespace bbm_test {
namespace {

class NoneSkipTest : public SchemeTest {};

// Only the three block counts change; the other geometry fields keep their defaults.
Geometry Blocks(uint32_t dev, uint32_t img, uint32_t max) {
  Geometry g;
  g.dev_blocks = dev, g.img_blocks = img, g.max_bad_blocks = max;
  return g;
}

// None programs the smaller of device and image, but reads the full image size even when that
// exceeds the device, as with 1100 on 1024. Skip first takes the bad-block budget off the device,
// 1024 - 20 = 1004, and uses the smaller of that and the image for both counts.
TEST_F(NoneSkipTest, BlockCounts) {
  struct Case {
    const char* what;
    bool skip;
    Geometry g;
    uint32_t prog, read;
  } cases[] = {
      {"None, image below the device", false, Blocks(1024, 1000, 20), 1000, 1000},
      {"None, image above the device", false, Blocks(1024, 1100, 20), 1024, 1100},
      {"Skip, the device less the budget", true, Blocks(1024, 1024, 20), 1004, 1004},
      {"Skip, a smaller image", true, Blocks(1024, 900, 20), 900, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    // The cast gives both branches of the conditional a common type, since the two schemes are
    // unrelated siblings under BadBlockMgr.
    BadBlockMgr* s = c.skip ? static_cast<BadBlockMgr*>(Make<BBMgr_Skip>(c.g)) : Make<BBMgr_None>(c.g);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->NumBlocksProgGet(), c.prog);
    EXPECT_EQ(s->NumBlocksReadGet(), c.read);
  }
}

// Only setting 1 has an effect: it moves the mark to offset 48 on a page of 2048 main words and is
// refused on 1024. A missing setting, 0 and 2 all report offset 0.
TEST_F(NoneSkipTest, NoneMarkerOffsetSetting) {
  struct Case {
    std::optional<uint32_t> setting;
    uint32_t main_words;
    uint32_t offset;  // the mark offset reported; ~0: the constructor raises
  } cases[] = {
      {std::nullopt, 2048, 0}, {1, 2048, 48}, {2, 2048, 0}, {0, 2048, 0}, {1, 1024, ~0u}, {2, 1024, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("setting " + (c.setting ? std::to_string(*c.setting) : "missing") + ", " +
                 std::to_string(c.main_words) + " main words");
    sim::HostConfig config;
    // The missing case leaves the key out altogether, which is not the same test as storing 0.
    if (c.setting) config.values["Bad Block Marker Offset"] = *c.setting;
    Start(config);
    Geometry g = ThisDevice();
    g.main_words = c.main_words;
    BBMgr_None* s = Make<BBMgr_None>(g);
    // The constructor raises, so there is no object to ask for an offset. The checks turn to the
    // abort and to the buffer count, which must be back at zero.
    if (c.offset == ~0u) {
      ASSERT_FALSE(s);
      ASSERT_TRUE(LastAbort());
      EXPECT_EQ(LastAbort()->code, ERR_RUNTIME);
      EXPECT_EQ(LastAbort()->message, "Invalid setting for \"BB Marker Offset\"");
      EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u) << "the refused object's place is given back";
      continue;
    }
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetBadBlockMarkOffset(), c.offset);
  }
}

TEST_F(NoneSkipTest, TranslationsAroundBadBlocks) {
  Start();
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "Skip" : "None");
    BadBlockMgr* s = skip ? static_cast<BadBlockMgr*>(Ready<BBMgr_Skip>()) : Ready<BBMgr_None>();
    ASSERT_TRUE(s);
    ASSERT_FALSE(Raised([&] {
      s->NewDevicesNotify();
      // Mask 0x4 reports the blocks for DUT 2 only, so the other three DUTs must keep translating
      // one to one.
      for (uint32_t b : {3u, 5u, 6u}) s->ReportBadBlock(0x4, b);
    }));
    // Skip steps over 3, 5 and 6: logical 3 lands on 4, logical 4 on 7 and logical 5 on 8. None
    // ignores the reports and returns the logical number.
    const std::vector<uint32_t> expected = skip ? std::vector<uint32_t>{0, 1, 2, 4, 7, 8} : std::vector<uint32_t>{0, 1, 2, 3, 4, 5};
    for (uint32_t logical = 0; logical < expected.size(); ++logical) {
      Phys p{};
      ASSERT_FALSE(Raised([&] { s->BlockNumTranslate(logical, p.block); }));
      EXPECT_EQ(p, (Phys{{logical, logical, expected[logical], logical}})) << "logical " << logical;
    }
  }
}

TEST_F(NoneSkipTest, BlockZeroIsReportedBySkipOnly) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "Skip" : "None");
    sim::HostConfig config;
    config.report_policy = sim::ReportPolicy::kStop;
    Start(config);
    BadBlockMgr* s = skip ? static_cast<BadBlockMgr*>(Ready<BBMgr_Skip>()) : Ready<BBMgr_None>();
    ASSERT_TRUE(s);
    bool refused = false;
    ASSERT_FALSE(Raised([&] {
      s->NewDevicesNotify();
      s->ReportBadBlock(0x2, 0);
      // A true return means that the power-up is refused. Under kStop that happens for Skip, while
      // None neither reports nor logs anything.
      refused = s->BadBlocksReadNotify();
    }));
    EXPECT_EQ(refused, skip);
    EXPECT_EQ(Host().FailReports().size(), skip ? 1u : 0u);
    EXPECT_EQ(Host().EventLog(), skip ? std::vector<std::string>{"Block 0 is bad on Skt3"} : std::vector<std::string>{});
  }
}

TEST_F(NoneSkipTest, PastTheDeviceEndOnAnInactiveDut) {
  // DUT 3 is switched off; its last blocks are bad, so logical 12 runs past a 16-block
  // device there.
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active ? "DUT 3 active" : "DUT 3 inactive");
    // Bit 3 of the mask is DUT 3, so 0x07 switches off that DUT alone.
    Start({}, active ? 0x0F : 0x07);
    // Good blocks 0 to 11 serve logical 0 to 11. Logical 12 has to pass the four bad blocks 12 to
    // 15 and arrives at 16, the first number beyond the device.
    BBMgr_Skip* s = Ready<BBMgr_Skip>(Blocks(16, 16, 4));
    ASSERT_TRUE(s);
    ASSERT_FALSE(Raised([&] {
      s->NewDevicesNotify();
      for (uint32_t b : {12u, 13u, 14u, 15u}) s->ReportBadBlock(0x8, b);
    }));
    Phys p{};
    // The shared service and the scheme's own translation get the same input, because they differ:
    // the service raises only if the overrunning DUT is active, the scheme in both cases.
    const auto service = Raised([&] { s->BlockNumTranslate_Skip(12, p.block, 0); });
    const auto skip = Raised([&] { s->BlockNumTranslate(12, p.block); });
    ASSERT_TRUE(skip) << "Skip raises for every DUT";
    EXPECT_EQ(skip->code, ERR_ADDRESS);
    EXPECT_FALSE(skip->has_message);
    if (active) {
      ASSERT_TRUE(service);
      EXPECT_EQ(service->code, ERR_ADDRESS);
    } else {
      EXPECT_FALSE(service) << "the service leaves an inactive DUT's result as computed";
    }
  }
}

TEST_F(NoneSkipTest, DestructorsTraceTheirClass) {
  for (const bool skip : {false, true}) {
    Start();
    ASSERT_TRUE(skip ? static_cast<BadBlockMgr*>(Ready<BBMgr_Skip>()) : Ready<BBMgr_None>());
    // Drops whatever construction and set-up traced, so the text compared below comes from
    // destruction alone. The derived class must be traced before its base.
    sim::trace::Clear();
    Drop();
    EXPECT_EQ(sim::trace::Text(), skip ? "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n" : "BBMgr_None: dtor\nBadBlockMgr: dtor\n");
  }
}

// The same class can stand behind several ids, so the class is checked by dynamic_cast and the
// registration by the name in the log.
TEST_F(NoneSkipTest, RegisteredIdsBuildTheirClasses) {
  struct Case {
    uint32_t id;
    const char* name;
    bool skip;
  } cases[] = {{0, "None", false},
               {1, "Skip Bad Blocks", true},
               {181, "Skip with Atmel BBM Largepage", true},
               {278, "Skip With 3 ByteECC", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::HostConfig config;
    config.values = {{"Bad block handling type", c.id}};
    Start(config);
    BadBlockMgr::BB_SCHEME_PARAMS params = ThisDevice().Params(&Host());
    BadBlockMgr* s = nullptr;
    ASSERT_FALSE(Raised([&] { s = BadBlockMgr::Construct(&params, nullptr); }));
    ASSERT_TRUE(s);
    EXPECT_EQ(dynamic_cast<BBMgr_Skip*>(s) != nullptr, c.skip);
    EXPECT_EQ(dynamic_cast<BBMgr_None*>(s) != nullptr, !c.skip);
    EXPECT_EQ(Host().EventLog().back(), std::string("Bad blocking scheme = ") + c.name);
    // The block count confirms the behaviour as well as the type: 1004 means that 20 of 1024
    // blocks are held back, which None does not do.
    EXPECT_EQ(s->NumBlocksProgGet(), c.skip ? 1004u : 1024u);
    s->DeleteObj();
  }
}

}  // namespace
}  // namespace bbm_test
