// Host cost of the chip model: a data strobe, a burst page, the memory of four full
// sockets, and a full-chip dump and load. Whole-device jobs make some 10^8 strobes over
// four sockets, so a strobe must stay a few nanoseconds.
//
// Natively it runs under Google Benchmark. Built with NANDALG_BENCH_PLAIN it is a plain
// program that needs nothing but the platform library, for a figure under qemu-ppc:
//   cmake --preset ppc && cmake --build --preset ppc --target nand_platform
//   powerpc-linux-gnu-g++ -std=c++20 -O2 -static -DNANDALG_BENCH_PLAIN -Iplatform -Iinclude
//     bench/NandBench.cpp build/ppc/libnand_platform.a -lpthread -o /tmp/nand_bench_ppc
//   qemu-ppc /tmp/nand_bench_ppc
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "clock/Clock.h"
#include "nand/NandChip.h"

#ifndef NANDALG_BENCH_PLAIN
#include <benchmark/benchmark.h>
#endif

namespace {

using sim::nand::Chip;
using sim::nand::ChipConfig;
using sim::nand::PageStore;

// One powered socket of this build's device, log off as in a whole-device run.
struct Socket {
  // The bus methods below rely on the power, WP and CE state set here and never set it again.
  // FourFullSockets hands one store to four sockets; the other callers leave it null.
  explicit Socket(PageStore* store = nullptr, const ChipConfig& config = sim::nand::Preset(0x2C))
      : chip(config, store) {
    chip.SetPower(true);
    chip.SetWp(false);
    chip.SetCe(0, true);
    chip.SetLogLimit(0);
  }
  // The two flags of Write choose the cycle: true, false is a command, false, true an address
  // byte, and false, false data.
  void Command(uint8_t c) { chip.Write(true, false, c); }
  // Column cycles go first, then row cycles, low byte first, as many of each as the chip's
  // ale_style asks for. Row 0x1234 goes out as 0x34, 0x12, then zeros if the style has more row
  // cycles. A block erase takes row_only, since its command has no column.
  void Address(uint32_t column, uint32_t row, bool row_only = false) {
    const uint32_t style = chip.config().geometry.ale_style;
    if (!row_only) {
      for (uint32_t i = 0; i < sim::nand::ColumnCycles(style); ++i) chip.Write(false, true, (column >> (8 * i)) & 0xFF);
    }
    for (uint32_t i = 0; i < sim::nand::RowCycles(style); ++i) chip.Write(false, true, (row >> (8 * i)) & 0xFF);
  }
  // Only simulated time passes here, in steps of 1000 ns, so a busy time of 300 us costs about 300
  // turns of host work. Those turns count in the figure of a kernel that waits this way.
  void WaitReady() {
    while (!chip.Ready()) sim::clock::Advance(1000);
  }
  // `words` must hold PageWords() entries. The data only fills the chip's page register until 0x10
  // starts the program. The block has to be erased beforehand, which is left to the caller.
  void Program(uint32_t row, const uint16_t* words) {
    Command(0x80);
    Address(0, row);
    chip.WriteBurst(words, chip.PageWords());
    Command(0x10);
    WaitReady();
  }
  void StartRead(uint32_t row) {
    Command(0x00);
    Address(0, row);
    Command(0x30);
    WaitReady();
  }
  Chip chip;
};

// Page words whose content differs by page and by `variant`.
void FillPage(std::vector<uint16_t>& words, uint32_t row, uint32_t variant) {
  // Unsigned arithmetic wraps, and the row multiplier is odd, so within one variant no two rows
  // share a seed. The + 1 keeps variant 0 from dropping its term: row 0 of variant 0 starts from
  // 40503.
  uint32_t x = row * 2654435761u ^ (variant + 1) * 40503u;
  for (uint16_t& w : words) {
    x = x * 1664525u + 1013904223u;
    // The upper half is taken because the low bits of such a generator repeat after a short
    // period.
    w = static_cast<uint16_t>(x >> 16);
  }
}

// The second field of statm is the resident size in pages, so the first is read only to get past
// it. If the file can't be read, both stay 0 and so does the result.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// ---- kernels: each returns the units it did --------------------------------------

// `pages` pages of single data write strobes, re-addressing between pages.
uint64_t StrobeWrites(Socket& s, uint64_t pages) {
  // The result counts strobes, not pages, so a time per unit also carries a small share of the
  // command and address cycles. No 0x10 is sent, so no busy time arises.
  const uint32_t n = s.chip.PageWords();
  for (uint64_t p = 0; p < pages; ++p) {
    s.Command(0x80);
    s.Address(0, 0);
    for (uint32_t i = 0; i < n; ++i) s.chip.Write(false, false, static_cast<uint16_t>(i));
    s.chip.ClearEvents();  // the next 0x80 abandons this program
  }
  return pages * n;
}

// `pages` pages of single data read strobes of an erased page.
uint64_t StrobeReads(Socket& s, uint64_t pages, uint32_t& sum) {
  const uint32_t n = s.chip.PageWords();
  for (uint64_t p = 0; p < pages; ++p) {
    s.StartRead(0);
    // The sum goes back to the caller, which gives the read values a use outside the loop.
    for (uint32_t i = 0; i < n; ++i) sum += s.chip.Read(false, false);
  }
  return pages * n;
}

// Counts pages, so its time is per page, where StrobeWrites gives a time per strobe.
uint64_t BurstWrites(Socket& s, uint64_t pages, const std::vector<uint16_t>& words) {
  for (uint64_t p = 0; p < pages; ++p) {
    s.Command(0x80);
    s.Address(0, 0);
    s.chip.WriteBurst(words.data(), words.size());
    s.chip.ClearEvents();
  }
  return pages;
}

uint64_t BurstReads(Socket& s, uint64_t pages, std::vector<uint16_t>& words) {
  for (uint64_t p = 0; p < pages; ++p) {
    s.Command(0x00);
    s.Address(0, 0);
    s.Command(0x30);
    // One jump of tR replaces the stepping of WaitReady, which keeps the polling out of the burst
    // figure.
    sim::clock::Advance(s.chip.config().timings.t_r);
    s.chip.ReadBurst(words.data(), words.size());
  }
  return pages;
}

// Whole-page program and read through the bus, with storage.
uint64_t ProgramPages(Socket& s, uint64_t pages, std::vector<uint16_t>& words, uint32_t& row) {
  // `row` belongs to the caller and carries on from call to call, so single-page calls still walk
  // the whole device. It should start on a block boundary, as an erase happens only there.
  const uint32_t ppb = s.chip.config().geometry.pages_per_block;
  for (uint64_t p = 0; p < pages; ++p) {
    // Programming can't turn a 0 back into a 1, so a block is erased just before its first page.
    // With 64 pages a block, row 64 erases block 1 and rows 65 to 127 go without. After the last
    // row the count wraps to 0, which erases block 0 again.
    if (row % ppb == 0) {
      s.Command(0x60);
      s.Address(0, row, true);
      s.Command(0xD0);
      s.WaitReady();
    }
    // The low 16 bits of the row make neighbouring pages differ in content.
    words[0] = static_cast<uint16_t>(row);
    s.Program(row, words.data());
    row = (row + 1) % (s.chip.config().geometry.blocks * ppb);
  }
  return pages;
}

uint64_t ReadPages(Socket& s, uint64_t pages, std::vector<uint16_t>& words) {
  for (uint64_t p = 0; p < pages; ++p) {
    // Stays within rows 0 to 4095, the ones callers fill beforehand; p = 4096 starts over at row
    // 0.
    s.StartRead(static_cast<uint32_t>(p % 4096));
    s.chip.ReadBurst(words.data(), words.size());
  }
  return pages;
}

// Three sizes for one load: the store's own count, the growth of the whole process, and what plain
// arrays would take.
struct Memory {
  std::size_t store_bytes;
  std::size_t resident_bytes;
  std::size_t dense_bytes;
};

// Four full sockets programmed through the bus, with one image or four.
Memory FourFullSockets(bool same_image) {
  // Taken before the store and chips exist, so their own memory counts in the growth.
  const std::size_t before = ResidentBytes();
  // Declared before the sockets so that it is destroyed after the chips that were given its
  // address.
  PageStore store;
  std::vector<std::unique_ptr<Socket>> sockets;
  for (int i = 0; i < 4; ++i) sockets.push_back(std::make_unique<Socket>(&store));
  const auto& g = sockets[0]->chip.config().geometry;
  const uint32_t rows = g.blocks * g.pages_per_block;
  std::vector<uint16_t> words(sockets[0]->chip.PageWords());
  for (uint32_t d = 0; d < 4; ++d) {
    for (uint32_t row = 0; row < rows; ++row) {
      FillPage(words, row, same_image ? 0 : d);
      // No erase is needed, as each chip is new and each row is written once.
      sockets[d]->Program(row, words.data());
    }
  }
  // One flat copy per distinct image: a single device's bytes when all sockets hold the same
  // image, four times that otherwise.
  const std::size_t dense = std::size_t{rows} * sockets[0]->chip.PageBytes() * (same_image ? 1 : 4);
  return {store.BytesHeld(), ResidentBytes() - before, dense};
}

struct DumpTimes {
  double save_s, load_s;
  std::size_t bytes;
};

DumpTimes FullDumpAndLoad() {
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/nand_bench_dump.bin";
  Socket a, b;
  const auto& g = a.chip.config().geometry;
  std::vector<uint16_t> words(a.chip.PageWords());
  for (uint32_t row = 0; row < g.blocks * g.pages_per_block; ++row) {
    FillPage(words, row, 0);
    a.chip.PokePage(row / g.pages_per_block, row % g.pages_per_block, words);
  }
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  {
    // The inner block closes the stream before t1 is taken, so the final flush counts as save time
    // and the load finds a complete file.
    std::ofstream out(path, std::ios::binary);
    a.chip.SaveDump(out);
  }
  const auto t1 = Clock::now();
  {
    std::ifstream in(path, std::ios::binary);
    b.chip.LoadDump(in);
  }
  const auto t2 = Clock::now();
  std::size_t bytes = 0;
  {
    // Opened at its end, the stream's position is the file size. This comes after t2 and so adds
    // nothing to the load time.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    bytes = static_cast<std::size_t>(in.tellg());
  }
  std::remove(path.c_str());
  return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count(), bytes};
}

constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

#ifndef NANDALG_BENCH_PLAIN

namespace {

void BM_DataStrobeWrite(benchmark::State& state) {
  Socket s;
  uint64_t strobes = 0;
  for (auto _ : state) strobes += StrobeWrites(s, 1);
  // An iteration is a whole page, but the item rate is in strobes.
  state.SetItemsProcessed(static_cast<int64_t>(strobes));
}
BENCHMARK(BM_DataStrobeWrite);

void BM_DataStrobeRead(benchmark::State& state) {
  Socket s;
  uint64_t strobes = 0;
  uint32_t sum = 0;
  for (auto _ : state) strobes += StrobeReads(s, 1, sum);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(static_cast<int64_t>(strobes));
}
BENCHMARK(BM_DataStrobeRead);

void BM_BurstPageWrite(benchmark::State& state) {
  Socket s;
  std::vector<uint16_t> words(s.chip.PageWords(), 0x1234);
  for (auto _ : state) BurstWrites(s, 1, words);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BurstPageWrite);

void BM_BurstPageRead(benchmark::State& state) {
  Socket s;
  std::vector<uint16_t> words(s.chip.PageWords());
  for (auto _ : state) BurstReads(s, 1, words);
  benchmark::DoNotOptimize(words.data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BurstPageRead);

void BM_ProgramPage(benchmark::State& state) {
  Socket s;
  std::vector<uint16_t> words(s.chip.PageWords(), 0x5A5A);
  // Kept outside the loop so that each iteration programs the next page, with an erase at each
  // block start.
  uint32_t row = 0;
  for (auto _ : state) ProgramPages(s, 1, words, row);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProgramPage);

void BM_ReadPage(benchmark::State& state) {
  Socket s;
  std::vector<uint16_t> words(s.chip.PageWords());
  for (uint32_t row = 0; row < 4096; ++row) {
    FillPage(words, row, 0);
    // Block and page of a row at 64 pages a block: row 130 is page 2 of block 2.
    s.chip.PokePage(row / 64, row % 64, words);
  }
  for (auto _ : state) ReadPages(s, 1, words);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadPage);

void BM_FourFullSockets(benchmark::State& state) {
  Memory m{};
  for (auto _ : state) m = FourFullSockets(state.range(0) != 0);
  state.counters["store_MiB"] = static_cast<double>(m.store_bytes) / kMiB;
  state.counters["rss_MiB"] = static_cast<double>(m.resident_bytes) / kMiB;
  state.counters["dense_MiB"] = static_cast<double>(m.dense_bytes) / kMiB;
}
// Argument 1 runs the one-image case and 0 the four-image case. A single iteration already fills
// four whole devices.
BENCHMARK(BM_FourFullSockets)->ArgName("one_image")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FullDumpAndLoad(benchmark::State& state) {
  DumpTimes t{};
  for (auto _ : state) t = FullDumpAndLoad();
  state.counters["save_s"] = t.save_s;
  state.counters["load_s"] = t.load_s;
  state.counters["dump_MiB"] = static_cast<double>(t.bytes) / kMiB;
}
BENCHMARK(BM_FullDumpAndLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

#else

#include "PlainTiming.h"

int main() {
  Socket s;
  uint32_t sum = 0, row = 0;
  std::vector<uint16_t> words(s.chip.PageWords(), 0x1234);
  std::printf("data strobe write   %8.1f ns\n", NanosPer([&] { return StrobeWrites(s, 2000); }));
  // The strobe and burst reads expect page 0 erased, so they must run before ProgramPages, which
  // starts at row 0.
  std::printf("data strobe read    %8.1f ns\n", NanosPer([&] { return StrobeReads(s, 2000, sum); }));
  std::printf("burst page write    %8.1f ns\n", NanosPer([&] { return BurstWrites(s, 20000, words); }));
  std::printf("burst page read     %8.1f ns\n", NanosPer([&] { return BurstReads(s, 20000, words); }));
  std::printf("program page        %8.1f ns\n", NanosPer([&] { return ProgramPages(s, 4096, words, row); }));
  // Reads back the same 4096 rows that the line before programmed.
  std::printf("read page           %8.1f ns\n", NanosPer([&] { return ReadPages(s, 4096, words); }));
  for (bool same : {true, false}) {
    const Memory m = FourFullSockets(same);
    std::printf("four sockets, %s: store %.1f MiB, resident %.1f MiB, dense %.1f MiB\n",
                same ? "one image  " : "four images", m.store_bytes / kMiB, m.resident_bytes / kMiB, m.dense_bytes / kMiB);
  }
  const DumpTimes t = FullDumpAndLoad();
  std::printf("full dump %.1f MiB: save %.2f s, load %.2f s\n", t.bytes / kMiB, t.save_s, t.load_s);
  // The mask makes the exit status 0 whatever the sum is.
  return static_cast<int>(sum & 0);
}

#endif
