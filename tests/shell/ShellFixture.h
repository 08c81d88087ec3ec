// A simulated programmer with the module's process-wide state fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HostAbort.h"
#include "LM_Phapi.h"
#include "ModuleReset.h"
#include "contract/Contract.h"
#include "ose/TraceSink.h"
#include "sim/SimProgrammer.h"

namespace shell_test {

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    ModuleTestReset();
    sim::trace::Clear();
  }
  void TearDown() override {
    ModuleTestReset();
    programmer_.reset();
  }

  // A programmer nobody has registered with the hardware services yet.
  sim::SimProgrammer& Build(const sim::ProgrammerConfig& config = {}) {
    programmer_.reset();
    programmer_ = std::make_unique<sim::SimProgrammer>(config);
    return *programmer_;
  }
  // A programmer whose host the hardware services have registered and initialised on.
  sim::SimProgrammer& Registered(const sim::ProgrammerConfig& config = {}) {
    sim::SimProgrammer& p = Build(config);
    LM_Phapi::LMRegisterAPI(&p.Host());
    return p;
  }
  sim::SimHost& Host() { return programmer_->Host(); }
  sim::FpgaRegisters& Regs() { return programmer_->Registers(); }

  // The abort fn raised through the host, if any.
  static std::optional<HostAbort> Raised(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const HostAbort& abort) {
      return abort;
    }
    return std::nullopt;
  }
  static std::vector<std::string> TraceLines() { return sim::trace::Lines(); }

  std::unique_ptr<sim::SimProgrammer> programmer_;
};

}  // namespace shell_test
