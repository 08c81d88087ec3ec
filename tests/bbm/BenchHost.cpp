#include "BenchHost.h"

#include "LM_Phapi.h"
#include "ModuleReset.h"

namespace bbm_test {
namespace {

uint32_t SocketState(uint8_t active_duts, uint32_t socket) {
  return (active_duts >> sim::DutOfSocket(socket)) & 1u ? sim::kSocketOn : sim::kSocketOff;
}

}  // namespace

BenchHost::BenchHost(sim::HostConfig config, uint8_t active_duts) {
  ModuleTestReset();
  sim::ProgrammerConfig programmer;
  programmer.host = std::move(config);
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
    programmer.host.socket_state[socket - 1] = SocketState(active_duts, socket);
  programmer_ = std::make_unique<sim::SimProgrammer>(programmer);
  LM_Phapi::LMRegisterAPI(&programmer_->Host());
}

BenchHost::~BenchHost() { ModuleTestReset(); }

void BenchHost::SetActiveDuts(uint8_t mask) {
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
    programmer_->Registers().StateSet(SocketState(mask, socket), socket);
}

}  // namespace bbm_test
