// Figures of the image operations on the simulated programmer (four chips of this
// build's device, scheme 1), on the processor-driven path (FPGA 0x0008) and through the
// page state machine (0xF116 revision 4): bus accesses and status polls per page,
// simulated time per page and for a whole-device Program, host time per MiB. The state
// machine's Program is also given against the NAND limit, tPROG + page words x 45 ns a
// page, and its Verify and BlankCheck against tR + page words x 45 ns.
//
// Natively it runs under Google Benchmark (cmake -DNANDALG_BENCH=ON, target
// image_op_bench). Built with NANDALG_BENCH_PLAIN it is a plain program that prints the
// same figures, for qemu-ppc (objects of the ppc build's module, link and platform):
//   cmake --preset ppc && cmake --build --preset ppc
//   powerpc-linux-gnu-g++ -std=c++20 -O2 -static -DNANDALG_BENCH_PLAIN -Iplatform -Iinclude -Ishell -Ibbm
//     -Iengine bench/ImageOpBench.cpp $(find build/ppc -path '*nand_module*.o' -o -path '*nand_signature*.o')
//     build/ppc/libnand_platform.a -lpthread -o /tmp/image_op_bench_ppc
//   qemu-ppc /tmp/image_op_bench_ppc [--whole]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "BenchEngine.h"
#include "DeviceDef.h"
#include "bus/BusDevice.h"
#include "clock/Clock.h"
#include "sim/SimProgrammer.h"

#ifndef NANDALG_BENCH_PLAIN
#include <benchmark/benchmark.h>
#endif

namespace {

constexpr uint32_t kWindowBlocks = 4;
constexpr uint32_t kPagesPerBlock = 64;
constexpr uint32_t kPageBytes = (1024 + 32) * 2;
constexpr uint32_t kBlockBytes = kPagesPerBlock * kPageBytes;
constexpr uint32_t kSockets = 4;

struct Figures {
  uint64_t pages = 0;
  double accesses_per_page = 0;
  double polls_per_page = 0;  // status reads of one chip per page
  double sim_us_per_page = 0;
  double host_ms_per_mib = 0;
  double sim_seconds = 0;
  double of_nand_limit = 0;  // simulated time against the chips' own limit
};

// The chips' times (the chip model's defaults for this build's device) and one NAND
// cycle of the state machine.
constexpr double kProgNs = 300'000, kReadNs = 25'000, kCycleNs = 45;
constexpr uint32_t kPageWords = kPageBytes / 2;

// One programmer with the engine powered up, and an image window of kWindowBlocks
// blocks that every window reuses (its offset says which blocks it stands for).
class Rig {
 public:
  explicit Rig(uint32_t version = 0x0008, uint32_t revision = 0)
      : bench_(Config(version, revision)), image_(BenchImage(size_t{kWindowBlocks} * kBlockBytes)) {}

  enum class Op { kProgram, kVerify, kRead, kBlankCheck };

  // Windows of kWindowBlocks from `first` up to `first + blocks`.
  Figures Measure(Op op, uint32_t first, uint32_t blocks) {
    std::vector<uint8_t> back(image_.size());
    const uint64_t accesses = sim::TotalAccesses();
    const uint64_t polls = StatusReads();
    const sim::clock::Nanos start = sim::clock::Now();
    const auto wall = std::chrono::steady_clock::now();
    for (uint32_t b = first; op != Op::kBlankCheck && b < first + blocks; b += kWindowBlocks) {
      ImagePageInfo window = Window(op == Op::kRead ? back : image_, b);
      int result = 0;
      switch (op) {
        case Op::kProgram: bench_.Run([&] { result = bench_.Engine().Program(window); }, 3); break;
        case Op::kVerify: bench_.Run([&] { result = bench_.Engine().Verify(window); }); break;
        case Op::kRead: bench_.Run([&] { result = bench_.Engine().Read(window); }); break;
        case Op::kBlankCheck: break;
      }
      if (result != 0) BenchEngine::Fail("operation result", result);
    }
    // The blank check takes the scheme's every block.
    if (op == Op::kBlankCheck) {
      int result = 0;
      bench_.Run([&] { result = bench_.Engine().BlankCheck(); });
      if (result != 0) BenchEngine::Fail("blank check result", result);
      blocks = ProgBlocks();
    }
    const double hostMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    Figures f;
    f.pages = uint64_t{blocks} * kPagesPerBlock;
    f.accesses_per_page = static_cast<double>(sim::TotalAccesses() - accesses) / static_cast<double>(f.pages);
    f.polls_per_page = static_cast<double>(StatusReads() - polls) / kSockets / static_cast<double>(f.pages);
    f.sim_seconds = static_cast<double>(sim::clock::Now() - start) / 1e9;
    f.sim_us_per_page = f.sim_seconds * 1e6 / static_cast<double>(f.pages);
    f.host_ms_per_mib = hostMs / (static_cast<double>(f.pages) * kPageBytes / (1 << 20));
    const double limitNs = (op == Op::kProgram ? kProgNs : kReadNs) + kPageWords * kCycleNs;
    f.of_nand_limit = f.sim_us_per_page * 1000 / limitNs;
    return f;
  }

  // Bus accesses of one set-mode page's data, each DUT its own.
  double SetModeAccessesPerPage() {
    uint8_t* data[4] = {image_.data(), image_.data() + kPageBytes, image_.data() + 2 * kPageBytes,
                        image_.data() + 3 * kPageBytes};
    const uint64_t accesses = sim::TotalAccesses();
    bench_.Run([&] { bench_.Engine().PageProgramSet(data, kPageBytes / 2); });
    return static_cast<double>(sim::TotalAccesses() - accesses);
  }

  uint32_t ProgBlocks() const { return DeviceDef::alg_params.dev_blocks - DeviceDef::alg_params.max_bad_blocks; }

 private:
  static sim::ProgrammerConfig Config(uint32_t version, uint32_t revision) {
    sim::ProgrammerConfig config;
    config.fpga.version = version;
    config.fpga.revision = revision;
    return config;
  }
  uint64_t StatusReads() {
    uint64_t n = 0;
    for (uint32_t socket = 1; socket <= kSockets; ++socket)
      n += bench_.Programmer().SocketChip(socket)->counters().status_reads;
    return n;
  }
  ImagePageInfo Window(std::vector<uint8_t>& buffer, uint32_t first) {
    ImagePageInfo w{};
    const uint64_t offset = uint64_t{first} * kBlockBytes;
    w.beg_data_p = buffer.data();
    w.end_data_p = buffer.data() + buffer.size() - 1;
    w.data_offset = static_cast<uint32_t>(offset);
    w.data_offset_hi = static_cast<uint32_t>(offset >> 32);
    w.first_sector = first;
    w.num_sectors = kWindowBlocks;
    w.source_kind = kMemorySource;
    w.stream_pos = kStreamPosFromOffset;
    return w;
  }
  BenchEngine bench_;
  std::vector<uint8_t> image_;
};

}  // namespace

#ifdef NANDALG_BENCH_PLAIN

namespace {

void Print(const char* name, const Figures& f) {
  std::printf("%-28s %8.0f accesses/page %7.1f polls/page %7.1f us/page %5.3f x NAND limit %8.2f ms/MiB\n", name,
              f.accesses_per_page, f.polls_per_page, f.sim_us_per_page, f.of_nand_limit, f.host_ms_per_mib);
}

}  // namespace

int main(int argc, char** argv) {
  const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
  // One programmer at a time: each rig's board and FPGA are the process's own.
  {
    Rig rig;
    Print("Program (gang)", rig.Measure(Rig::Op::kProgram, 0, 2 * kWindowBlocks));
    Print("Verify (gang)", rig.Measure(Rig::Op::kVerify, 0, 2 * kWindowBlocks));
    Print("Read (one socket)", rig.Measure(Rig::Op::kRead, 0, 2 * kWindowBlocks));
    std::printf("%-28s %8.0f accesses/page\n", "Set-mode page data", rig.SetModeAccessesPerPage());
    if (whole) {
      const Figures f = rig.Measure(Rig::Op::kProgram, 2 * kWindowBlocks, rig.ProgBlocks() - 2 * kWindowBlocks);
      Print("Program (rest of device)", f);
      std::printf("whole device: %.1f s simulated\n", f.sim_seconds * rig.ProgBlocks() / (rig.ProgBlocks() - 8.0));
    }
  }
  Rig sm(0xF116, 4);
  Print("SM Program (gang)", sm.Measure(Rig::Op::kProgram, 0, 2 * kWindowBlocks));
  Print("SM Verify (gang)", sm.Measure(Rig::Op::kVerify, 0, 2 * kWindowBlocks));
  Print("SM BlankCheck (all blocks)", sm.Measure(Rig::Op::kBlankCheck, 0, 0));
  return 0;
}

#else

namespace {

void Counters(benchmark::State& state, const Figures& f) {
  state.counters["accesses/page"] = f.accesses_per_page;
  state.counters["polls/page"] = f.polls_per_page;
  state.counters["sim_us/page"] = f.sim_us_per_page;
  state.counters["host_ms/MiB"] = f.host_ms_per_mib;
  state.counters["sim_s"] = f.sim_seconds;
  state.counters["x_nand_limit"] = f.of_nand_limit;
}

void BM_ImageOp(benchmark::State& state, Rig::Op op) {
  Rig rig;
  if (op != Rig::Op::kProgram) rig.Measure(Rig::Op::kProgram, 0, 2 * kWindowBlocks);
  Figures f;
  for (auto _ : state) f = rig.Measure(op, 0, 2 * kWindowBlocks);
  Counters(state, f);
}
BENCHMARK_CAPTURE(BM_ImageOp, Program, Rig::Op::kProgram)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageOp, Verify, Rig::Op::kVerify)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImageOp, Read, Rig::Op::kRead)->Iterations(3)->Unit(benchmark::kMillisecond);

// Through the page state machine; the compares follow a Program of the same blocks.
void BM_StateMachineOp(benchmark::State& state, Rig::Op op) {
  Rig rig(0xF116, 4);
  if (op == Rig::Op::kVerify) rig.Measure(Rig::Op::kProgram, 0, 2 * kWindowBlocks);
  Figures f;
  for (auto _ : state) f = rig.Measure(op, 0, 2 * kWindowBlocks);
  Counters(state, f);
}
BENCHMARK_CAPTURE(BM_StateMachineOp, Program, Rig::Op::kProgram)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StateMachineOp, Verify, Rig::Op::kVerify)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StateMachineOp, BlankCheck, Rig::Op::kBlankCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SetModePageData(benchmark::State& state) {
  Rig rig;
  double accesses = 0;
  for (auto _ : state) accesses = rig.SetModeAccessesPerPage();
  state.counters["accesses/page"] = accesses;
}
BENCHMARK(BM_SetModePageData)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WholeDeviceProgram(benchmark::State& state) {
  Rig rig;
  Figures f;
  for (auto _ : state) f = rig.Measure(Rig::Op::kProgram, 0, rig.ProgBlocks());
  Counters(state, f);
}
BENCHMARK(BM_WholeDeviceProgram)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
