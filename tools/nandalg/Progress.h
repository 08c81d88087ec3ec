// What the runner shows on a terminal while a job runs: one progress line, and Ctrl-C
// as the host's stop request.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace runner {

// Ctrl-C: the first asks the running job to stop (RequestStopFromSignal), a second
// ends the process at once.
void InstallStopHandler();
bool StopRequested();

// One line on stderr (operation, block, per cent done, virtual time), drawn only on a
// terminal, only once the job has run for a second, at most ten times a second. It is
// fed from the host's calls on the job's thread.
class Progress {
 public:
  explicit Progress(bool terminal);
  void Begin(const std::string& operation, uint32_t blocks);
  void Window(uint32_t first_block, uint32_t blocks);
  void Block(uint32_t block);
  void Tick();
  // Clears the line.
  void End();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw();

  bool terminal_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
  std::string operation_;
  uint32_t blocks_ = 0;
  uint32_t block_ = 0;
};

}  // namespace runner
