// A job through the page state machine gives what the processor-driven path gives:
// the same chips, the same reports, the same log but for the FPGA's own lines.
#include <map>

#include "SmPathFixture.h"

namespace engine_test {
namespace {

namespace smr = sim::sm_reg;

constexpr uint32_t kWindowBlocks = 6;
constexpr uint32_t kHostOpVerify = 11;  // a verify that is neither after a program nor a read

struct Job {
  std::vector<int> results;
  std::vector<std::vector<uint8_t>> dumps, reads;
  std::vector<std::string> reports, log;
  uint64_t sm_programs = 0, sm_compares = 0;
};

struct FpgaCase {
  const char* name;
  uint32_t version, revision;
};

class SmJobTest : public SmPathTest, public testing::WithParamInterface<FpgaCase> {
 protected:
  Job RunJob(uint32_t version, uint32_t revision) {
    SmDefaults(version, revision);
    // DUT 2 keeps bad blocks, so that the layouts differ per socket.
    for (uint32_t b : {3u, 5u}) SocketConfig(2).factory_marks.push_back(MarkAt(b));
    Build();
    Start();
    Job job;
    if (version != 0x0008) {
      // The power-up gave the machine this build's geometry.
      EXPECT_EQ(SmReg(smr::kConfig), 0x414u);
      EXPECT_EQ(SmReg(smr::kLength), 0x420u);
    }
    image_ = MakeImage(kWindowBlocks, 21);
    job.results.push_back(Erase());
    job.results.push_back(BlankCheck());
    job.results.push_back(Program(Window(0, kWindowBlocks)).result);
    job.results.push_back(Verify(Window(0, kWindowBlocks), kHostOpVerify).result);
    for (uint32_t dut = 0; dut < 4; ++dut) {
      std::vector<uint8_t> back(image_.size(), 0x00);
      job.results.push_back(Read(dut, back, 0, kWindowBlocks).result);
      job.reads.push_back(back);
    }
    job.results.push_back(Run([&] { engine_->PowerDown(); }) ? -1 : 0);
    // Power-down leaves the stream's interface reset: wrap off, 16 pages a load, the
    // ring to the processor.
    if (version != 0x0008) {
      EXPECT_EQ(SmReg(smr::kMassStorageControl) & 0xFF800000u, 0x0F000000u);
    }
    for (uint32_t dut = 0; dut < 4; ++dut) job.dumps.push_back(Dump(dut, kWindowBlocks + 4));
    job.reports = Reports();
    // The FPGA's own lines, and the stream's warnings on a streaming FPGA, are left out.
    for (const std::string& line : Host().EventLog())
      if (line.find("FPGA") == std::string::npos && line.find("Zeph-Kinter") == std::string::npos)
        job.log.push_back(line);
    job.sm_programs = Sm().Programs();
    job.sm_compares = Sm().Compares();
    Finish();
    return job;
  }
};

TEST_P(SmJobTest, GivesWhatTheProcessorPathGives) {
  const FpgaCase& c = GetParam();
  const Job std = RunJob(0x0008, 0);
  const Job sm = RunJob(c.version, c.revision);
  EXPECT_EQ(sm.results, std::vector<int>(9, ALG_OK));
  EXPECT_EQ(std.results, sm.results);
  EXPECT_TRUE(sm.reports.empty()) << testing::PrintToString(sm.reports);
  EXPECT_EQ(std.reports, sm.reports);
  EXPECT_EQ(std.log, sm.log);
  for (uint32_t dut = 0; dut < 4; ++dut) {
    EXPECT_TRUE(std.dumps[dut] == sm.dumps[dut]) << "DUT " << dut;
    EXPECT_TRUE(sm.reads[dut] == image_) << "Read of DUT " << dut;
  }
  // Every page went through the machine: programmed, compared, and blank-checked on
  // every block of the scheme; free pages too, as nothing skips them here.
  const uint64_t pages = uint64_t{kWindowBlocks} * kPages;
  const uint64_t schemeBlocks = device_.params.img_blocks - device_.params.max_bad_blocks;
  EXPECT_EQ(std.sm_programs + std.sm_compares, 0u);
  EXPECT_EQ(sm.sm_programs, pages);
  EXPECT_EQ(sm.sm_compares, pages + schemeBlocks * kPages);
}

INSTANTIATE_TEST_SUITE_P(Fpgas, SmJobTest,
                         testing::Values(FpgaCase{"accelerated_0xF116", 0xF116, 4},
                                         FpgaCase{"streaming_0xF117_memory_windows", 0xF117, 0}),
                         [](const testing::TestParamInfo<FpgaCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_test
