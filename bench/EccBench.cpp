// Throughput of the software ECC generators over one sector of pseudo-random bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ecc/Bch.h"
#include "ecc/Hamming.h"
#include "ecc/ReedSolomon.h"

namespace {

// The fixed seed gives every run the same bytes, so timings compare like with like.
std::vector<uint8_t> Sector(size_t n) {
  std::mt19937 gen(0xECC);
  std::vector<uint8_t> b(n);
  for (uint8_t& v : b) v = static_cast<uint8_t>(gen() >> 24);
  return b;
}

// The data is made before the timed loop, so only the generator is measured. The same byte count
// sizes the buffer and sets the reported rate, so it must match what the callback reads.
template <class Run>
void Sectors(benchmark::State& state, size_t bytes, Run run) {
  std::vector<uint8_t> data = Sector(bytes);
  for (auto _ : state) {
    run(data.data());
    // Makes the compiler treat memory as read here, so results stored in globals are not optimised
    // away.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_EccGen3(benchmark::State& state) {
  Sectors(state, 512, [](const uint8_t* d) { EccGen3(d, true); });
}
void BM_make_ecc_512(benchmark::State& state) {
  Sectors(state, 512, [](const uint8_t* d) { make_ecc_512(d); });
}
void BM_make_ecc_512byte(benchmark::State& state) {
  // The code comes back as a return value, which has to be consumed explicitly.
  Sectors(state, 512, [](const uint8_t* d) { benchmark::DoNotOptimize(make_ecc_512byte(d)); });
}

void BM_BchKrvs(benchmark::State& state) {
  uint8_t parity[13];
  Sectors(state, 512, [&](const uint8_t* d) { BCH_KRVS_ParityGet(d, parity); });
}
void BM_BchSpwt(benchmark::State& state) {
  uint8_t parity[13];
  Sectors(state, 515, [&](const uint8_t* d) { BCH_SPWT_ParityGet(d, parity); });
}
// Being constexpr, the encoder is built at compile time and its setup stays out of the timing.
constexpr BCHEncoder kT4(13, 0x2E91, 4);
void BM_BchT4(benchmark::State& state) {
  uint8_t parity[8];
  Sectors(state, 512, [&](const uint8_t* d) {
    // A new remainder each pass keeps one sector's state out of the next.
    BCHEncoder::Remainder rem(kT4);
    rem.Feed(d, 512);
    rem.Pack(parity, 8, BCHEncoder::PACK_MSB_FIRST);
  });
}

void BM_RS10ECC(benchmark::State& state) {
  uint8_t check[10];
  Sectors(state, 512, [&](const uint8_t* d) { RS10ECC::Encode(d, check); });
}
void BM_NfcRSECC(benchmark::State& state) {
  uint8_t code[9];
  Sectors(state, 519, [&](const uint8_t* d) { NfcRSECC(d, code); });
}

BENCHMARK(BM_EccGen3);
BENCHMARK(BM_make_ecc_512);
BENCHMARK(BM_make_ecc_512byte);
BENCHMARK(BM_BchKrvs);
BENCHMARK(BM_BchSpwt);
BENCHMARK(BM_BchT4);
BENCHMARK(BM_RS10ECC);
BENCHMARK(BM_NfcRSECC);

}  // namespace
