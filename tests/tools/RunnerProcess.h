// One runner process, as a user starts it: arguments, a working folder, what it
// printed and how it ended. Each test gets a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace runner_test {

struct Outcome {
  int exit_code = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

// Runs the built runner with args in folder cwd.
Outcome RunRunner(const std::vector<std::string>& args, const std::filesystem::path& cwd);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The names in a folder, sorted, without the folder itself.
std::vector<std::string> Listing(const std::filesystem::path& folder);

class RunnerTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A job file in the scratch folder.
  std::filesystem::path Job(const std::string& toml, const std::string& name = "job.toml");
  Outcome Run(const std::vector<std::string>& args) { return RunRunner(args, dir_); }

  std::filesystem::path dir_;
};

}  // namespace runner_test
