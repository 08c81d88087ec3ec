/*
 * Checks that IrqGuard keeps a nesting depth that returns to 0 even when an exception unwinds it,
 * and that ReadSpr reports registers its installed reader does not know.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "bus/Cpu.h"
#include "clock/Clock.h"
#include "contract/Contract.h"

namespace {

TEST(IrqGuard, NestsAndRestoresWhenUnwound) {
  ASSERT_EQ(IrqMaskDepth(), 0u);
  try {
    IrqGuard outer;
    EXPECT_EQ(IrqMaskDepth(), 1u);
    {
      IrqGuard inner;
      EXPECT_EQ(IrqMaskDepth(), 2u);
    }
    EXPECT_EQ(IrqMaskDepth(), 1u);
    IrqGuard again;
    throw std::runtime_error("abort");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(IrqMaskDepth(), 0u);
}

TEST(Spr, UnknownRegisterBreaksTheContract) {
  sim::SetSprReader([](uint32_t n, bool& known) -> uint32_t {
    known = n == 287;
    return known ? 0x80200000u : 0u;
  });
  EXPECT_EQ(ReadSpr(287), 0x80200000u);
  EXPECT_TRUE(sim::TakeContractViolations().empty());
  ReadSpr(1);
  EXPECT_EQ(sim::TakeContractViolations().size(), 1u);
  // The reader is global, so it is removed for later tests.
  sim::SetSprReader(nullptr);
}

}  // namespace
