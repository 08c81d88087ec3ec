// The power-up of four sockets of this build's whole device: identification and the
// factory scan of every block. The figures say how long the bus is busy before the
// first operation of a job.
//   accesses     bus accesses of one PowerUp (about 0.3 M)
//   simulated_ms virtual time of one PowerUp (about 114 ms)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "DeviceDef.h"
#include "HBAlgorithm.h"
#include "ModuleReset.h"
#include "StdNand_AutoID.h"
#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "sim/SimProgrammer.h"

namespace {

class Rig {
 public:
  Rig() {
    ModuleTestReset();
    parms_ = DeviceDef::_parms;
    sim::ProgrammerConfig config;
    config.host.values["Bad block handling type"] = 1;
    for (auto& socket : config.sockets) socket = sim::nand::Preset(0x2C);
    programmer_ = std::make_unique<sim::SimProgrammer>(config);
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_->SocketChip(socket)->SetLogLimit(0);
    engine_ = StdNand_AutoID::CreateObj(&parms_, &DeviceDef::_pins, DeviceDef::_sects, &DeviceDef::alg_params,
                                        &DeviceDef::tDevIDArray, false);
    engine_->SectorTableEntriesSet(DeviceDef::kSectEntries);
    engine_->ProgApiPtrSet(&programmer_->Host());
    Run([&] {
      engine_->Initialize();
      return 0;
    });
  }
  ~Rig() {
    HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(engine_));
    programmer_.reset();
    ModuleTestReset();
  }

  // One PowerUp and the PowerDown after it: its bus accesses and virtual time.
  void PowerUp(uint64_t& accesses, sim::clock::Nanos& elapsed) {
    const uint64_t before = sim::TotalAccesses();
    const sim::clock::Nanos start = sim::clock::Now();
    Run([&] {
      engine_->PowerUp();
      return 0;
    });
    accesses = sim::TotalAccesses() - before;
    elapsed = sim::clock::Now() - start;
    Run([&] {
      engine_->PowerDown();
      return 0;
    });
  }

 private:
  template <typename F>
  void Run(F&& op) {
    int result = -1;
    const sim::OperationOutcome outcome = programmer_->Host().RunOperation(sim::kHostOpNone, [&] { result = op(); });
    if (outcome.failed || result != 0)
      std::fprintf(stderr, "operation failed (%d) %s\n", result, outcome.abort ? outcome.abort->Text().c_str() : "");
  }

  DEVPARMS parms_;
  std::unique_ptr<sim::SimProgrammer> programmer_;
  StdNand_AutoID* engine_ = nullptr;
};

void BM_PowerUpScan(benchmark::State& state) {
  Rig rig;
  uint64_t accesses = 0;
  sim::clock::Nanos elapsed = 0;
  for (auto _ : state) rig.PowerUp(accesses, elapsed);
  state.counters["accesses"] = static_cast<double>(accesses);
  state.counters["simulated_ms"] = static_cast<double>(elapsed) / 1e6;
}
BENCHMARK(BM_PowerUpScan)->Unit(benchmark::kMillisecond);

}  // namespace
