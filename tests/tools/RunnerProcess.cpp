/*
 * Starts the runner as a child process and collects its exit status and output, and gives each
 * test a scratch folder to do it in. The fixture creates the folder before a test, Job writes the
 * input there, and RunRunner uses it as the child's working folder. Its two capture files lie in
 * that folder only while a run lasts.
 */
#include "RunnerProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace runner_test {

namespace fs = std::filesystem;

Outcome RunRunner(const std::vector<std::string>& args, const fs::path& cwd) {
  std::vector<std::string> argv;
  const std::string emulator = NANDALG_RUNNER_EMULATOR;
  if (!emulator.empty()) argv.push_back(emulator);
  argv.push_back(NANDALG_RUNNER_PATH);
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers lead into argv's strings, so argv must not change before execv; the null
  // pointer ends the list.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const fs::path out_file = cwd / ".runner-stdout";
  const fs::path err_file = cwd / ".runner-stderr";
  const pid_t pid = fork();
  // The capture files are opened before chdir, so a relative cwd still works. The child leaves
  // through _exit, which does not flush stdio buffers copied from the parent.
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(raw[0], raw.data());
    _exit(127);
  }
  Outcome o;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return o;
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadFile(out_file);
  o.err = ReadFile(err_file);
  fs::remove(out_file);
  fs::remove(err_file);
  return o;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void RunnerTest::SetUp() {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = fs::temp_directory_path() / ("nandalg-test-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void RunnerTest::TearDown() {
  std::error_code ec;
  // A failed test keeps its folder for inspection.
  if (!HasFailure()) fs::remove_all(dir_, ec);
}

fs::path RunnerTest::Job(const std::string& toml, const std::string& name) {
  WriteFile(dir_ / name, toml);
  return dir_ / name;
}

}  // namespace runner_test
