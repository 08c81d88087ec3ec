// A simulated programmer, a fresh kernel and a fresh module state for every test, with
// AlgoCreate building the test algorithm.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ModuleReset.h"
#include "TestAlgorithm.h"
#include "ose/Kernel.h"
#include "ose/TraceSink.h"
#include "sim/SimProgrammer.h"

namespace entry_test {

class EntryTest : public testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { Restart(); }

  // No programmer, no module, a fresh kernel and module state, an empty trace.
  void Restart() {
    programmer_.reset();
    sim::ose::Reset();
    ModuleTestReset();
    TestAlgorithm::ClearRecord();
    sim::trace::Clear();
  }

  sim::SimProgrammer& Build(const sim::ProgrammerConfig& config = {}) {
    programmer_.reset();
    programmer_ = std::make_unique<sim::SimProgrammer>(config);
    return *programmer_;
  }
  sim::SimHost& Host() { return programmer_->Host(); }

  // The trace lines of the entry process and of the destruction, in order, each with its
  // line feed.
  static std::vector<std::string> EntryTrace() {
    const std::string text = sim::trace::Text();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
      const std::string line = text.substr(start, end - start);
      if (line.rfind("LmAlgInit", 0) == 0 || line.rfind("HBAlg Destruct", 0) == 0) lines.push_back(line);
      start = end;
    }
    return lines;
  }
  static int Count(const std::string& name) {
    int n = 0;
    for (const AlgCall& c : TestAlgorithm::Calls()) n += c.name == name;
    return n;
  }

  std::unique_ptr<sim::SimProgrammer> programmer_;
  ScopedFactory factory_;
};

}  // namespace entry_test
