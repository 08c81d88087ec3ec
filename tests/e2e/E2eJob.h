// A whole job through the runner, one process, and what its output folder shows: the
// summary as rows of cells, the reports, dumps and Read files, checked against the image.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tools/RunnerProcess.h"

namespace e2e {

// This build's device: 64 pages of 1024 + 32 words.
constexpr std::size_t kPageBytes = (1024 + 32) * 2;
constexpr std::size_t kPagesPerBlock = 64;
constexpr std::size_t kBlockBytes = kPageBytes * kPagesPerBlock;

// "socket2.dump", "read-socket2.bin".
std::string DumpName(int socket);
std::string ReadName(int socket);

// An output folder after the run.
class JobOutput {
 public:
  explicit JobOutput(std::filesystem::path folder) : folder_(std::move(folder)) {}

  bool Has(const std::string& name) const;
  std::string File(const std::string& name) const;
  // The cells of the summary row whose first cell is label; empty when there is none.
  std::vector<std::string> Row(const std::string& label) const;
  // The result cell and the four socket cells of a row.
  std::string Result(const std::string& label) const;
  std::vector<std::string> Sockets(const std::string& label) const;
  // The summary's "warning: " lines.
  std::vector<std::string> Warnings() const;
  // Each reports.log line cut before its datum: operation, DEV_OP_E, mask, address.
  std::vector<std::string> Reports() const;

 private:
  std::filesystem::path folder_;
};

// The image padded with erased blocks to blocks blocks.
std::string Padded(const std::string& image, std::size_t blocks);
// "" when every page of dump equals the image's page at the same place or is erased
// (nothing written outside the plain layout), else the first page that is neither.
std::string OutsideLayout(const std::string& dump, const std::string& image);

// The image laid out on a chip of blocks blocks that has one bad block marked on one page
// (0x0000 at spare word 0): the image's blocks in the good blocks in order, the rest erased.
struct BadBlock {
  int block = -1;
  int page = 0;
};
std::string Layout(const std::string& image, std::size_t blocks, BadBlock bad = {});

class E2eTest : public runner_test::RunnerTest {
 protected:
  // Runs the job text with the extra --set values; the outputs land in job.out.
  runner_test::Outcome RunJob(const std::string& toml, const std::vector<std::string>& sets = {});
  JobOutput Output() const { return JobOutput(dir_ / "job.out"); }
};

// One whole job of a table: the base job of few blocks with the row's --set values on the
// row's path, and what its outputs must show.
struct JobCase {
  std::string name;
  std::string fpga;               // the path: "0x0008/0" processor-driven
  bool stream = false;            // Program and Verify take the image from the stream
  std::vector<std::string> sets;  // --set values over the base job
  int exit_code = 0;
  std::vector<std::string> reports;  // reports.log, each line cut before its datum
  std::vector<std::pair<std::string, std::string>> results;  // row label, result cell
  std::vector<std::pair<std::string, std::vector<std::string>>> sockets;  // row label, socket cells
  std::vector<int> programmed;  // dumps equal to the layout of the image
  std::vector<int> erased;      // dumps never written
  int faulty = 0;               // the socket whose dump the fault leaves undefined
  BadBlock bad;                 // of socket bad_socket's chip, in its layout
  int bad_socket = 0;
  std::pair<std::string, std::string> holds;  // an output file and a text it must hold
  std::vector<std::string> warnings;           // the summary's warning lines
  std::vector<int> no_read;     // sockets without a Read file
};
std::ostream& operator<<(std::ostream& out, const JobCase& row);
// The --set values of sets followed by more.
inline std::vector<std::string> With(std::vector<std::string> sets, const std::vector<std::string>& more) {
  sets.insert(sets.end(), more.begin(), more.end());
  return sets;
}
// The image paths: processor-driven, the page state machine from memory, and the
// machine fed from the mass-storage stream.
struct Path {
  const char* fpga;
  bool stream;
};
constexpr Path kProcessor{"0x0008/0", false};
constexpr Path kStateMachine{"0xF116/4", false};
constexpr Path kStream{"0xF117/2", true};
inline bool operator==(const Path& a, const Path& b) { return std::string(a.fpga) == b.fpga && a.stream == b.stream; }
// The --set values that choose the path.
std::vector<std::string> PathSets(const Path& path);

inline JobCase Row(std::string name, const Path& path) {
  JobCase row;
  row.name = std::move(name);
  row.fpga = path.fpga;
  row.stream = path.stream;
  return row;
}

// Runs a row and checks it whole: exit status, reports, results, socket cells, every
// dump against the layout (nothing written outside it), each whole Read, and only the
// row's warnings (memory balanced after destruction, no object-buffer element left, no
// socket left off).
class JobCaseTest : public E2eTest, public testing::WithParamInterface<JobCase> {
 protected:
  void RunCase(const JobCase& row);
};
std::string CaseName(const testing::TestParamInfo<JobCase>& info);

}  // namespace e2e
