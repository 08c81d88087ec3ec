// Host cost of the processor-driven path: a gang write and a gang read through the FPGA
// model to four chips, and one element of the driver's counting compare. A whole-device
// verify on this path makes some 1.5 * 10^8 such accesses, so each must stay near ten
// nanoseconds.
//
// Natively it runs under Google Benchmark. Built with NANDALG_BENCH_PLAIN it is a plain
// program, for a figure under qemu-ppc:
//   cmake --preset ppc && cmake --build --preset ppc
//   powerpc-linux-gnu-g++ -std=c++20 -O2 -static -DNANDALG_BENCH_PLAIN -Iplatform -Iinclude -Ishell
//     -Iengine bench/FpgaBench.cpp $(find build/ppc/CMakeFiles/nand_module.dir -name '*.o')
//     build/ppc/libnand_platform.a -lpthread -o /tmp/fpga_bench_ppc
//   qemu-ppc /tmp/fpga_bench_ppc
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "board/AddressMap.h"
#include "bus/Bus.h"
#include "clock/Clock.h"
#include "sim/SimProgrammer.h"

#ifndef NANDALG_BENCH_PLAIN
#include <benchmark/benchmark.h>
#endif

namespace {

namespace addr = sim::addr;

// Four sockets of this build's device, powered and enabled, chip logs off as in a
// whole-device run, the driver set up with this build's pins.
class Rig {
 public:
  Rig() : programmer_(Config()) {
    LM_Phapi::LMRegisterAPI(&programmer_.Host());
    api_ = NANDHardwareAPI::CreateObj();
    api_->Initialize(&programmer_.Host(), false);
    api_->InitPins(PIN_CE, PIN_WE_10, PIN_OE_187, PIN_ALE_188, PIN_CLE_189);
    programmer_.Host().PowerSupply1Set(18, 1);
    programmer_.Host().PowerSupply3Set(33, 1);
    api_->PinSet(PIN_WP, PIN_HIGH);
    api_->PinSet(PIN_CE, PIN_LOW);
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_.SocketChip(socket)->SetLogLimit(0);
    page_.resize(2 * programmer_.SocketChip(1)->PageWords());
    for (std::size_t i = 0; i < page_.size(); ++i) page_[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  ~Rig() { api_->DeleteObj(); }

  uint32_t PageWords() const { return static_cast<uint32_t>(page_.size() / 2); }

  // One page of gang writes after a program set-up that the next set-up abandons.
  uint64_t GangWrites(uint64_t pages) {
    for (uint64_t p = 0; p < pages; ++p) {
      StartProgram();
      for (uint32_t i = 0; i < PageWords(); ++i) bus::Write16(addr::kGangPort, static_cast<uint16_t>(i));
      ForgetAbandonedPrograms();
    }
    return pages * PageWords();
  }
  // One page of gang reads of the erased page.
  uint64_t GangReads(uint64_t pages, uint32_t& sum) {
    for (uint64_t p = 0; p < pages; ++p) {
      StartRead();
      for (uint32_t i = 0; i < PageWords(); ++i) sum += bus::Read16(addr::kGangPort);
    }
    return pages * PageWords();
  }
  // The page written and compared with an allowance: each element a compare-value write
  // and a gang read.
  uint64_t CountingCompares(uint64_t pages, uint32_t& failed) {
    if (!programmed_) {
      StartProgram();
      api_->DataWriteBuff16(page_.data(), PageWords());
      Command(0x10);
      sim::clock::Advance(programmer_.SocketChip(1)->config().timings.t_prog);
      programmed_ = true;
    }
    uint32_t records[4] = {};
    for (uint64_t p = 0; p < pages; ++p) {
      StartRead();
      failed |= api_->DataCompareBuff16(page_.data(), PageWords(), 4, records);
    }
    return pages * PageWords();
  }

 private:
  static sim::ProgrammerConfig Config() {
    sim::ProgrammerConfig c;
    for (auto& socket : c.sockets) socket = sim::nand::Preset(0x2C);
    return c;
  }
  void Command(uint8_t c) {
    api_->SetCLE(true);
    bus::Write16(addr::kGangPort, c);
    api_->SetCLE(false);
  }
  void Address() {
    api_->SetALE(true);
    for (int i = 0; i < 4; ++i) bus::Write16(addr::kGangPort, 0);
    api_->SetALE(false);
  }
  void StartProgram() {
    Command(0x80);
    Address();
  }
  void StartRead() {
    Command(0x00);
    Address();
    Command(0x30);
    sim::clock::Advance(programmer_.SocketChip(1)->config().timings.t_r);
  }
  void ForgetAbandonedPrograms() {
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_.SocketChip(socket)->ClearEvents();
  }

  sim::SimProgrammer programmer_;
  NANDHardwareAPI* api_ = nullptr;
  std::vector<uint8_t> page_;
  bool programmed_ = false;
};

}  // namespace

#ifndef NANDALG_BENCH_PLAIN

namespace {

void BM_GangWriteFourSockets(benchmark::State& state) {
  Rig rig;
  uint64_t n = 0;
  for (auto _ : state) n += rig.GangWrites(1);
  state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_GangWriteFourSockets);

void BM_GangReadFourSockets(benchmark::State& state) {
  Rig rig;
  uint64_t n = 0;
  uint32_t sum = 0;
  for (auto _ : state) n += rig.GangReads(1, sum);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_GangReadFourSockets);

void BM_CountingCompareElement(benchmark::State& state) {
  Rig rig;
  uint64_t n = 0;
  uint32_t failed = 0;
  for (auto _ : state) n += rig.CountingCompares(1, failed);
  benchmark::DoNotOptimize(failed);
  state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_CountingCompareElement);

}  // namespace

#else

#include "PlainTiming.h"

int main() {
  uint32_t sum = 0, failed = 0;
  Rig rig;
  std::printf("gang write, four sockets   %8.1f ns\n", NanosPer([&] { return rig.GangWrites(2000); }));
  std::printf("gang read, four sockets    %8.1f ns\n", NanosPer([&] { return rig.GangReads(2000, sum); }));
  std::printf("counting compare element   %8.1f ns\n", NanosPer([&] { return rig.CountingCompares(2000, failed); }));
  std::printf("(read sum %u)\n", static_cast<unsigned>(sum));
  return failed == 0 ? 0 : 1;  // the compares read back what was written
}

#endif
