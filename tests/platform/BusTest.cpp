/*
 * Checks how the simulated bus carries 8, 16 and 32-bit accesses to a device, reports those nobody
 * answers, counts them and refuses bad mappings. Register is the device: the bus calls its Read
 * and Write, which turn the address into an offset and leave the lane arithmetic to
 * sim::ExtractLane and sim::MergeLane. The map and the list of contract violations are shared by
 * all tests, so TearDown unmaps everything, and tests that cause violations take them off the
 * list.
 */
#include <gtest/gtest.h>

#include "bus/Bus.h"
#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

namespace {

// A device with one register of the given width at kBase, answering any width that
// fits within it; widths wider than the register are undeclared.
class Register : public sim::BusDevice {
 public:
  explicit Register(unsigned bytes) : bytes_(bytes) {}
  std::string Name() const override { return "reg"; }
  bool Read(BusAddr addr, sim::Width w, uint32_t& value) override {
    const unsigned off = addr - kBase;
    // Returning false is how the device declines; the bus then reports the access as undeclared.
    if (!Fits(off, w)) return false;
    value = sim::ExtractLane(reg, bytes_, off, w);
    return true;
  }
  bool Write(BusAddr addr, sim::Width w, uint32_t value) override {
    const unsigned off = addr - kBase;
    if (!Fits(off, w)) return false;
    // Merges into the old value, so a narrow write keeps the bits outside its lane.
    reg = sim::MergeLane(reg, bytes_, off, w, value);
    return true;
  }
  static constexpr BusAddr kBase = 0x40000000;
  // Public, so tests can set and check the value without going through the bus.
  uint32_t reg = 0;

 private:
  // The access must end within the register and be aligned to its own width. In a 4-byte register
  // 16 bits at +2 fit, at +1 they do not; 32 bits never fit in 2 bytes.
  bool Fits(unsigned off, sim::Width w) const { return off + sim::Bytes(w) <= bytes_ && off % sim::Bytes(w) == 0; }
  unsigned bytes_;
};

class BusTest : public testing::Test {
 protected:
  // Devices are locals of the test bodies, so a mapping left behind would point to a dead object.
  void TearDown() override { sim::UnmapAll(); }
};

struct LaneCase {
  unsigned reg_bytes;
  sim::Width width;
  unsigned offset;
  uint32_t bits;  // the bits of the register an access there touches
};

TEST_F(BusTest, ByteLanesAreBigEndian) {
  const LaneCase cases[] = {
      {4, sim::Width::k32, 0, 0xFFFFFFFF}, {4, sim::Width::k16, 0, 0xFFFF0000},
      {4, sim::Width::k16, 2, 0x0000FFFF}, {4, sim::Width::k8, 0, 0xFF000000},
      {4, sim::Width::k8, 1, 0x00FF0000}, {4, sim::Width::k8, 2, 0x0000FF00},
      {4, sim::Width::k8, 3, 0x000000FF}, {2, sim::Width::k16, 0, 0x0000FFFF},
      {2, sim::Width::k8, 0, 0x0000FF00}, {2, sim::Width::k8, 1, 0x000000FF},
      {1, sim::Width::k8, 0, 0x000000FF},
  };
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "register " << c.reg_bytes << " bytes, access "
                                    << sim::Bits(c.width) << " bits at +" << c.offset);
    // A new register starts at 0, so after a write of all ones it holds exactly the bits the
    // access touched.
    Register dev(c.reg_bytes);
    sim::MapDevice(Register::kBase, 256, &dev, false);
    const BusAddr a = Register::kBase + c.offset;
    switch (c.width) {
      case sim::Width::k8: bus::Write8(a, 0xFF); break;
      case sim::Width::k16: bus::Write16(a, 0xFFFF); break;
      case sim::Width::k32: bus::Write32(a, 0xFFFFFFFF); break;
    }
    EXPECT_EQ(dev.reg, c.bits);
    // Reading back a register pattern sees exactly the lane.
    dev.reg = 0x12345678 & (c.reg_bytes == 4 ? 0xFFFFFFFF : (1u << 8 * c.reg_bytes) - 1);
    // For 8 bits at +1 of a 4-byte register: 0x12345678 & 0x00FF0000 = 0x00340000, shifted right
    // by 16 gives 0x34. The pattern's mask treats 4 bytes apart because shifting 1u by 32 is
    // undefined.
    uint32_t expect = (dev.reg & c.bits) >> sim::LaneShift(c.reg_bytes, c.offset, c.width);
    uint32_t got = c.width == sim::Width::k8 ? bus::Read8(a) : c.width == sim::Width::k16 ? bus::Read16(a) : bus::Read32(a);
    EXPECT_EQ(got, expect);
    // Needed in each round: dev dies here, and the next one is mapped at the same address.
    sim::UnmapDevice(&dev);
  }
}

TEST_F(BusTest, UnansweredAccessesBreakTheContractNamingAddressAndWidth) {
  Register dev(2);
  sim::MapDevice(Register::kBase, 256, &dev, false);
  EXPECT_EQ(bus::Read16(0x50000010), 0xFFFF);  // unmapped: never a silent 0
  bus::Write32(Register::kBase, 1);            // wider than the register
  const auto v = sim::TakeContractViolations();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NE(v[0].find("unmapped 16-bit read at 0x50000010"), std::string::npos) << v[0];
  EXPECT_NE(v[1].find("undeclared 32-bit write at 0x40000000 in reg"), std::string::npos) << v[1];
}

TEST_F(BusTest, CountsEveryAccessPerDirectionAndWidth) {
  Register dev(4);
  sim::MapDevice(Register::kBase, 512, &dev, false);
  // The total runs on across tests, so only the difference counts.
  const uint64_t before = sim::TotalAccesses();
  bus::Write32(Register::kBase, 1);
  bus::Read16(Register::kBase + 2);
  bus::Read16(Register::kBase);
  bus::Read8(Register::kBase + 3);
  EXPECT_EQ(dev.counts.Of(sim::Dir::kWrite, sim::Width::k32), 1u);
  EXPECT_EQ(dev.counts.Of(sim::Dir::kRead, sim::Width::k16), 2u);
  EXPECT_EQ(dev.counts.Of(sim::Dir::kRead, sim::Width::k8), 1u);
  EXPECT_EQ(dev.counts.Total(), 4u);
  EXPECT_EQ(sim::TotalAccesses() - before, 4u);
  EXPECT_EQ(sim::DeviceAt(Register::kBase + 0x1FF), &dev);
  EXPECT_EQ(sim::DeviceAt(Register::kBase + 0x200), nullptr);
}

TEST_F(BusTest, OverlappingOrMisalignedMapsAreRefused) {
  Register a(4), b(4);
  sim::MapDevice(Register::kBase, 256, &a, false);
  sim::MapDevice(Register::kBase, 256, &b, false);
  // Starts 4 bytes off alignment and overlaps nothing, so it is refused for its address alone.
  sim::MapDevice(Register::kBase + 0x1000 + 4, 256, &b, false);
  EXPECT_EQ(sim::TakeContractViolations().size(), 2u);
  EXPECT_EQ(sim::DeviceAt(Register::kBase), &a);
}

}  // namespace
