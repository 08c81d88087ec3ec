// One job on the simulated programmer: the programmer built from the job, the module
// started through the host's side of the exchange, the operations on this thread, the
// object destroyed and the module ended; then what a user needs to see.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Job.h"
#include "clock/Clock.h"
#include "host/HostRecords.h"

namespace runner {

class OutputFolder;
class Progress;

// A job that could not start (exit 2): the message says why.
class SetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct OpRow {
  Operation op;
  std::string label;               // "Read", "Read socket 2"
  bool ran = false;                // false: skipped after an earlier failure
  int result = 0;                  // ALG_RESULT_E, or IDCheck's answer
  std::optional<sim::AbortRecord> abort;
  sim::clock::Nanos elapsed = 0;   // virtual
  std::size_t reports_begin = 0;   // its failure reports in RunResult::reports
  std::size_t reports_end = 0;
  std::array<bool, 4> off_after{};  // socket states when it ended
  uint32_t seeks = 0;               // mass-storage seeks it asked for, refused ones too
};

struct RunResult {
  std::vector<OpRow> rows;
  std::vector<sim::FailReportRecord> reports;
  std::vector<std::string> events;
  std::string trace;
  int exit_code = 0;
  std::string why;
  std::vector<std::string> warnings;
  std::vector<std::string> breaks;              // of the platform's contract
  std::vector<sim::AbortRecord> thread_aborts;  // on the module's own thread
  bool user_stop = false;
  std::array<bool, 4> has_chip{};
};

struct RunOptions {
  bool null_factory = false;  // the test seam: the factory builds nothing
  Progress* progress = nullptr;
  // Takes the image, dumps and Read files as they are made; none without one.
  OutputFolder* outputs = nullptr;
};

// Runs the job; throws SetupError for a job that cannot start (a model that refuses its
// set-up, a module that does not load).
RunResult RunJob(const Job& job, const RunOptions& options);

// Requests a stop of the running job from a signal handler (no-op between jobs).
void RequestStopFromSignal();

const char* ResultName(int result);

}  // namespace runner
