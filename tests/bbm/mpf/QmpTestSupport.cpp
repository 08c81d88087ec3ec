#include "QmpTestSupport.h"

#include <gtest/gtest.h>

#include "SpecialBBmarkTable.h"

namespace bbm_test {

Geometry Bus(uint8_t bits, uint32_t main_words, uint32_t spare_words) {
  Geometry g = ThisDevice();
  g.bus_width = bits;
  g.main_words = main_words;
  g.spare_words = spare_words;
  return g;
}

std::string AbortText(const sim::OperationOutcome& o) { return o.abort ? o.abort->Text() : "no abort"; }

void ExpectAbort(const sim::OperationOutcome& o, uint32_t code, const std::string& message) {
  ASSERT_TRUE(o.failed);
  ASSERT_TRUE(o.abort);
  EXPECT_EQ(o.abort->code, code) << o.abort->Text();
  EXPECT_EQ(o.abort->message, message);
}

void ExpectMarkTable(const uint16_t* table, uint32_t entries, const std::map<uint32_t, uint16_t>& marks) {
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(SpecialBBmarkTableLength(table), entries - 1);
  for (uint32_t i = 0; i < entries - 1; ++i) {
    const auto mark = marks.find(i);
    EXPECT_EQ(table[i], mark == marks.end() ? 0 : mark->second) << "entry " << i;
  }
}

std::string SelectionText(const std::vector<RecordingHost::Selection>& calls) {
  std::string text;
  for (std::size_t i = 0; i < calls.size();) {
    const RecordingHost::Selection& c = calls[i];
    if (c.commit) {
      text += "| ";
      ++i;
      continue;
    }
    if (c.kind != 1 || c.selected > 1) {
      text +=
          "set(" + std::to_string(c.kind) + "," + std::to_string(c.sector) + "," + std::to_string(c.selected) + ") ";
      ++i;
      continue;
    }
    // The run goes on in the direction of its second call.
    const auto next = [&](std::size_t j, int64_t step) {
      return j < calls.size() && !calls[j].commit && calls[j].kind == 1 && calls[j].selected == c.selected &&
             int64_t{calls[j].sector} == int64_t{calls[j - 1].sector} + step;
    };
    const int64_t step = next(i + 1, -1) ? -1 : 1;
    std::size_t j = i + 1;
    while (next(j, step)) ++j;
    text += std::to_string(c.sector) + ".." + std::to_string(calls[j - 1].sector) + (c.selected ? "+ " : " ");
    i = j;
  }
  return text;
}

std::string ExpectedSelection(const std::vector<Withdrawn>& runs, bool commits) {
  std::string text;
  for (uint32_t step = 16; step-- > 0;) {
    for (const Withdrawn& r : runs)
      if (r.step == step) text += std::to_string(r.hi) + ".." + std::to_string(r.lo) + " ";
    if (commits) text += "| ";
  }
  return text;
}

}  // namespace bbm_test
