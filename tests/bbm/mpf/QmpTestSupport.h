// Small checks the partition schemes' tests share.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "SchemeBench.h"
#include "host/SimHost.h"

namespace bbm_test {

// This build's device with another bus and page.
Geometry Bus(uint8_t bits, uint32_t main_words, uint32_t spare_words);

std::string AbortText(const sim::OperationOutcome& o);
// The operation failed with this code and message.
void ExpectAbort(const sim::OperationOutcome& o, uint32_t code, const std::string& message);

// A mark table of entries codes with the terminator last, the marks at their entries
// and 0 everywhere else.
void ExpectMarkTable(const uint16_t* table, uint32_t entries, const std::map<uint32_t, uint16_t>& marks);

// The selection calls as text: "| " for a commit; a run of kind-1 calls on consecutive
// blocks (up or down) with the same value as "first..last ", with "+" after it when
// they select; anything else spelt out, "set(kind,sector,selected) ".
std::string SelectionText(const std::vector<RecordingHost::Selection>& calls);

// Blocks hi down to lo, withdrawn in partition n's step.
struct Withdrawn {
  uint32_t step;
  uint32_t hi;
  uint32_t lo;
};
// The text of a gap withdrawal, partition 15's step first, with a commit after each
// step when commits is set.
std::string ExpectedSelection(const std::vector<Withdrawn>& runs, bool commits = true);

}  // namespace bbm_test
