// The engine of this build's device on a simulated programmer, for the benchmarks: four
// chips of maker 0x2C and scheme 1 unless the configuration says otherwise, initialised
// and powered up, the chips' command logs off. An abort ends the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "DeviceDef.h"
#include "ModuleReset.h"
#include "StdNand_AutoID.h"
#include "sim/SimProgrammer.h"

// Image bytes of this build's device from a fixed seed; each page's spare mark word
// stays all ones, as an image must leave it.
inline std::vector<uint8_t> BenchImage(size_t bytes) {
  constexpr size_t kPageBytes = (1024 + 32) * 2, kMarkByte = 2048;
  std::vector<uint8_t> image(bytes);
  uint32_t x = 0x12345678;
  for (size_t i = 0; i < bytes; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    const size_t at = i % kPageBytes;
    image[i] = at == kMarkByte || at == kMarkByte + 1 ? 0xFF : static_cast<uint8_t>(x);
  }
  return image;
}

class BenchEngine {
 public:
  explicit BenchEngine(sim::ProgrammerConfig config) {
    ModuleTestReset();
    config.host.values.emplace("Bad block handling type", 1);
    for (auto& socket : config.sockets)
      if (!socket) socket = sim::nand::Preset(0x2C);
    programmer_ = std::make_unique<sim::SimProgrammer>(config);
    parms_ = DeviceDef::_parms;
    parms_.maker_id = 0;
    parms_.device_id = 0;
    params_ = DeviceDef::alg_params;
    pins_ = DeviceDef::_pins;
    sects_[0] = DeviceDef::_sects[0];
    sects_[1] = DeviceDef::_sects[1];
    engine_ = StdNand_AutoID::CreateObj(&parms_, &pins_, sects_, &params_, &DeviceDef::tDevIDArray, false);
    engine_->ProgApiPtrSet(&programmer_->Host());
    Run([&] { engine_->Initialize(); });
    Run([&] { engine_->PowerUp(); });
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
      if (sim::nand::Chip* chip = programmer_->SocketChip(socket)) chip->SetLogLimit(0);
  }
  ~BenchEngine() {
    HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(engine_));
    programmer_.reset();
    ModuleTestReset();
  }
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  sim::SimProgrammer& Programmer() { return *programmer_; }
  StdNand_AutoID& Engine() { return *engine_; }

  // One host operation with the host's operation code.
  void Run(const std::function<void()>& fn, uint32_t op = 0) {
    const sim::OperationOutcome out = programmer_->Host().RunOperation(op, fn);
    if (out.abort) {
      std::fprintf(stderr, "aborted: %s\n", out.abort->Text().c_str());
      std::exit(1);
    }
  }
  [[noreturn]] static void Fail(const char* what, int value) {
    std::fprintf(stderr, "%s: %d\n", what, value);
    std::exit(1);
  }

 private:
  std::unique_ptr<sim::SimProgrammer> programmer_;
  DEVPARMS parms_;
  StdNandParamsPins params_;
  DEVPINS pins_;
  DEVSECTORS sects_[2];
  StdNand_AutoID* engine_ = nullptr;
};
