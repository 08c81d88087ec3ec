// What the runner refuses before anything runs, and how --set makes and changes a job.
#include <gtest/gtest.h>

#include <filesystem>

#include "JobReader.h"
#include "RunnerProcess.h"

namespace runner_test {
namespace {

namespace fs = std::filesystem;

class JobInputTest : public RunnerTest {};

// Each case writes its own job.toml, runs the real process and demands exit status 2, exactly one
// message, an empty stdout and unchanged folders. Positions in the messages are line:column
// counted from 1: in "[job]\nwindow = 0\n" the value 0 stands at 2:10. A mistake in a --set has no
// place in a file, so its message starts with the argument itself.
TEST_F(JobInputTest, BadInputExitsTwoWithWhereAndWhyAndWritesNothing) {
  WriteFile(dir_ / "empty.bin", "");
  // 100 bytes is less than one block of 135168 bytes, which makes it no whole number of blocks.
  WriteFile(dir_ / "short.dump", std::string(100, '\0'));
  WriteFile(dir_ / "big.dump", "");
  // The size serves two cases. At 135168 bytes a block it is 1025 blocks, one more than the chip
  // has. For test-x8-2K, whose block is 270336 bytes, the same 138547200 bytes make 512.5 blocks
  // and fail the whole-number check instead.
  fs::resize_file(dir_ / "big.dump", 1025ull * 135168);  // sparse
  // A folder without the runner's marker file, holding something that belongs to somebody else.
  // The case with output = "other" must be refused and leave notes.txt where it is.
  fs::create_directory(dir_ / "other");
  WriteFile(dir_ / "other" / "notes.txt", "mine");

  // toml is the job file's text, sets the values given with --set, one flag for each, and message
  // the text expected on stderr after the "nandalg: " prefix. The messages are compared whole, so
  // a change to any wording or to a list of allowed names has to be made here too.
  struct Case {
    const char* toml;
    std::vector<std::string> sets;
    const char* message;
  } cases[] = {
      {"[job\nimage=\"x\"\n", {}, "job.toml:1:5: Error while parsing table header: expected ']', saw '\\n'"},
      {"[jobs]\n", {}, "job.toml:1:2: unknown table [jobs] (job, settings, host, socket1-socket4)"},
      {"[socket5]\n", {}, "job.toml:1:2: unknown table [socket5] (job, settings, host, socket1-socket4)"},
      {"[job]\nwindows = 3\n", {}, "job.toml:2:1: unknown key windows in [job]"},
      {"[job]\nwindow = \"3\"\n", {}, "job.toml:2:10: window: expected an integer, not a string"},
      {"[job]\nwindow = 0o17\n", {}, "job.toml:2:10: window: numbers are decimal or 0x"},
      {"[settings]\nx = 1.5\n", {}, "job.toml:2:5: \"x\": a setting is an integer or a string, not a floating-point number"},
      {"[job]\nwindow = 0\n", {}, "job.toml:2:10: window: 0 is outside 1-1024"},
      {"[host]\nsockets = [0]\n", {}, "job.toml:2:12: sockets: socket 0 is not a socket 1-4"},
      {"[host]\non-failure = \"stop-socket:5\"\n", {}, "job.toml:2:14: on-failure: socket 5 is not a socket 1-4"},
      {"[socket1]\nbad-blocks = [1024]\n", {}, "job.toml:2:15: bad-blocks: block 1024 is beyond the device (blocks 0-1023)"},
      {"[socket1]\nprogram-fail = [\"5/64\"]\n", {}, "job.toml:2:17: program-fail: page 64 is beyond the block (pages 0-63)"},
      {"[socket1]\nmarks = [\"1/0/32=0\"]\n", {}, "job.toml:2:10: marks: spare word 32 is outside 0-31"},
      {"[socket1]\nbit-flips = [\"1/0/1056.0\"]\n", {}, "job.toml:2:14: bit-flips: word 1056 is outside 0-1055"},
      {"[job]\noperations = [\"Initialize\", \"Burn\"]\n", {},
       "job.toml:2:29: operations: unknown operation \"Burn\" (Initialize, PowerUp, IDCheck, Erase, BlankCheck, "
       "Program, Verify, Read, PowerDown)"},
      {"[host]\non-failure = \"maybe\"\n", {},
       "job.toml:2:14: on-failure: unknown policy \"maybe\" (go-on, stop, stop-socket:N, switch-off)"},
      {"[job]\noperations = [\"PowerUp\"]\n", {}, "job.toml:2:15: operations: the first operation is Initialize, not PowerUp"},
      {"[host]\nmemory-fail = \"call:0\"\n", {}, "job.toml:2:15: memory-fail: calls are counted from 1, not 0"},
      {"[host]\nimage-short = \"call:0\"\n", {}, "job.toml:2:15: image-short: calls are counted from 1, not 0"},
      {"[host]\nstop = 0\n", {}, "job.toml:2:8: stop: calls are counted from 1, not 0"},
      {"[job]\noperations = [\"Initialize\", \"Program\"]\n", {},
       "job.toml:2:14: operations: Program, Verify and Read need [job] image"},
      {"[job]\nimage = \"nothere.bin\"\n", {}, "job.toml:2:9: image: nothere.bin does not exist"},
      {"[job]\nimage = \"empty.bin\"\n", {}, "job.toml:2:9: image: empty.bin is empty"},
      {"[socket2]\nchip = \"dump:short.dump\"\n", {},
       "job.toml:2:8: chip: short.dump holds 100 bytes, no whole number of 135168-byte blocks"},
      {"[socket2]\nchip = \"dump:big.dump\"\n", {}, "job.toml:2:8: chip: big.dump holds 1025 blocks, more than the chip's 1024"},
      {"[job]\ndevice = \"x9\"\n", {},
       "job.toml:2:10: device: unknown device \"x9\" (1Gbit-x16, test-two-dies, test-two-dies-relative, test-x8-2K, "
       "test-x16-small-page, test-legacy-54)"},
      {"[job]\ndevice = \"test-x8-2K\"\n[socket2]\nchip = \"dump:big.dump\"\n", {},
       "job.toml:4:8: chip: big.dump holds 138547200 bytes, no whole number of 270336-byte blocks"},
      {"[job]\nimage-source = \"disk\"\n", {}, "job.toml:2:16: image-source: unknown image source \"disk\" (memory, stream)"},
      {"[host]\nstream-refuse-seek = 1\n", {},
       "job.toml:2:22: stream-refuse-seek: a stream injection needs [job] image-source = \"stream\""},
      {"[job]\nimage-source = \"stream\"\n[host]\nstream-error-bits = \"2:0x1001\"\n", {},
       "job.toml:4:21: stream-error-bits: bits 0x1001 are not a set of 0x800, 0x1000, 0x2000"},
      {"[job]\nimage-source = \"stream\"\n[host]\nstream-stuck-busy = 0\n", {},
       "job.toml:4:21: stream-stuck-busy: 0 is outside 1-4294967295"},
      {"[job]\noutput = \".\"\n", {}, "job.toml:2:10: output: . is the current folder or holds it"},
      {"[job]\noutput = \"other\"\n", {},
       "job.toml:2:10: output: other exists and is not a runner's output folder (no .nandalg-output); it is left untouched"},
      {"[job]\nwindow = 4\n", {"job.window=0"}, "--set job.window=0: window: 0 is outside 1-1024"},
      {"", {"job.window"}, "--set job.window: expected TABLE.KEY=VALUE"},
      {"", {"job.window=[1"}, "--set job.window=[1: Error while parsing array: encountered end-of-file"},
      {"", {"host.stop=\"Program:2\""}, "--set host.stop=\"Program:2\": stop: Program is not among the operations"},
  };
  // An empty job.toml is written before the listing is taken, so the file that each case rewrites
  // is already among the names and does not show up as a difference.
  const std::vector<std::string> before = [&] {
    Job("");
    return Listing(dir_);
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toml);
    Job(c.toml);
    std::vector<std::string> args{"run", "job.toml"};
    for (const std::string& s : c.sets) args.insert(args.end(), {"--set", s});
    const Outcome o = Run(args);
    EXPECT_EQ(o.exit_code, 2);
    // Equality rather than a search: a second message, or a warning beside the first, would fail
    // the case.
    EXPECT_EQ(o.err, std::string("nandalg: ") + c.message + "\n");
    EXPECT_EQ(o.out, "");
    // Only names are compared, which is enough to catch an output folder or a temporary file left
    // by a refused run. The capture files of RunRunner are gone by now, as it deletes them before
    // it returns.
    EXPECT_EQ(Listing(dir_), before);
    EXPECT_EQ(Listing(dir_ / "other"), std::vector<std::string>{"notes.txt"});
  }
}

// ReadJob is called in the test's own process here, so the parsed fields can be checked directly
// instead of through a run.
TEST_F(JobInputTest, SetOverridesAndAddsFieldsOverTheFile) {
  const fs::path file = Job(
      "[job]\nimage = \"pattern:4\"\nwindow = 4\noperations = [\"Initialize\", \"PowerUp\"]\n"
      "[settings]\n\"Bad block handling type\" = 1\n");
  // The four values cover different routes: window replaces a key of the file, host and socket3
  // are tables the file does not have, and Label joins a table that already has a key. Setting
  // names are quoted, as TOML needs for a key with spaces.
  const runner::Job job = runner::ReadJob(file, {"job.window=8", "host.sockets=[2, 3]",
                                                 "settings.\"Label\"=\"boot\"", "socket3.bad-blocks=[3, 5]"});
  EXPECT_EQ(job.window, 8u);
  // Not named by any --set, so the file's two operations must survive.
  EXPECT_EQ(job.operations.size(), 2u);
  // The array counts from 0 and the job from 1: sockets 2 and 3 are entries 1 and 2.
  EXPECT_EQ(job.in_use, (std::array<bool, 4>{false, true, true, false}));
  EXPECT_EQ(job.values.at("Bad block handling type"), 1u);
  EXPECT_EQ(job.strings.at("Label"), "boot");
  // bad-blocks is turned into marks, one for each block, so [3, 5] gives two entries and the
  // second names block 5. Socket 3 is entry 2 of sockets.
  ASSERT_EQ(job.sockets[2].marks.size(), 2u);
  EXPECT_EQ(job.sockets[2].marks[1].block, 5u);
  // With no output key the folder takes the job file's place and stem: job.toml gives job.out
  // beside it.
  EXPECT_EQ(job.output, dir_ / "job.out");
}

TEST_F(JobInputTest, SetAloneMakesAJob) {
  // The image is pattern:BLOCKS:SEED, here 2 blocks from seed 7. The setting is given in
  // hexadecimal, which is accepted where octal is refused.
  const runner::Job job = runner::ReadJob(std::nullopt, {"job.image=\"pattern:2:7\"",
                                                         "job.operations=[\"Initialize\",\"Program\",\"Verify\",\"Verify:13\"]",
                                                         "settings.\"Bad block handling type\"=0x1"});
  // An assertion, because the next lines dereference the optional.
  ASSERT_TRUE(job.image);
  EXPECT_TRUE(job.image->pattern);
  EXPECT_EQ(job.image->pattern_blocks, 2u);
  EXPECT_EQ(job.image->pattern_seed, 7u);
  ASSERT_EQ(job.operations.size(), 4u);
  // Entry 0 is Initialize, so the codes checked start with Program. A plain Verify gets its code
  // from its place in the list, while Verify:13 states the code itself and keeps it although it
  // follows another Verify.
  EXPECT_EQ(job.operations[1].code, 3u);
  EXPECT_EQ(job.operations[2].code, 10u);  // right after Program
  EXPECT_EQ(job.operations[3].code, 13u);
  EXPECT_EQ(job.values.at("Bad block handling type"), 1u);
  // No job file means no stem to borrow, so the name is fixed and relative to the current folder.
  EXPECT_EQ(job.output, fs::path(".") / "nandalg.out");
}

}  // namespace
}  // namespace runner_test
