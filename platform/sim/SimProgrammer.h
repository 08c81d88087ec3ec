// A whole simulated programmer in one object: the host, the controller board, the
// FPGA's register file and NAND interface and up to four chips, wired together the way
// the hardware is.
//
// - The host hands out the address map's addresses: BaseAddrGet the FPGA block, the four
//   ports, and every register id 0-31 (ids without a model yet answer their address; an
//   access there breaks the contract).
// - The host's socket states live in FPGA register 6, so SocketStateSet shows on the bus
//   and a write of the register shows in SocketStateGet.
// - The board answers IMMR and the memory controller; its SCY sets the FPGA's access
//   cost on the virtual clock.
// - Socket s holds the chip of sockets[s - 1] (DUT 4 - s) or nothing. The host's pin
//   and supply calls reach the chips through the NAND interface, and the socket states
//   are the interface's, so switching a socket off takes it off the ports at once.
// - The host's image is also the job's mass-storage stream, primed at 0 by the module's
//   first MassStorageCtrl; the host's MassStorageCtrl moves it. A streaming FPGA (0xF112,
//   0xF117) has the mass-storage interface that loads it into the ring.
//
// One programmer at a time (the board answers the processor's registers). Building one
// resets the virtual clock; an impossible configuration is refused with
// std::invalid_argument naming the field ("board.scy: ...", "fpga.version: ...",
// "adapter.cle_pin: ...", "socket2.geometry.bus_width: ...", "report_policy: ..."),
// before anything is wired.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "board/Board.h"
#include "fpga/MassStorage.h"
#include "fpga/NandInterface.h"
#include "fpga/PageStateMachine.h"
#include "fpga/Registers.h"
#include "host/HostConfig.h"
#include "host/ModuleLink.h"
#include "host/SimHost.h"
#include "host/StreamHost.h"
#include "nand/NandChip.h"
#include "stream/ImageStream.h"

namespace sim {

struct ProgrammerConfig {
  HostConfig host;
  BoardConfig board;
  FpgaConfig fpga;
  AdapterConfig adapter;
  // Index socket - 1; empty: no chip in that socket. A chip named "chip" is renamed
  // after its socket ("socket 2").
  std::array<std::optional<nand::ChipConfig>, kSockets> sockets;
  StreamHostConfig stream_host;
  MassStorageConfig mass_storage;
};

// Throws std::invalid_argument naming the first impossible field.
void ValidateProgrammerConfig(const ProgrammerConfig& config);

// The address table the host answers from, as the address map gives it.
HostAddressTable ProgrammerAddressTable();

class SimProgrammer {
 public:
  explicit SimProgrammer(const ProgrammerConfig& config = {});
  ~SimProgrammer();
  SimProgrammer(const SimProgrammer&) = delete;
  SimProgrammer& operator=(const SimProgrammer&) = delete;

  SimHost& Host() { return *host_; }
  Board& BoardModel() { return *board_; }
  FpgaRegisters& Registers() { return *registers_; }
  NandInterface& Nand() { return *nand_; }
  PageStateMachine& StateMachine() { return *sm_; }
  // The chip in socket 1-4, or null for an empty socket.
  nand::Chip* SocketChip(uint32_t socket) { return chips_.at(socket - 1).get(); }
  ImageStream& Stream() { return *stream_; }
  StreamHost& StreamHandler() { return *stream_host_; }
  // Null unless the FPGA streams.
  MassStorage* MassStorageModel() { return mass_storage_.get(); }

  // Starts the load module on this programmer's host and exchanges the pointers (see
  // ModuleLink): the link, loaded or with the reason it is not. A link this programmer
  // made before is unloaded first; the programmer unloads its link before its host goes.
  // Only binaries that link the module have it.
  ModuleLink& LoadModule(const ose::ModuleImage& image = ose::LinkedModule());
  // The last link LoadModule made, null before.
  ModuleLink* Module() { return link_.get(); }

 private:
  std::unique_ptr<SimHost> host_;
  std::unique_ptr<Board> board_;
  std::unique_ptr<FpgaRegisters> registers_;
  std::unique_ptr<NandInterface> nand_;
  std::unique_ptr<PageStateMachine> sm_;
  std::array<std::unique_ptr<nand::Chip>, kSockets> chips_;
  std::unique_ptr<ImageStream> stream_;
  std::unique_ptr<StreamHost> stream_host_;
  std::unique_ptr<MassStorage> mass_storage_;
  // Deleted through a pointer that LoadModule sets, so that a programmer without a module
  // needs nothing of the link.
  std::unique_ptr<ModuleLink, void (*)(ModuleLink*)> link_{nullptr, nullptr};
};

}  // namespace sim
