// The job's mass-storage stream, the host's MassStorageCtrl handler and the image windows.
#include <algorithm>
#include <numeric>

#include "HostFixture.h"
#include "host/ImageWindow.h"
#include "host/StreamHost.h"
#include "sim/SimProgrammer.h"
#include "stream/ImageStream.h"

namespace {

using host_test::HostTest;

constexpr uint64_t kAllOnes = ~uint64_t{0};

// Byte i of the image is i * 7 + 3 (mod 256), so that a byte's position shows.
std::vector<uint8_t> Image(std::size_t bytes) {
  std::vector<uint8_t> image(bytes);
  for (std::size_t i = 0; i < bytes; ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  return image;
}

uint8_t Expected(const std::vector<uint8_t>& image, uint64_t pos) { return pos < image.size() ? image[pos] : 0xFF; }

// What a seek left in the ring.
struct RecordingRing final : sim::StreamRing {
  void Prime(uint64_t from, const uint8_t* bytes, uint32_t n) override {
    primed_from.push_back(from);
    last.assign(bytes, bytes + n);
  }
  std::vector<uint64_t> primed_from;
  std::vector<uint8_t> last;
};

TEST_F(HostTest, StreamReadsTheImageFromItsPositionAndAllOnesPastItsEnd) {
  const std::vector<uint8_t> image = Image(3000);
  struct Case {
    const char* what;
    uint64_t seek;
    uint32_t take;
  } cases[] = {
      {"inside", 100, 700},
      {"across the end", 2990, 20},
      {"past the end", 5000, 9},
      {"far past a 32-bit offset", uint64_t{1} << 33, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ImageStream stream(image);
    stream.Seek(c.seek);
    ASSERT_EQ(stream.Position(), c.seek + sim::kStreamPrimeBytes);
    std::vector<uint8_t> got(c.take);
    stream.Take(got.data(), c.take);
    for (uint32_t i = 0; i < c.take; ++i)
      ASSERT_EQ(got[i], Expected(image, c.seek + sim::kStreamPrimeBytes + i)) << "byte " << i;
    EXPECT_EQ(stream.Position(), c.seek + sim::kStreamPrimeBytes + c.take);
    EXPECT_EQ(stream.At(c.seek), Expected(image, c.seek));
  }
}

TEST_F(HostTest, SeekPrimesTheRingAndStaysUnconsumedUntilTaken) {
  const std::vector<uint8_t> image = Image(20000);
  sim::ImageStream stream(image);
  RecordingRing ring;
  EXPECT_FALSE(stream.UnconsumedPriming());
  stream.Seek(1234);  // without a ring it only moves
  EXPECT_EQ(stream.UnconsumedPriming(), 1234u);
  stream.AttachRing(&ring);
  stream.Seek(15000);
  ASSERT_EQ(ring.primed_from, std::vector<uint64_t>{15000});
  ASSERT_EQ(ring.last.size(), sim::kStreamPrimeBytes);
  for (uint32_t i = 0; i < sim::kStreamPrimeBytes; ++i) ASSERT_EQ(ring.last[i], Expected(image, 15000 + i)) << i;
  EXPECT_EQ(stream.Position(), 15000u + sim::kStreamPrimeBytes);
  EXPECT_EQ(stream.UnconsumedPriming(), 15000u);
  stream.ConsumePriming();
  EXPECT_FALSE(stream.UnconsumedPriming());
}

TEST_F(HostTest, MassStorageCtrlQueriesSeeksAndRecordsReports) {
  struct Case {
    const char* what;
    sim::StreamHostConfig config;
    bool consumed;           // a load took the priming before the second query
    uint64_t query_a, query_b;  // the second query's answer
    std::vector<bool> seek_answers;  // three seeks, to 100, 200, 300
    uint64_t final_position;
  } cases[] = {
      {"still primed at 0", {}, false, 1, 0, {true, true, true}, 300 + sim::kStreamPrimeBytes},
      {"priming consumed", {}, true, 1, kAllOnes, {true, true, true}, 300 + sim::kStreamPrimeBytes},
      {"query answers 2", {2, {}}, false, 2, 0, {true, true, true}, 300 + sim::kStreamPrimeBytes},
      {"second seek refused", {{}, 2}, false, 1, 0, {true, false, true}, 300 + sim::kStreamPrimeBytes},
      {"every seek refused", {{}, 0}, false, 1, 0, {false, false, false}, sim::kStreamPrimeBytes},
  };
  const std::vector<uint8_t> image = Image(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ImageStream stream(image);
    RecordingRing ring;
    stream.AttachRing(&ring);
    sim::StreamHost host(stream, c.config);
    uint64_t a = 0, b = 7, z = 0;
    // The first call starts the stream, primed at 0.
    EXPECT_TRUE(host.Control(1, &a, &b, &z));
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(ring.primed_from, std::vector<uint64_t>{0});
    if (c.consumed) stream.ConsumePriming();
    a = 0, b = 0;
    EXPECT_TRUE(host.Control(1, &a, &b, &z));
    EXPECT_EQ(a, c.query_a);
    EXPECT_EQ(b, c.query_b);
    for (uint32_t i = 0; i < 3; ++i) {
      a = 1, b = 100 * (i + 1), z = 0;
      EXPECT_EQ(host.Control(3, &a, &b, &z), c.seek_answers[i]) << "seek " << i + 1;
    }
    EXPECT_EQ(host.Seeks(), 3u);
    EXPECT_EQ(stream.Position(), c.final_position);
    a = 1, b = 0x123456789, z = 0;
    EXPECT_TRUE(host.Control(2, &a, &b, &z));
    EXPECT_EQ(host.Reported(), std::vector<uint64_t>{0x123456789});
  }
  EXPECT_TRUE(Breaks().empty());
}

TEST_F(HostTest, AStreamThatStartsWithASeekIsPrimedAtTheTarget) {
  const std::vector<uint8_t> image = Image(20000);
  sim::ImageStream stream(image);
  RecordingRing ring;
  stream.AttachRing(&ring);
  sim::StreamHost host(stream, {});
  uint64_t a = 1, b = 4096, z = 0;
  EXPECT_TRUE(host.Control(3, &a, &b, &z));
  EXPECT_EQ(ring.primed_from, std::vector<uint64_t>{4096});
  EXPECT_EQ(stream.UnconsumedPriming(), 4096u);
}

TEST_F(HostTest, MassStorageCtrlOutsideItsContractBreaksIt) {
  const std::vector<uint8_t> image = Image(64);
  sim::ImageStream stream(image);
  sim::StreamHost host(stream, {});
  uint64_t a = 1, b = 5, c = 0;
  EXPECT_FALSE(host.Control(4, &a, &b, &c));
  a = 0;
  EXPECT_FALSE(host.Control(3, &a, &b, &c));
  EXPECT_FALSE(host.Control(2, &a, &b, &c));
  EXPECT_EQ(stream.Position(), uint64_t{sim::kStreamPrimeBytes}) << "moved by nothing but the start";
  EXPECT_TRUE(host.Reported().empty());
  EXPECT_EQ(Breaks().size(), 3u);
}

TEST_F(HostTest, ProgrammerStreamStandsPrimedAtZeroAndTheHostMovesIt) {
  sim::ProgrammerConfig config;
  config.host = host_test::SmallConfig();
  sim::SimProgrammer programmer(config);
  uint64_t a = 0, b = 7, c = 0;
  EXPECT_TRUE(programmer.Host().MassStorageCtrl(1, &a, &b, &c));
  EXPECT_EQ(b, 0u);
  a = 1, b = 40, c = 0;
  EXPECT_TRUE(programmer.Host().MassStorageCtrl(3, &a, &b, &c));
  EXPECT_EQ(programmer.Stream().Position(), 40u + sim::kStreamPrimeBytes);
  EXPECT_EQ(programmer.Host().CallTexts(),
            (std::vector<std::string>{"MassStorageCtrl(1, 0, 7, 0) -> 1", "MassStorageCtrl(3, 1, 40, 0) -> 1"}));
}

TEST_F(HostTest, OtpSequenceBeginWaitsTheConfiguredTime) {
  for (uint64_t wait : {uint64_t{1'000'000}, uint64_t{0}, uint64_t{250'000}}) {
    sim::HostConfig config = host_test::SmallConfig();
    if (wait != 1'000'000) config.otp_sequence_wait_ns = wait;
    sim::SimHost host(config);
    const sim::clock::Nanos before = sim::clock::Now();
    host.OTPSequenceBegin(5);
    EXPECT_EQ(sim::clock::Now() - before, wait);
  }
}

TEST_F(HostTest, WindowHoldsAWritableCopyOfItsImageBytes) {
  const std::vector<uint8_t> image = Image(5000);
  struct Case {
    const char* what;
    sim::WindowSpec def;
  } cases[] = {
      {"memory window", {2, 3, 1000, 3000, kMemorySource, kStreamPosFromOffset, false}},
      {"stream window across the image's end", {4, 1, 4000, 2500, kStreamSource, kStreamPosFromOffset, false}},
      {"stream window at a position", {0, 8, 0, 512, kStreamSource, 0x1'0000'0200, false}},
      {"poisoned stream window", {1, 2, 512, 1024, kStreamSource, kStreamPosFromOffset, true}},
      {"offset beyond 32 bits", {9, 1, 0x2'0000'0010, 16, kStreamSource, kStreamPosFromOffset, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::ImageWindow window(image, c.def);
    ImagePageInfo& info = window.Info();
    ASSERT_EQ(info.end_data_p - info.beg_data_p + 1, static_cast<std::ptrdiff_t>(c.def.bytes));
    EXPECT_EQ((uint64_t{info.data_offset_hi} << 32) | info.data_offset, c.def.offset);
    EXPECT_EQ(info.first_sector, c.def.first_sector);
    EXPECT_EQ(info.num_sectors, c.def.num_sectors);
    EXPECT_EQ(info.source_kind, c.def.source_kind);
    EXPECT_EQ(info.stream_pos, c.def.stream_pos);
    for (uint64_t i = 0; i < c.def.bytes; ++i)
      ASSERT_EQ(info.beg_data_p[i], c.def.poison ? sim::kWindowPoison : Expected(image, c.def.offset + i)) << i;
    info.end_data_p[0] = 0x11;
    EXPECT_EQ(window.Bytes().back(), 0x11);
  }
  EXPECT_THROW(sim::ImageWindow(image, sim::WindowSpec{}), std::invalid_argument);
}

TEST_F(HostTest, BlockWindowCoversWholeSectors) {
  const sim::WindowSpec s = sim::BlockWindow(3, 2, 135168, kStreamSource);
  EXPECT_EQ(s.offset, 3u * 135168);
  EXPECT_EQ(s.bytes, 2u * 135168);
  EXPECT_EQ(s.first_sector, 3u);
  EXPECT_EQ(s.num_sectors, 2u);
  EXPECT_EQ(s.source_kind, kStreamSource);
  EXPECT_EQ(s.stream_pos, kStreamPosFromOffset);
}

}  // namespace
