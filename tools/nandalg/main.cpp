// nandalg: runs a job on the simulated programmer.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "Help.h"
#include "JobReader.h"
#include "OutputFolder.h"
#include "Progress.h"
#include "Report.h"
#include "Runner.h"
#include "Schemes.h"

namespace {

// Returns 2 when the job cannot be read or started or its outputs cannot be written, otherwise the
// exit code of the run itself.
int Run(const std::optional<std::string>& file, const std::vector<std::string>& sets,
        const std::optional<std::string>& output, bool null_factory) {
  runner::Job job;
  try {
    job = runner::ReadJob(file ? std::optional<std::filesystem::path>(*file) : std::nullopt, sets, output);
  } catch (const runner::JobError& e) {
    std::cerr << "nandalg: " << e.what() << "\n";
    return 2;
  }
  runner::InstallStopHandler();
  runner::Progress progress(isatty(STDERR_FILENO) != 0);
  // Declared outside the try so that the folder outlives it: the run, the writes and the commit
  // all use the same object.
  std::optional<runner::OutputFolder> folder;
  try {
    folder.emplace(job.output);
  } catch (const std::exception& e) {
    std::cerr << "nandalg: the output folder cannot be made: " << e.what() << "\n";
    return 2;
  }
  runner::RunResult result;
  try {
    result = runner::RunJob(job, {null_factory, &progress, &*folder});
  } catch (const runner::SetupError& e) {
    std::cerr << "nandalg: " << e.what() << "\n";
    return 2;  // the unfinished folder goes with `folder`
  }
  // Built before any file is written, so the user still sees the results when writing fails.
  const std::string summary = runner::SummaryText(job, result);
  try {
    for (const auto& [name, bytes] : runner::OutputFiles(job, result)) folder->Write(name, bytes);
    // Comes after the last write, so an exception from any file skips the commit.
    folder->Commit();
  } catch (const std::exception& e) {
    std::cout << summary;
    std::cerr << "nandalg: the outputs were not written: " << e.what() << "\n";
    // Replaces the run's own code: a job that ended with 0 still exits with 2 here.
    return 2;
  }
  std::cout << summary << "outputs in " << job.output.string() << "\n";
  if (result.exit_code == 3) std::cerr << "nandalg: " << result.why << "\n";
  return result.exit_code;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"nandalg: runs a job of the NAND programming algorithm on the simulated programmer."};
  app.require_subcommand(1);
  app.footer(runner::HelpText());

  app.add_subcommand("schemes", "List the registered bad-block schemes: id, display name, file name.");

  CLI::App* run = app.add_subcommand("run", "Run a job: a TOML file, --set fields, or both.");
  std::optional<std::string> file;
  std::vector<std::string> sets;
  std::optional<std::string> output;
  bool null_factory = false;
  // Not marked as required, because a job may come from --set fields alone; `file` then stays
  // empty.
  run->add_option("JOB", file, "the job file");
  // One value per --set, so that a job named after it stays the job.
  run->add_option("--set", sets, "TABLE.KEY=VALUE (a TOML value): overrides or adds a field; repeatable")
      ->allow_extra_args(false);
  run->add_option("-o,--output", output, "the output folder (default: the job's name + .out beside it)");
  // The empty group name keeps this flag out of the help text.
  run->add_flag("--test-null-factory", null_factory, "")->group("");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help by throwing; exit() prints the text and returns 0 for it. Other
    // codes become 2, so a missing subcommand gives 2 instead of 106.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  if (app.got_subcommand("schemes")) {
    std::cout << runner::SchemeList();
    return 0;
  }
  // Exactly one subcommand is required, so what is left here is `run`.
  return Run(file, sets, output, null_factory);
}
