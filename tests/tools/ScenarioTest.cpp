// Jobs that show the module's image operations end to end, each one runner process with
// its outputs checked against the image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerProcess.h"

namespace runner_test {
namespace {

namespace fs = std::filesystem;

// 1056 words of two bytes make a page of 2112 bytes; 64 such pages make a block of 135168.
constexpr std::size_t kPageBytes = (1024 + 32) * 2;
constexpr std::size_t kBlockBytes = kPageBytes * 64;

// "read-socket2.bin", built by appends (the cross compiler warns on literal + string).
std::string Name(const char* stem, int socket, const char* ext) {
  std::string name(stem);
  name += std::to_string(socket);
  name += ext;
  return name;
}

// Helpers to read the output folder of the last run and to cut dumps and the summary into
// comparable pieces.
class ScenarioTest : public RunnerTest {
 protected:
  // Works for jobs that set no output, whose folder is job.out. A missing file comes back empty,
  // so tests check sizes or contents, not just equality of two outputs.
  std::string Out(const std::string& name) { return ReadFile(dir_ / "job.out" / name); }
  // Counts in whole blocks with the spare area included. A range past the end is cut short, and a
  // start beyond the end throws.
  static std::string Blocks(const std::string& bytes, std::size_t first, std::size_t count) {
    return bytes.substr(first * kBlockBytes, count * kBlockBytes);
  }
  // True for an empty string as well, so the dump's size has to be asserted first.
  static bool AllErased(const std::string& bytes) { return bytes.find_first_not_of('\xFF') == std::string::npos; }
  // The summary's row of one operation, as its cells.
  std::vector<std::string> Row(const std::string& label) {
    const std::string summary = Out("summary.txt");
    // The newline before and two spaces after the label demand a whole first cell: "Read" does not
    // match the row "Read socket 1".
    const std::size_t at = summary.find("\n" + label + "  ");
    if (at == std::string::npos) return {};
    const std::string line = summary.substr(at + 1, summary.find('\n', at + 1) - at - 1);
    std::vector<std::string> cells;
    // Two or more spaces separate cells and a single space belongs to the text. "PowerUp     21
    // skipped" gives "PowerUp", "21" and "skipped": the first cell ends at 7 and the next begins
    // at 12.
    for (std::size_t i = 0; i < line.size();) {
      std::size_t end = line.find("  ", i);
      if (end == std::string::npos) end = line.size();
      cells.push_back(line.substr(i, end - i));
      i = line.find_first_not_of(' ', end);
      if (i == std::string::npos) break;
    }
    return cells;
  }
  // The last four cells are sockets 1 to 4 in order. A shorter row is returned as it is, so the
  // comparison fails and prints what was found.
  static std::vector<std::string> Sockets(const std::vector<std::string>& row) {
    return row.size() < 4 ? row : std::vector<std::string>(row.end() - 4, row.end());
  }
};

// The image fills blocks 0-2 while erasing, programming and the dump cover 0-4, so blocks 3 and 4
// show that nothing is written beyond the image.
TEST_F(ScenarioTest, ARoundTripOnFreshChipsLeavesTheImageOnEverySocket) {
  Job("[job]\n"
      "image = \"pattern:3\"\n"
      "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"Erase\", \"BlankCheck\", \"Program\", \"Verify\",\n"
      "              \"Read\", \"PowerDown\"]\n"
      "window = 2\n"
      "dump-blocks = 5\n"
      "[host]\n"
      "erase-sectors = [\"0-4\"]\n"
      "program-sectors = [\"0-4\"]\n"
      "[settings]\n"
      "\"Bad block handling type\" = 1\n");
  const Outcome o = Run({"run", "job.toml"});
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  const std::string image = Out("image.bin");
  ASSERT_EQ(image.size(), 3 * kBlockBytes);
  for (int s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    const std::string dump = Out(Name("socket", s, ".dump"));
    ASSERT_EQ(dump.size(), 5 * kBlockBytes);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both operands, here some 400 KB of
    // binary data each.
    EXPECT_TRUE(Blocks(dump, 0, 3) == image);
    EXPECT_TRUE(AllErased(Blocks(dump, 3, 2)));
    EXPECT_TRUE(Out(Name("read-socket", s, ".bin")) == image);
  }
  EXPECT_EQ(Out("reports.log"), "");
  EXPECT_NE(Out("summary.txt").find("exit 0: every operation succeeded on every socket in use\n"), std::string::npos);
  EXPECT_EQ(Out("summary.txt").find("warning:"), std::string::npos) << Out("summary.txt");  // memory balanced, ...
}

// Every socket has a different set of bad blocks, so the same image block lands at different
// places on different chips in one run. Socket 3's mark is in page 1 instead of page 0 and must
// count as well.
TEST_F(ScenarioTest, FactoryBadBlocksAreSkippedPerSocketAndKeepTheirMarks) {
  Job("[job]\n"
      "image = \"pattern:12\"\n"
      "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"Read\", \"PowerDown\"]\n"
      "dump-blocks = 16\n"
      "[settings]\n"
      "\"Bad block handling type\" = 1\n"
      "[socket4]\nbad-blocks = [3]\n"
      "[socket2]\nbad-blocks = [3, 5, 6]\n"
      "[socket3]\nmarks = [\"10/1\"]\n");
  const Outcome o = Run({"run", "job.toml"});
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  const std::string events = Out("events.log");
  for (const char* line : {"Skt4 bad blocks= < 1> 3,", "Skt3 bad blocks= < 1> 10,", "Skt2 bad blocks= < 3> 3, 5, 6,",
                           "Skt1 bad blocks= < 0>"})
    EXPECT_NE(events.find(line), std::string::npos) << line << "\n" << events;

  const std::string image = Out("image.bin");
  const std::string socket2 = Out("socket2.dump");
  // Socket 2 lacks blocks 3, 5 and 6, so the image moves up at each of them: image blocks 0-2
  // stay, 3 goes to 4, 4-5 go to 7-8 and 6-11 go to 9-14. The 12 blocks need 15 on the chip,
  // within the 16 dumped.
  EXPECT_TRUE(Blocks(socket2, 0, 3) == Blocks(image, 0, 3));
  EXPECT_TRUE(Blocks(socket2, 4, 1) == Blocks(image, 3, 1));
  EXPECT_TRUE(Blocks(socket2, 7, 2) == Blocks(image, 4, 2));
  EXPECT_TRUE(Blocks(socket2, 9, 6) == Blocks(image, 6, 6));
  // A bad block holds its factory mark and nothing written.
  std::string marked(kBlockBytes, '\xFF');
  // The main area is 1024 words, so the first spare word of page 0 is at bytes 2048 and 2049.
  marked[2048] = marked[2049] = '\0';
  for (int b : {3, 5, 6}) EXPECT_TRUE(Blocks(socket2, b, 1) == marked) << b;
  EXPECT_TRUE(Blocks(Out("socket4.dump"), 3, 1) == marked);
  std::string page1_mark(kBlockBytes, '\xFF');
  // The same word one page further on, at bytes 4160 and 4161.
  page1_mark[kPageBytes + 2048] = page1_mark[kPageBytes + 2049] = '\0';
  EXPECT_TRUE(Blocks(Out("socket3.dump"), 10, 1) == page1_mark);
  // Reading skips the bad blocks too, so every socket gives back the image without gaps.
  for (int s = 1; s <= 4; ++s) EXPECT_TRUE(Out(Name("read-socket", s, ".bin")) == image) << s;
}

TEST_F(ScenarioTest, AnEmptySocketSwitchedOffStaysOffWhileTheOthersAreProgrammed) {
  Job("[job]\n"
      "image = \"pattern:3\"\n"
      "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"Read\", \"PowerDown\"]\n"
      "dump-blocks = 3\n"
      "[host]\non-failure = \"switch-off\"\n"
      "[socket2]\nchip = \"none\"\n"
      "[settings]\n\"Bad block handling type\" = 1\n");
  const Outcome o = Run({"run", "job.toml"});
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  // The whole log is this one line: once the socket is switched off, later operations raise no
  // further report for it. Mask bits run against the socket numbers, with 0x04 for socket 2 and
  // 0x02 for socket 3.
  EXPECT_EQ(Out("reports.log"),
            "PowerUp  ID_CHECK (0)  mask 0x04 (socket 2)  address 0/0 (0x00000000)  data 0x002C  go on\n");
  for (const char* label : {"IDCheck", "Program", "Verify", "Read socket 1", "PowerDown"})
    EXPECT_EQ(Sockets(Row(label)), (std::vector<std::string>{"ok", "off", "ok", "ok"})) << label;
  const std::string image = Out("image.bin");
  for (int s : {1, 3, 4}) {
    EXPECT_TRUE(Out(Name("socket", s, ".dump")) == image) << s;
    EXPECT_TRUE(Out(Name("read-socket", s, ".bin")) == image) << s;
  }
  // A socket that is off gets no files at all, not empty ones.
  EXPECT_FALSE(fs::exists(dir_ / "job.out" / "socket2.dump"));
  EXPECT_FALSE(fs::exists(dir_ / "job.out" / "read-socket2.bin"));
}

// Runs one faulty chip under two policies. The fault is set on page 7 of block 5, while the report
// and the summary name page 8.
TEST_F(ScenarioTest, AProgramFailureIsReportedAndTheHostsAnswerDecides) {
  Job("[job]\n"
      "image = \"pattern:6\"\n"
      "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"PowerDown\"]\n"
      "dump-blocks = 6\n"
      "[socket3]\nprogram-fail = [\"5/7\"]\n"
      "[settings]\n\"Bad block handling type\" = 1\n");
  const Outcome go_on = Run({"run", "job.toml"});
  EXPECT_EQ(go_on.exit_code, 1) << go_on.out << go_on.err;
  EXPECT_EQ(Out("reports.log"),
            "Program  PROGRAM (3)  mask 0x02 (socket 3)  address 5/8 (0x00005008)  data 0x00C0  go on\n");
  // Told to go on, Program itself ends with ALG_OK; the report alone makes the exit status 1. at()
  // throws if the row is missing, which fails the test.
  EXPECT_EQ(Row("Program").at(2), "ALG_OK (0)");
  EXPECT_EQ(Sockets(Row("Program")), (std::vector<std::string>{"ok", "ok", "PROGRAM 5/8", "ok"}));
  const std::string image = Out("image.bin");
  for (int s : {1, 2, 4}) EXPECT_TRUE(Out(Name("socket", s, ".dump")) == image) << s;

  // This run replaces the outputs of the first, so everything about the go-on run has to be
  // checked before it.
  const Outcome stop = Run({"run", "job.toml", "--set", "host.on-failure=\"stop\""});
  EXPECT_EQ(stop.exit_code, 1) << stop.out << stop.err;
  EXPECT_EQ(Row("Program").at(2), "ALG_PROGRAM_FAIL (6)");
  // The stop ends Program but not the job: the chips are still powered down.
  EXPECT_EQ(Row("PowerDown").at(2), "done");
  EXPECT_NE(Out("summary.txt").find("exit 1: Program ended with ALG_PROGRAM_FAIL (6)\n"), std::string::npos);
}

}  // namespace
}  // namespace runner_test
