// The plain programs' timer: host nanoseconds per unit of work, for figures under
// qemu-ppc where Google Benchmark is not built.
#pragma once

#include <chrono>
#include <cstdint>

// Runs `run` once; it answers how many units it did.
template <typename F>
double NanosPer(F&& run) {
  using Clock = std::chrono::steady_clock;
  const auto t0 = Clock::now();
  const uint64_t units = run();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(units);
}
