// Where the sockets' on/off state lives. The host keeps its own by default; the FPGA
// register file can take it over so that host and module see one state.
//
// State 1 is on, 4 is off; sockets are numbered 1-4 and DUT d sits in socket 4 - d.
// The host checks every argument before it calls a port, so a port only ever sees a
// state of 1 or 4 and a socket of 1-4.
#pragma once

#include <cstdint>

namespace sim {

class SocketStatePort {
 public:
  virtual ~SocketStatePort() = default;
  virtual uint32_t StateGet(uint32_t socket) = 0;
  virtual void StateSet(uint32_t state, uint32_t socket) = 0;
};

constexpr uint32_t kSocketOn = 1;
constexpr uint32_t kSocketOff = 4;
constexpr uint32_t kSockets = 4;

constexpr uint32_t SocketOfDut(uint32_t dut) { return 4 - dut; }
constexpr uint32_t DutOfSocket(uint32_t socket) { return 4 - socket; }

}  // namespace sim
