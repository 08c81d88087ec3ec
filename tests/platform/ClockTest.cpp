/*
 * Checks the virtual clock: what bus accesses and Spin cost, how the 32-bit microsecond counter
 * wraps and when scheduled events fire. Time is global and moves only through such calls, so the
 * fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "bus/Bus.h"
#include "bus/BusDevice.h"
#include "bus/Cpu.h"
#include "clock/Clock.h"

namespace clk = sim::clock;

namespace {

class Ram : public sim::BusDevice {
 public:
  std::string Name() const override { return "ram"; }
  bool Read(BusAddr, sim::Width, uint32_t& v) override { return v = 0, true; }
  bool Write(BusAddr, sim::Width, uint32_t) override { return true; }
};

class ClockTest : public testing::Test {
 protected:
  void SetUp() override { clk::Reset(); }
  void TearDown() override {
    sim::UnmapAll();
    clk::Reset();
  }
};

TEST_F(ClockTest, CostsOfAccessesAndSpins) {
  // One device is mapped as FPGA and one is not, because wait states affect only the FPGA's cost.
  Ram fpga, other;
  sim::MapDevice(0x10000000, 256, &fpga, true);
  sim::MapDevice(0x20000000, 256, &other, false);
  struct Case {
    const char* what;
    void (*step)();
    clk::Nanos cost;
  } cases[] = {
      {"FPGA access at 8 wait states", [] { bus::Read16(0x10000000); }, 260},
      {"other access", [] { bus::Write32(0x20000000, 0); }, 100},
      {"spin 10", [] { Spin(10); }, 750},
      {"FPGA access at 2 wait states", [] { clk::SetFpgaWaitStates(2); bus::Write8(0x10000000, 0); }, 140},
  };
  // The order matters: the last case changes the wait states. Going from 8 to 2 saves 6 * 20 = 120
  // ns, from 260 to 140.
  for (const Case& c : cases) {
    const clk::Nanos t0 = clk::Now();
    c.step();
    EXPECT_EQ(clk::Now() - t0, c.cost) << c.what;
  }
}

TEST_F(ClockTest, MicrosCounterWraps) {
  clk::SetMicrosStart(0xFFFFFFF0u);
  EXPECT_EQ(clk::MicrosCounter(), 0xFFFFFFF0u);
  // 0x20 microseconds in nanoseconds: 0xFFFFFFF0 + 0x20 wraps to 0x10.
  clk::Advance(0x20 * 1000);
  EXPECT_EQ(clk::MicrosCounter(), 0x10u);
  // The difference of two readings stays right across the wrap.
  EXPECT_EQ(clk::MicrosCounter() - 0xFFFFFFF0u, 0x20u);
}

TEST_F(ClockTest, EventsFireInTimeOrderAtTheirOwnTime) {
  std::string order;
  std::vector<clk::Nanos> at;
  // Takes c by value, since the parameter is gone when the event fires.
  auto rec = [&](char c) { return [&, c] { order += c; at.push_back(clk::Now()); }; };
  clk::Schedule(300, rec('c'));
  clk::Schedule(100, rec('a'));
  const clk::EventId gone = clk::Schedule(200, rec('x'));
  // Shares time 100 with 'a' and fires after it, in order of scheduling. The event it adds at 150
  // is still reached by the same Advance(250).
  clk::Schedule(100, [&] {
    order += 'b';
    at.push_back(clk::Now());
    clk::Schedule(150, rec('B'));  // scheduled from inside an event
  });
  EXPECT_TRUE(clk::Cancel(gone));
  EXPECT_FALSE(clk::Cancel(gone));
  EXPECT_EQ(clk::PendingEvents(), 3u);
  clk::Advance(250);
  EXPECT_EQ(order, "abB");
  EXPECT_EQ(clk::Now(), 250u);
  clk::AdvanceTo(1000);
  EXPECT_EQ(order, "abBc");
  EXPECT_EQ(at, (std::vector<clk::Nanos>{100, 100, 150, 300}));
  EXPECT_EQ(clk::PendingEvents(), 0u);
}

}  // namespace
