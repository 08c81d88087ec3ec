// The output folder holds one whole run. It is written beside its place and swapped in
// at the end; an existing folder is replaced only when it holds the runner's marker.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Job.h"

namespace runner {

constexpr const char* kMarkerFile = ".nandalg-output";

// Refuses (JobError) an output path that is unsafe to replace: the root, the current
// folder, the job's folder or a folder above either, a folder that holds the job, its
// image or a dump, something that is not a folder, a folder without the marker, or a
// place whose parent does not exist.
void CheckOutputFolder(const Job& job);

class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path target);
  // An unfinished folder is removed.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Where files of this run are written until Commit.
  const std::filesystem::path& Staging() const { return staging_; }
  // A file written as it is made, so that no whole-device output waits in memory. A
  // failed write does not stop the run: Commit reports it.
  void Write(const std::string& name, const std::string& bytes);
  void WriteWith(const std::string& name, const std::function<void(std::ostream&)>& write);
  std::ofstream Open(const std::string& name) const;
  void Close(std::ofstream& out, const std::string& name);
  // Puts the marker in and swaps the staging folder into place. Throws
  // std::runtime_error when a write failed or the swap fails; the old folder is then kept.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path staging_;
  bool committed_ = false;
  std::string error_;  // the first failed write
};

}  // namespace runner
