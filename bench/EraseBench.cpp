// Bus cost of the engine's erase and blank check on four sockets of this build's device
// (cut to 32 blocks), with the erase's status polls: the figures that say how long a
// whole-device erase or blank check keeps the bus busy.
//   accesses_per_page   bus accesses of the blank check per page (about 1,180: one gang
//                       read a word, plus the READ's address and busy wait)
//   accesses_per_block  bus accesses of the erase per block (about 400)
//   polls_per_block     status reads an erase takes of its 30,000 (about 260 at 2 ms)
#include <cstdint>
#include <cstdio>
#include <memory>

#include "DeviceDef.h"
#include "HBAlgorithm.h"
#include "LM_Phapi.h"
#include "ModuleReset.h"
#include "StdNand_AutoID.h"
#include "bus/BusDevice.h"
#include "sim/SimProgrammer.h"

#ifndef NANDALG_BENCH_PLAIN
#include <benchmark/benchmark.h>
#endif

namespace {

constexpr uint32_t kBlocks = 32;

class Rig {
 public:
  // timing_flags 0x8 leaves the die resets out, so that an erase's reads are its polls.
  explicit Rig(uint32_t timing_flags = 0) {
    ModuleTestReset();
    parms_ = DeviceDef::_parms;
    parms_.num_sectors = kBlocks;
    params_ = DeviceDef::alg_params;
    params_.dev_blocks = params_.img_blocks = kBlocks;
    params_.max_bad_blocks = 2;
    pins_ = DeviceDef::_pins;
    sects_[0] = DeviceDef::_sects[0];
    sects_[1] = DeviceDef::_sects[1];
    sets_[0] = DeviceDef::tMTI_IdTable;
    sets_[0].timing_flags = timing_flags;
    ids_ = {1, {&sets_[0], &sets_[0], &sets_[0], &sets_[0], &sets_[0]}};

    sim::ProgrammerConfig config;
    config.host.values["Bad block handling type"] = 1;
    for (auto& socket : config.sockets) {
      socket = sim::nand::Preset(0x2C);
      socket->geometry.blocks = kBlocks;
      socket->dies[0].last_block = kBlocks - 1;
    }
    programmer_ = std::make_unique<sim::SimProgrammer>(config);
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_->SocketChip(socket)->SetLogLimit(0);
    engine_ = StdNand_AutoID::CreateObj(&parms_, &pins_, sects_, &params_, &ids_, false);
    engine_->ProgApiPtrSet(&programmer_->Host());
    Run([&] {
      engine_->Initialize();
      engine_->PowerUp();
      return 0;
    });
  }
  ~Rig() {
    HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(engine_));
    programmer_.reset();
    ModuleTestReset();
  }

  // Bus accesses of one blank check, per page checked.
  double BlankCheckAccessesPerPage() {
    const uint64_t before = sim::TotalAccesses();
    Run([&] { return engine_->BlankCheck(); });
    return double(sim::TotalAccesses() - before) / (double(Checked()) * DeviceDef::alg_params.pages_per_block);
  }
  // Bus accesses and gang reads of one whole-device erase, per block.
  double EraseAccessesPerBlock(double& gangReadsPerBlock) {
    const uint64_t before = sim::TotalAccesses();
    const uint64_t reads = programmer_->Nand().GangReads();
    Run([&] { return engine_->Erase(); });
    gangReadsPerBlock = double(programmer_->Nand().GangReads() - reads) / kBlocks;
    return double(sim::TotalAccesses() - before) / kBlocks;
  }

 private:
  template <typename F>
  void Run(F&& op) {
    int result = -1;
    const sim::OperationOutcome outcome = programmer_->Host().RunOperation(sim::kHostOpNone, [&] { result = op(); });
    if (outcome.failed || result != 0)
      std::fprintf(stderr, "operation failed (%d) %s\n", result, outcome.abort ? outcome.abort->Text().c_str() : "");
  }
  // The blocks the scheme walks: the image blocks less the bad-block reserve.
  uint32_t Checked() const { return kBlocks - params_.max_bad_blocks; }

  DEVPARMS parms_;
  StdNandParamsPins params_;
  DEVPINS pins_;
  DEVSECTORS sects_[2];
  TDeviceIdTable sets_[1];
  TDeviceIdArray ids_;
  std::unique_ptr<sim::SimProgrammer> programmer_;
  StdNand_AutoID* engine_ = nullptr;
};

}  // namespace

#ifndef NANDALG_BENCH_PLAIN

namespace {

void BM_BlankCheck(benchmark::State& state) {
  Rig rig;
  double perPage = 0;
  for (auto _ : state) perPage = rig.BlankCheckAccessesPerPage();
  state.counters["accesses_per_page"] = perPage;
}
BENCHMARK(BM_BlankCheck)->Unit(benchmark::kMillisecond);

void BM_Erase(benchmark::State& state) {
  Rig rig;
  double perBlock = 0, reads = 0;
  for (auto _ : state) perBlock = rig.EraseAccessesPerBlock(reads);
  state.counters["accesses_per_block"] = perBlock;
}
BENCHMARK(BM_Erase)->Unit(benchmark::kMillisecond);

void BM_ErasePolls(benchmark::State& state) {
  Rig rig(0x8);
  double reads = 0;
  for (auto _ : state) rig.EraseAccessesPerBlock(reads);
  // One read of the address phase's busy wait, the rest the erase's status polls.
  state.counters["polls_per_block"] = reads - 1;
}
BENCHMARK(BM_ErasePolls)->Unit(benchmark::kMillisecond);

}  // namespace

#else

int main() {
  double reads = 0;
  {
    Rig rig;
    std::printf("blank check: %.0f bus accesses a page\n", rig.BlankCheckAccessesPerPage());
    std::printf("erase:       %.0f bus accesses a block\n", rig.EraseAccessesPerBlock(reads));
  }
  Rig rig(0x8);
  rig.EraseAccessesPerBlock(reads);
  std::printf("erase polls: %.0f status reads a block\n", reads - 1);
  return 0;
}

#endif
