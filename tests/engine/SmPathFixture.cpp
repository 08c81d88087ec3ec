/*
 * Prepares and checks tests on an accelerated FPGA, and lets them change chip pages behind the
 * engine's back. SetUp runs the base set-up before choosing the FPGA, and TearDown makes its
 * checks before the base's, while the programmer is still there; a test that built none skips
 * them. Erase and BlankCheck return -1 if the operation aborts.
 */
#include "SmPathFixture.h"

namespace engine_test {

void SmPathTest::SetUp() {
  ImageOpTest::SetUp();
  SmDefaults();
}

void SmPathTest::SmDefaults(uint32_t version, uint32_t revision) {
  Defaults();
  config_.fpga.version = version;
  config_.fpga.revision = revision;
}

void SmPathTest::TearDown() {
  if (programmer_) {
    EXPECT_EQ(SmReg(sim::sm_reg::kDataMask), 0u) << "the bus left to the state machine";
    EXPECT_EQ(Sm().ProtocolLog(), std::vector<std::string>{});
  }
  ImageOpTest::TearDown();
}

void SmPathTest::ForceStdPath(bool on) {
  constexpr uint32_t kForceStd = 0x4;
  device_.parms.chip_flags = on ? device_.parms.chip_flags | kForceStd : device_.parms.chip_flags & ~kForceStd;
}

sim::nand::Fault SmPathTest::Flip(uint32_t block, uint32_t page, uint32_t word, uint32_t bit) {
  sim::nand::Fault f;
  f.kind = sim::nand::FaultKind::kBitFlip;
  f.block = block;
  f.page = page;
  f.word = word;
  f.bit = bit;
  return f;
}

// Inverts bit 8 of each word, so 0xFFFF becomes 0xFEFF and a second identical call restores the
// page. from + n must stay within the page.
void SmPathTest::FlipStored(uint32_t dut, uint32_t block, uint32_t page, uint32_t from, uint32_t n) {
  std::vector<uint16_t> words = ChipOfDut(dut).PeekPage(block, page);
  for (uint32_t i = 0; i < n; ++i) words[from + i] ^= 0x0100;
  ChipOfDut(dut).PokePage(block, page, words);
}

void SmPathTest::PokeImage(uint32_t blocks) {
  for (uint32_t b = 0; b < blocks; ++b) {
    for (uint32_t p = 0; p < layout_.pages; ++p) {
      const std::vector<uint8_t> bytes = ImagePage(image_, b, p);
      std::vector<uint16_t> words;
      // On a 16-bit bus the first byte is the high one: 0x12, 0x34 become 0x1234.
      for (size_t i = 0; i < bytes.size(); i += layout_.bus_bytes)
        words.push_back(layout_.bus_bytes == 2 ? static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]) : bytes[i]);
      // Image block b goes to physical block b, with no step around bad blocks.
      for (uint32_t d = 0; d < 4; ++d) ChipOfDut(d).PokePage(b, p, words);
    }
  }
}

int SmPathTest::Erase() {
  int result = -1;
  const std::optional<sim::AbortRecord> abort = Run([&] { result = engine_->Erase(); });
  EXPECT_FALSE(abort) << abort->Text();
  return result;
}

int SmPathTest::BlankCheck() {
  int result = -1;
  const std::optional<sim::AbortRecord> abort = Run([&] { result = engine_->BlankCheck(); });
  EXPECT_FALSE(abort) << abort->Text();
  return result;
}

}  // namespace engine_test
