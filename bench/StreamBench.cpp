// Stream health of the stream-fed Program and Verify on the simulated programmer (four
// chips of this build's device, scheme 1, FPGA 0xF117 streaming revision 2, mass storage
// at 10 MB/s unless asked otherwise): the ring's slack (the least of the bytes loaded
// beyond a started page's end; it starts at 0x2000), the time the machine waits for mass
// storage, loads and bus accesses per page, simulated time per page against the NAND
// limit tPROG + page words x 45 ns, host time per MiB, and the host time of a
// whole-device Program and Verify.
//
// Natively it runs under Google Benchmark (cmake -DNANDALG_BENCH=ON, target
// stream_bench). Built with NANDALG_BENCH_PLAIN it is a plain program that prints the
// same figures, for qemu-ppc (objects of the ppc build's module, link and platform):
//   cmake --preset ppc && cmake --build --preset ppc
//   powerpc-linux-gnu-g++ -std=c++20 -O2 -static -DNANDALG_BENCH_PLAIN -Iplatform -Iinclude -Ishell -Ibbm
//     -Iengine bench/StreamBench.cpp $(find build/ppc -path '*nand_module*.o' -o -path '*nand_signature*.o')
//     build/ppc/libnand_platform.a -lpthread -o /tmp/stream_bench_ppc
//   qemu-ppc /tmp/stream_bench_ppc [--whole] [bytes per second]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BenchEngine.h"
#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "fpga/MassStorage.h"
#include "fpga/Registers.h"
#include "host/ImageWindow.h"
#include "sim/SimProgrammer.h"

#ifndef NANDALG_BENCH_PLAIN
#include <benchmark/benchmark.h>
#endif

namespace {

constexpr uint32_t kPagesPerBlock = 64;
constexpr uint32_t kPageWords = 1024 + 32;
constexpr uint32_t kPageBytes = kPageWords * 2;
constexpr uint32_t kBlockBytes = kPagesPerBlock * kPageBytes;
constexpr uint32_t kSockets = 4;
constexpr double kCycleNs = 45;

struct Figures {
  uint64_t pages = 0;
  double slack_bytes = 0;        // least, over the pass
  double stall_us_per_page = 0;  // the machine waiting for mass storage
  double loads_per_page = 0;
  double accesses_per_page = 0;
  double reg_reads_per_page = 0;  // register reads: the polls and a few more
  double sim_us_per_page = 0;
  double limit_ratio = 0;  // simulated time / (pages x (tPROG + page words x 45 ns))
  double wall_seconds = 0;
  double host_ms_per_mib = 0;
};

class Rig {
 public:
  // The host's image, which it streams, holds `blocks` blocks.
  Rig(uint32_t blocks, uint64_t bytes_per_second) : bench_(Config(blocks, bytes_per_second)) {}

  // Windows of `window` blocks over [first, first + count).
  Figures Measure(bool program, uint32_t first, uint32_t count, uint32_t window) {
    sim::SimProgrammer& programmer = bench_.Programmer();
    sim::MassStorage& ms = *programmer.MassStorageModel();
    const sim::AccessCounts regs0 = programmer.Registers().counts;
    const uint64_t accesses = sim::TotalAccesses();
    const uint64_t loads = ms.Loads();
    const sim::clock::Nanos stall = ms.StallTime();
    const sim::clock::Nanos start = sim::clock::Now();
    const auto wall = std::chrono::steady_clock::now();
    for (uint32_t b = first; b < first + count; b += window) {
      // The pages come from the ring; the window's memory is only looked at.
      sim::WindowSpec def = sim::BlockWindow(b, window, kBlockBytes, kStreamSource);
      def.poison = true;
      sim::ImageWindow w(programmer.Host().Config().image, def);
      int result = 0;
      if (program) {
        bench_.Run([&] { result = bench_.Engine().Program(w.Info()); }, 3);
      } else {
        bench_.Run([&] { result = bench_.Engine().Verify(w.Info()); });
      }
      if (result != 0) BenchEngine::Fail("operation result", result);
    }
    Figures f;
    f.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    f.pages = uint64_t{count} * kPagesPerBlock;
    const double pages = static_cast<double>(f.pages);
    f.host_ms_per_mib = f.wall_seconds * 1e3 / (pages * kPageBytes / (1 << 20));
    const sim::AccessCounts& regs = programmer.Registers().counts;
    uint64_t reads = 0;
    for (sim::Width w : {sim::Width::k16, sim::Width::k32}) reads += regs.Of(sim::Dir::kRead, w) - regs0.Of(sim::Dir::kRead, w);
    f.accesses_per_page = static_cast<double>(sim::TotalAccesses() - accesses) / pages;
    f.reg_reads_per_page = static_cast<double>(reads) / pages;
    f.slack_bytes = static_cast<double>(ms.MinSlack());
    f.stall_us_per_page = static_cast<double>(ms.StallTime() - stall) / 1e3 / pages;
    f.loads_per_page = static_cast<double>(ms.Loads() - loads) / pages;
    f.sim_us_per_page = static_cast<double>(sim::clock::Now() - start) / 1e3 / pages;
    const double limit_us = (static_cast<double>(sim::nand::Timings{}.t_prog) + kPageWords * kCycleNs) / 1e3;
    f.limit_ratio = f.sim_us_per_page / limit_us;
    return f;
  }

 private:
  static sim::ProgrammerConfig Config(uint32_t blocks, uint64_t bytes_per_second) {
    sim::ProgrammerConfig config;
    config.fpga.version = 0xF117;
    config.fpga.revision = 2;
    config.mass_storage.bytes_per_second = bytes_per_second;
    config.host.image = BenchImage(size_t{blocks} * kBlockBytes);
    return config;
  }

  BenchEngine bench_;
};

constexpr uint32_t kSampleBlocks = 8;
constexpr uint32_t kWholeBlocks = 1024;
constexpr uint32_t kWholeWindow = 64;

}  // namespace

#ifdef NANDALG_BENCH_PLAIN

namespace {

void Print(const char* name, const Figures& f) {
  std::printf(
      "%-22s slack %6.0f B  stall %6.1f us/page  %4.2f loads/page  %7.1f accesses/page (%7.1f register reads)  "
      "%6.1f us/page (%.3f x limit)  %.2f s wall  %.2f ms/MiB\n",
      name, f.slack_bytes, f.stall_us_per_page, f.loads_per_page, f.accesses_per_page, f.reg_reads_per_page,
      f.sim_us_per_page, f.limit_ratio, f.wall_seconds, f.host_ms_per_mib);
}

}  // namespace

int main(int argc, char** argv) {
  const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
  const uint64_t rate = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 10'000'000;
  if (!whole) {
    Rig rig(kSampleBlocks, rate);
    Print("stream Program", rig.Measure(true, 0, kSampleBlocks, kSampleBlocks));
    Print("stream Verify", rig.Measure(false, 0, kSampleBlocks, kSampleBlocks));
    return 0;
  }
  Rig rig(kWholeBlocks, rate);
  const Figures p = rig.Measure(true, 0, kWholeBlocks, kWholeWindow);
  Print("whole stream Program", p);
  const Figures v = rig.Measure(false, 0, kWholeBlocks, kWholeWindow);
  Print("whole stream Verify", v);
  std::printf("whole device: %.2f s wall for Program and Verify\n", p.wall_seconds + v.wall_seconds);
  return 0;
}

#else

namespace {

void Counters(benchmark::State& state, const Figures& f) {
  state.counters["slack_B"] = f.slack_bytes;
  state.counters["stall_us/page"] = f.stall_us_per_page;
  state.counters["loads/page"] = f.loads_per_page;
  state.counters["accesses/page"] = f.accesses_per_page;
  state.counters["reg_reads/page"] = f.reg_reads_per_page;
  state.counters["sim_us/page"] = f.sim_us_per_page;
  state.counters["x_limit"] = f.limit_ratio;
  state.counters["host_ms/MiB"] = f.host_ms_per_mib;
}

void BM_StreamPass(benchmark::State& state, bool program, uint64_t rate) {
  Rig rig(kSampleBlocks, rate);
  if (!program) rig.Measure(true, 0, kSampleBlocks, kSampleBlocks);
  Figures f;
  for (auto _ : state) f = rig.Measure(program, 0, kSampleBlocks, kSampleBlocks);
  Counters(state, f);
}
BENCHMARK_CAPTURE(BM_StreamPass, Program_10MBps, true, 10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamPass, Verify_10MBps, false, 10'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StreamPass, Program_5MBps, true, 5'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeDeviceStream(benchmark::State& state) {
  Rig rig(kWholeBlocks, 10'000'000);
  Figures p, v;
  for (auto _ : state) {
    p = rig.Measure(true, 0, kWholeBlocks, kWholeWindow);
    v = rig.Measure(false, 0, kWholeBlocks, kWholeWindow);
  }
  Counters(state, p);
  state.counters["program_wall_s"] = p.wall_seconds;
  state.counters["verify_wall_s"] = v.wall_seconds;
}
BENCHMARK(BM_WholeDeviceStream)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
