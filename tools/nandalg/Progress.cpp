/*
 * Draws a throttled progress line and turns the first Ctrl-C into a stop flag plus a request to
 * the running host. Begin, Window and Block update the counters and pass through Tick, which
 * decides whether Draw runs.
 */
#include "Progress.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Runner.h"
#include "clock/Clock.h"

namespace runner {
namespace {

// The type a signal handler may write while ordinary code reads it.
volatile sig_atomic_t g_stop = 0;

void OnInterrupt(int) {
  g_stop = 1;
  RequestStopFromSignal();
  // The next Ctrl-C takes the default way out.
  signal(SIGINT, SIG_DFL);
  static const char note[] = "\nnandalg: stopping (Ctrl-C again ends at once)\n";
  // write may be called in a signal handler; the stdio functions may not.
  ssize_t ignored = write(STDERR_FILENO, note, sizeof note - 1);
  (void)ignored;
}

}  // namespace

void InstallStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

bool StopRequested() { return g_stop != 0; }

Progress::Progress(bool terminal) : terminal_(terminal), start_(Clock::now()), last_(start_) {}

void Progress::Begin(const std::string& operation, uint32_t blocks) {
  operation_ = operation;
  blocks_ = blocks;
  block_ = 0;
  Tick();
}

void Progress::Window(uint32_t first_block, uint32_t blocks) {
  block_ = first_block;
  blocks_ = blocks;
  Tick();
}

void Progress::Block(uint32_t block) {
  block_ = block;
  Tick();
}

void Progress::Tick() {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  Draw();
}

void Progress::Draw() {
  // The product is taken in 64 bits and capped at 100; a total of zero shows 0. Block 512 of 2048
  // gives 25.
  const unsigned percent = blocks_ ? static_cast<unsigned>(std::min<uint64_t>(100, uint64_t{block_} * 100 / blocks_)) : 0;
  const double ms = static_cast<double>(sim::clock::Now()) / 1e6;
  std::fprintf(stderr, "\r\033[K%s  block %u  %u%%  %.1f ms virtual", operation_.c_str(), block_, percent, ms);
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::End() {
  // Clears only a line that was drawn, so output that is not a terminal gets no escape codes.
  if (drawn_) std::fprintf(stderr, "\r\033[K");
  drawn_ = false;
}

}  // namespace runner
