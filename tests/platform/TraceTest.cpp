/*
 * Checks that dbgprintf output reaches the trace sink as lines without their newline, and that
 * 3000 characters are cut to kMaxLine.
 */
#include <gtest/gtest.h>

#include <string>

#include "ose/TraceSink.h"
#include "ose/dbgprintf.h"

namespace {

TEST(Trace, FormatsIntoTheSinkAndCutsLongTexts) {
  sim::trace::Clear();
  dbgprintf("DUT %d: %s\n", 2, "bad");
  dbgprintf("%s", std::string(3000, 'x').c_str());
  const auto lines = sim::trace::Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "DUT 2: bad");
  EXPECT_EQ(lines[1].size(), sim::trace::kMaxLine);
  sim::trace::Clear();
  EXPECT_TRUE(sim::trace::Text().empty());
}

}  // namespace
