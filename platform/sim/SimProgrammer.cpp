/*
 * Checks a whole configuration, then builds the models bottom up and connects them through
 * callbacks and references held between them. Pin and supply changes run from the host to the NAND
 * interface, and mass-storage calls run from the host to the stream handler. Because the parts
 * refer to each other, the destructor takes them down explicitly in an order of its own.
 */
#include "sim/SimProgrammer.h"

#include <stdexcept>
#include <string>

#include "board/AddressMap.h"
#include "clock/Clock.h"

namespace sim {

void ValidateProgrammerConfig(const ProgrammerConfig& config) {
  ValidateHostConfig(config.host);
  ValidateBoardConfig(config.board);
  ValidateFpgaConfig(config.fpga);
  ValidateAdapterConfig(config.adapter);
  ValidateMassStorageConfig(config.mass_storage);
  for (uint32_t socket = 1; socket <= kSockets; ++socket) {
    const std::optional<nand::ChipConfig>& chip = config.sockets[socket - 1];
    if (!chip) continue;
    const std::string field = "socket" + std::to_string(socket) + ".";
    try {
      nand::ValidateConfig(*chip);
    } catch (const std::invalid_argument& e) {
      // Rethrown with the socket in front, so a bad chip in the second entry reads "socket2." plus
      // the chip's own message.
      throw std::invalid_argument(field + e.what());
    }
    // Outside the try because it is handed the prefix itself; inside, a std::invalid_argument from
    // it would be prefixed twice.
    CheckChipFitsAdapter(*chip, config.adapter, field);
  }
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
  // Runs before the clock reset, so a refused configuration throws with the clock untouched.
  ValidateProgrammerConfig(config);
  clock::Reset();
  host_ = std::make_unique<SimHost>(config.host);
  board_ = std::make_unique<Board>(config.board);
  registers_ = std::make_unique<FpgaRegisters>(config.fpga);
  nand_ = std::make_unique<NandInterface>(*registers_, config.adapter);
  sm_ = std::make_unique<PageStateMachine>(*registers_, *nand_, config.fpga);
  for (uint32_t socket = 1; socket <= kSockets; ++socket) {
    const std::optional<nand::ChipConfig>& chip = config.sockets[socket - 1];
    if (!chip) continue;
    nand::ChipConfig named = *chip;
    if (named.name == nand::ChipConfig{}.name) named.name = "socket " + std::to_string(socket);
    chips_[socket - 1] = std::make_unique<nand::Chip>(named);
    nand_->Insert(DutOfSocket(socket), chips_[socket - 1].get());
  }
  host_->SetSocketStatePort(nand_.get());
  host_->OnPin([this](PIN_NAME_E pin, PIN_LEVEL_E level) { nand_->PinChanged(pin, level); });
  host_->OnSupply([this](unsigned supply, uint16_t level, uint32_t) { nand_->SupplyChanged(supply, level); });
  host_->SetAddressTable(ProgrammerAddressTable(), kModuleFpgaRegIds);
  // The stream keeps a reference to its image, so it reads the one reached through the host;
  // config may be a temporary that is gone after construction.
  stream_ = std::make_unique<ImageStream>(host_->Config().image);
  stream_host_ = std::make_unique<StreamHost>(*stream_, config.stream_host);
  host_->SetMassStorageHandler(
      [this](uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c) { return stream_host_->Control(op, a, b, c); });
  // Comes last because it is built on the registers, the state machine and the stream.
  if (StreamingVersion(config.fpga.version))
    mass_storage_ = std::make_unique<MassStorage>(*registers_, *sm_, *stream_, config.mass_storage);
}

SimProgrammer::~SimProgrammer() {
  link_.reset();
  // The host takes its socket states back before the interface goes; the interface
  // lets go of the chips before they go.
  host_->SetSocketStatePort(nullptr);
  // Users go before what they use: this one refers to the state machine, the stream and the
  // registers, and the state machine refers to the interface.
  mass_storage_.reset();
  sm_.reset();
  nand_.reset();
  for (auto& chip : chips_) chip.reset();
  // The handler calls into stream_host_, so it is unhooked while that object still exists.
  host_->SetMassStorageHandler(nullptr);
  stream_host_.reset();
  stream_.reset();
  registers_.reset();
  board_.reset();
  host_.reset();
}

}  // namespace sim
