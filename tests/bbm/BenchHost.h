// The part of a programmer a bad-block scheme meets: a simulated programmer (host,
// board, FPGA registers) whose host is registered with the hardware services, so that
// LM_Phapi finds its board and answers the active DUTs from the socket states.
//
// The module's process-wide state is reset when a BenchHost is built and again when it
// goes, so that every bench starts from what the static initialisers leave. Whatever
// scheme a test builds on it must be gone (DeleteObj) before the BenchHost goes.
#pragma once

#include <cstdint>
#include <memory>

#include "host/SimHost.h"
#include "sim/SimProgrammer.h"

namespace bbm_test {

class BenchHost {
 public:
  // active_duts: bit d for DUT d (socket 4 - d); the other sockets are off.
  explicit BenchHost(sim::HostConfig config = {}, uint8_t active_duts = 0x0F);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  sim::SimHost& Host() { return programmer_->Host(); }
  // What LM_Phapi::ActiveDUTMaskGet answers from now on.
  void SetActiveDuts(uint8_t mask);

 private:
  std::unique_ptr<sim::SimProgrammer> programmer_;
};

}  // namespace bbm_test
