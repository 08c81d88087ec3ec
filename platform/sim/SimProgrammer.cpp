#include "sim/SimProgrammer.h"

#include "board/AddressMap.h"
#include "clock/Clock.h"

namespace sim {

void ValidateProgrammerConfig(const ProgrammerConfig& config) {
  ValidateHostConfig(config.host);
  ValidateBoardConfig(config.board);
  ValidateFpgaConfig(config.fpga);
}

HostAddressTable ProgrammerAddressTable() {
  HostAddressTable t;
  t.base = addr::kFpgaBase;
  t.gang_port = addr::kGangPort;
  t.single_port = addr::kSinglePort;
  t.compare_data = addr::kCompareData;
  t.compare_mask = addr::kCompareMask;
  for (uint32_t id = 0; id < kFpgaRegIds; ++id) t.fpga_reg[id] = addr::FpgaReg(id);
  return t;
}

SimProgrammer::SimProgrammer(const ProgrammerConfig& config) {
  ValidateProgrammerConfig(config);
  clock::Reset();
  host_ = std::make_unique<SimHost>(config.host);
  board_ = std::make_unique<Board>(config.board);
  registers_ = std::make_unique<FpgaRegisters>(config.fpga);
  host_->SetSocketStatePort(registers_.get());
  host_->SetAddressTable(ProgrammerAddressTable(), kModuleFpgaRegIds);
}

SimProgrammer::~SimProgrammer() {
  link_.reset();
  // The host takes its socket states back before the register file goes.
  host_->SetSocketStatePort(nullptr);
  registers_.reset();
  board_.reset();
  host_.reset();
}

}  // namespace sim
