// The per-DUT page set and host arrays that the table-page schemes build on.
#include <gtest/gtest.h>

#include <vector>

#include "ErrorCodes.h"
#include "TablePages.h"
#include "host/SimHost.h"

namespace bbm_test {
namespace {

struct PageSetTest : testing::Test {
  sim::SimHost host{sim::HostConfig{}};
};

TEST_F(PageSetTest, WritersStoreFieldsInTheirOrderAndStayInTheBuffer) {
  std::vector<uint8_t> area(2 * 4 * 8 + 2, 0xEE);  // four 8-byte pages and a guard on each side
  DutPageSet pages;
  pages.Attach(area.data() + 1, 8);
  pages.FillAll(0xFF);
  pages.PutLE32(0, 0, 0x11223344u);
  pages.PutBE32(0, 4, 0x55667788u);
  pages.PutLE16(1, 0, 0xA1B2);
  pages.PutBE16(1, 2, 0xC3D4);
  pages.PutLE32(3, 6, 0x01020304u);  // the last two bytes fall past the page
  pages.PutBE16(3, 0xFFFFFFFFu, 0xABCD);
  const uint8_t bytes[3] = {9, 8, 7};
  pages.Fill(2, 1, 100, 0x00);
  pages.PutBytes(2, 6, bytes, 3);
  EXPECT_EQ(std::vector<uint8_t>(area.begin() + 1, area.begin() + 9),
            (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 0x55, 0x66, 0x77, 0x88}));
  EXPECT_EQ(std::vector<uint8_t>(area.begin() + 9, area.begin() + 13), (std::vector<uint8_t>{0xB2, 0xA1, 0xC3, 0xD4}));
  EXPECT_EQ(std::vector<uint8_t>(area.begin() + 17, area.begin() + 25),
            (std::vector<uint8_t>{0xFF, 0, 0, 0, 0, 0, 9, 8}));
  EXPECT_EQ(std::vector<uint8_t>(area.begin() + 25, area.begin() + 33),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x03}));
  EXPECT_EQ(area.front(), 0xEE);
  EXPECT_EQ(area.back(), 0xEE);

  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  uint8_t* data[4] = {};
  pages.Hand(mode, data, 2);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SET);
  for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(data[d], area.data() + 1 + 8 * d + 2);
}

TEST_F(PageSetTest, AWriterWithoutBuffersTouchesNothing) {
  DutPageSet pages;
  pages.PutLE32(0, 0, 1);
  pages.Fill(1, 0, 10, 0);
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  uint8_t dummy = 0;
  uint8_t* data[4] = {&dummy, &dummy, &dummy, &dummy};
  pages.Hand(mode, data);
  for (uint8_t* p : data) EXPECT_EQ(p, nullptr);
}

TEST_F(PageSetTest, HostMemoryIsFilledAndGivenBack) {
  {
    DutPageSet pages;
    DutHostArrays<uint32_t> maps;
    pages.Allocate(&host, 10);
    maps.Allocate(&host, 3, 0xFF);
    for (uint32_t d = 0; d < 4; ++d) {
      EXPECT_EQ(std::vector<uint8_t>(pages.Buffer(d), pages.Buffer(d) + 10), std::vector<uint8_t>(10, 0xFF));
      EXPECT_EQ(maps[d][2], 0xFFFFFFFFu);
    }
    pages.Allocate(&host, 10);  // buffers already there are kept
    EXPECT_EQ(host.Memory().Live().size(), 8u);
  }
  EXPECT_TRUE(host.Memory().Live().empty());
}

TEST(PageSetRefusalTest, ARefusedAllocationRaisesAndLeaksNothing) {
  sim::HostConfig config;
  config.mem_fail_call = 3;
  sim::SimHost host(config);
  {
    DutPageSet pages;
    const sim::OperationOutcome outcome = host.RunOperation(sim::kHostOpNone, [&] { pages.Allocate(&host, 64); });
    ASSERT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.abort->code, ERR_RUNTIME);
    EXPECT_EQ(outcome.abort->message, "No Enough Memory!");
    EXPECT_EQ(host.Memory().Live().size(), 2u);
  }
  EXPECT_TRUE(host.Memory().Live().empty());
}

}  // namespace
}  // namespace bbm_test
