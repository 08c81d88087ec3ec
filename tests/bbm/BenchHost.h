// The part of a programmer a bad-block scheme meets: the board and the FPGA registers
// the hardware services read (so that LM_Phapi finds its board and its active DUTs) and
// the simulated host, registered with LM_Phapi.
//
// The module's process-wide state is reset when a BenchHost is built and again when it
// goes, so that every bench starts from what the static initialisers leave. Whatever
// scheme a test builds on it must be gone (DeleteObj) before the BenchHost goes.
#pragma once

#include <cstdint>
#include <memory>

#include "board/Board.h"
#include "fpga/Registers.h"
#include "host/SimHost.h"

namespace bbm_test {

class BenchHost {
 public:
  // active_duts: bit d for DUT d (socket 4 - d); a socket whose DUT is inactive is off
  // in the host's socket states too.
  BenchHost(sim::HostConfig config, uint8_t active_duts = 0x0F);
  ~BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  sim::SimHost& Host() { return *host_; }
  // What LM_Phapi::ActiveDUTMaskGet answers from now on.
  void SetActiveDuts(uint8_t mask);

 private:
  sim::Board board_;
  sim::FpgaRegisters fpga_;
  std::unique_ptr<sim::SimHost> host_;
};

}  // namespace bbm_test
