// Host time per dispatched bus access: whole-device runs make some 10^8 of them.
#include <benchmark/benchmark.h>

#include <string>

#include "bus/Bus.h"
#include "bus/BusDevice.h"

namespace {

class Latch : public sim::BusDevice {
 public:
  std::string Name() const override { return "latch"; }
  bool Read(BusAddr, sim::Width, uint32_t& v) override { return v = value, true; }
  bool Write(BusAddr, sim::Width, uint32_t v) override { return value = v, true; }
  uint32_t value = 0;
};

void BM_BusRead16(benchmark::State& state) {
  // The device lives on this stack frame, so it must be unmapped before the function returns, or
  // the bus map would keep a dangling pointer.
  Latch dev;
  sim::MapDevice(0x70000000, 0x10000, &dev, true);
  uint32_t sum = 0;
  for (auto _ : state) sum += bus::Read16(0x70000010);
  // Using the sum keeps the compiler from discarding the reads' results.
  benchmark::DoNotOptimize(sum);
  sim::UnmapAll();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusRead16);

void BM_BusWrite32(benchmark::State& state) {
  Latch dev;
  sim::MapDevice(0x70000000, 0x10000, &dev, true);
  uint32_t i = 0;
  // The incremented value makes each pass store something different from the last.
  for (auto _ : state) bus::Write32(0x70000020, ++i);
  sim::UnmapAll();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusWrite32);

}  // namespace
