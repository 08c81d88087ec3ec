// The page state machine on four sockets of this build's device: an accelerated
// Initialize with its self tests, and double-buffered page programs and compares
// through the driver as the engine's loops issue them. Each reports bus accesses and
// simulated time per unit next to host time; a page is held against the NAND limit
// tPROG + page words x 45 ns (program) or tR + transfer (compare).
//
// Natively it runs under Google Benchmark. Built with NANDALG_BENCH_PLAIN it is a plain
// program, for a figure under qemu-ppc:
//   cmake --preset ppc && cmake --build --preset ppc
//   powerpc-linux-gnu-g++ -std=c++20 -O2 -static -DNANDALG_BENCH_PLAIN -Iplatform -Iinclude -Ishell
//     -Iengine bench/SmBench.cpp $(find build/ppc/CMakeFiles/nand_module.dir -name '*.o')
//     build/ppc/libnand_platform.a -lpthread -o /tmp/sm_bench_ppc
//   qemu-ppc /tmp/sm_bench_ppc
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "DeviceRecords.h"
#include "LM_Phapi.h"
#include "ModuleReset.h"
#include "NANDHardwareAPI.h"
#include "bus/Bus.h"
#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "sim/SimProgrammer.h"

#ifndef NANDALG_BENCH_PLAIN
#include <benchmark/benchmark.h>
#endif

namespace {

struct Cost {
  double accesses = 0, sim_ns = 0, host_ns = 0;
};

// Four sockets of this build's device on 0xF116 revision 4, chip logs off.
class Rig {
 public:
  Rig() : programmer_(Config()) {
    LM_Phapi::LMRegisterAPI(&programmer_.Host());
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_.SocketChip(socket)->SetLogLimit(0);
    api_ = NANDHardwareAPI::CreateObj();
  }
  ~Rig() {
    api_->DeleteObj();
    ModuleTestReset();
  }

  // One Initialize, self tests included.
  Cost Initialize() {
    return Measure(1, [&] { api_->Initialize(&programmer_.Host(), false); });
  }

  void Ready() {
    if (ready_) return;
    ready_ = true;
    Initialize();
    api_->InitPins(PIN_CE, PIN_WE_10, PIN_OE_187, PIN_ALE_188, PIN_CLE_189);
    programmer_.Host().PowerSupply1Set(18, 1);
    programmer_.Host().PowerSupply3Set(33, 1);
    api_->PinSet(PIN_WP, PIN_HIGH);
    api_->PinSet(PIN_CE, PIN_LOW);
    const NAND_API_PARMS p{kPageWords, 4, 16, 0, 1, 0};
    api_->SM_InitNandParameters(&p);
    api_->SM_Clear();
    api_->SM_SetSwitchMask(2, 1);
    page_.resize(2 * kPageWords);
    for (std::size_t i = 0; i < page_.size(); ++i) page_[i] = static_cast<uint8_t>(i * 7 + 1);
  }

  // `pages` pages, page n+1 loaded into the idle buffer while page n runs.
  Cost Programs(uint32_t pages) {
    Ready();
    return Measure(pages, [&] {
      for (uint32_t n = 0; n < pages; ++n) {
        Load(row_ + n, n & 1);
        if (n > 0) failed_ |= api_->SM_ProgData_GetResult();
        api_->SM_DataWriteBuff8(kPageWords, n & 1);
      }
      failed_ |= api_->SM_ProgData_GetResult();
      row_ += pages;
    });
  }
  Cost Compares(uint32_t pages) {
    Ready();
    return Measure(pages, [&] {
      for (uint32_t n = 0; n < pages; ++n) {
        Load(n, n & 1);
        if (n > 0) failed_ |= api_->SM_VerData_GetResult();
        api_->SM_DataCompareBuff8(kPageWords, n & 1, true);
      }
      failed_ |= api_->SM_VerData_GetResult();
    });
  }
  uint32_t Failed() const { return failed_; }
  static double ProgramLimitNs() {
    const sim::nand::ChipConfig c = sim::nand::Preset(0x2C);
    return static_cast<double>(c.timings.t_prog) + kPageWords * 45.0;
  }
  static double CompareLimitNs() {
    const sim::nand::ChipConfig c = sim::nand::Preset(0x2C);
    return static_cast<double>(c.timings.t_r) + kPageWords * 45.0;
  }

 private:
  static constexpr uint32_t kPageWords = 1056;

  static sim::ProgrammerConfig Config() {
    sim::ProgrammerConfig c;
    c.fpga.version = 0xF116;
    c.fpga.revision = 4;
    for (auto& socket : c.sockets) socket = sim::nand::Preset(0x2C);
    return c;
  }
  void Load(uint32_t row, bool second) {
    const uint32_t address[5] = {0, 0, (row & 0xFF) * 0x01010101u, (row >> 8 & 0xFF) * 0x01010101u, 0};
    api_->SM_SetNandAddr(address, second);
    api_->CopyData2BRAM(page_.data(), second, 2 * kPageWords);
  }
  template <typename F>
  Cost Measure(uint32_t units, F&& run) {
    const uint64_t a0 = sim::TotalAccesses();
    const sim::clock::Nanos t0 = sim::clock::Now();
    const auto h0 = std::chrono::steady_clock::now();
    run();
    const double host = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - h0).count();
    return {static_cast<double>(sim::TotalAccesses() - a0) / units,
            static_cast<double>(sim::clock::Now() - t0) / units, host / units};
  }

  sim::SimProgrammer programmer_;
  NANDHardwareAPI* api_ = nullptr;
  std::vector<uint8_t> page_;
  bool ready_ = false;
  uint32_t row_ = 0;
  uint32_t failed_ = 0;
};

}  // namespace

#ifndef NANDALG_BENCH_PLAIN

namespace {

void Report(benchmark::State& state, const Cost& c, double limit_ns) {
  state.counters["accesses"] = c.accesses;
  state.counters["sim_us"] = c.sim_ns / 1000;
  if (limit_ns > 0) state.counters["x_limit"] = c.sim_ns / limit_ns;
}

void BM_InitializeWithSelfTests(benchmark::State& state) {
  Cost c;
  for (auto _ : state) {
    Rig rig;
    c = rig.Initialize();
  }
  Report(state, c, 0);
}
BENCHMARK(BM_InitializeWithSelfTests)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProgramPageFourSockets(benchmark::State& state) {
  Rig rig;
  rig.Ready();
  Cost c;
  for (auto _ : state) c = rig.Programs(64);
  Report(state, c, Rig::ProgramLimitNs());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
  if (rig.Failed()) state.SkipWithError("a page failed");
}
BENCHMARK(BM_ProgramPageFourSockets)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ComparePageFourSockets(benchmark::State& state) {
  Rig rig;
  rig.Programs(64);
  Cost c;
  for (auto _ : state) c = rig.Compares(64);
  Report(state, c, Rig::CompareLimitNs());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 64);
  if (rig.Failed()) state.SkipWithError("a page failed");
}
BENCHMARK(BM_ComparePageFourSockets)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

#else

int main() {
  const auto line = [](const char* what, const Cost& c, double limit) {
    std::printf("%-34s %10.0f accesses %10.1f us simulated %10.1f us host", what, c.accesses, c.sim_ns / 1000,
                c.host_ns / 1000);
    if (limit > 0) std::printf("  (%.3f x limit)", c.sim_ns / limit);
    std::printf("\n");
  };
  {
    Rig rig;
    line("Initialize with self tests", rig.Initialize(), 0);
  }
  Rig rig;
  line("program page, four sockets", rig.Programs(256), Rig::ProgramLimitNs());
  line("compare page, four sockets", rig.Compares(256), Rig::CompareLimitNs());
  return rig.Failed() == 0 ? 0 : 1;
}

#endif
