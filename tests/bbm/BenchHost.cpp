#include "BenchHost.h"

#include "LM_Phapi.h"
#include "ModuleReset.h"
#include "board/AddressMap.h"

namespace bbm_test {
namespace {

sim::HostConfig WithSockets(sim::HostConfig config, uint8_t active_duts) {
  for (uint32_t d = 0; d < 4; ++d)
    config.socket_state[3 - d] = (active_duts & (1u << d)) ? sim::kSocketOn : sim::kSocketOff;
  return config;
}

sim::HostAddressTable Addresses() {
  sim::HostAddressTable t;
  t.base = sim::addr::kFpgaBase;
  t.gang_port = sim::addr::kGangPort;
  t.single_port = sim::addr::kSinglePort;
  t.compare_data = sim::addr::kCompareData;
  t.compare_mask = sim::addr::kCompareMask;
  for (uint32_t id = 0; id < sim::kFpgaRegIds; ++id) t.fpga_reg[id] = sim::addr::FpgaReg(id);
  return t;
}

}  // namespace

BenchHost::BenchHost(sim::HostConfig config, uint8_t active_duts)
    : board_(sim::BoardConfig{}), fpga_(sim::FpgaConfig{}) {
  ModuleTestReset();
  host_ = std::make_unique<sim::SimHost>(WithSockets(std::move(config), active_duts));
  host_->SetAddressTable(Addresses(), sim::kModuleFpgaRegIds);
  SetActiveDuts(active_duts);
  LM_Phapi::LMRegisterAPI(host_.get());
}

BenchHost::~BenchHost() { ModuleTestReset(); }

void BenchHost::SetActiveDuts(uint8_t mask) {
  const uint32_t reg = fpga_.Reg(sim::fpga_reg::kSockets6);
  fpga_.SetReg(sim::fpga_reg::kSockets6, (reg & 0x0FFFu) | uint32_t{mask & 0x0Fu} << 12);
}

}  // namespace bbm_test
