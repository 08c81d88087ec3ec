// The OTP test device: its records hold together and reach the chip model's OTP pages
// (or, without an enter sequence, the pages the entries name).
#include <gtest/gtest.h>

#include "OtpDevice.h"
#include "nand/ChipDriver.h"

namespace {

using test_devices::OtpDevice;
using test_devices::OtpVariant;

// what names the variant in failure messages.
struct VariantCase {
  const char* what;
  OtpVariant variant;
};
constexpr VariantCase kVariants[] = {
    {"standard", OtpVariant::kStandard},
    {"style 0 without a sequence", OtpVariant::kStyle0NoSequence},
};

// Walks the sector table with a running word position: each sector must begin where the one before
// it ended, so gaps, overlaps and a wrong order all fail. The entries are then checked against the
// table and the block limits.
TEST(OtpDeviceTest, SectorTableHoldsEveryBlockAndEntryInOrder) {
  for (const VariantCase& v : kVariants) {
    SCOPED_TRACE(v.what);
    const OtpDevice d(v.variant);
    ASSERT_EQ(d.parms.num_sectors, OtpDevice::kSectors);
    uint64_t next = 0;
    for (uint32_t s = 0; s < OtpDevice::kSectors; ++s) {
      ASSERT_EQ(d.SectorWord(s), next) << "sector " << s;
      // SectorWords subtracts unsigned values, so a last below first would give a huge length in
      // the checks that follow.
      ASSERT_GE(d.sects[s].last, d.sects[s].first) << "sector " << s;
      if (s < OtpDevice::kBlocks) {
        EXPECT_EQ(d.SectorWords(s), OtpDevice::kBlockWords) << "sector " << s;
      }
      next = d.SectorWord(s) + d.SectorWords(s);
    }
    // 16 blocks of 67584 words and OTP sectors of 1056, 512 and 64 words make 1082976 words, or
    // 2165952 image bytes.
    EXPECT_EQ(d.parms.dev_size_words, next);
    EXPECT_EQ(d.ImageBytes(), 2 * next);
    ASSERT_EQ(d.otp.num_entries, OtpDevice::kEntries);
    for (uint32_t i = 0; i < OtpDevice::kEntries; ++i) {
      const NAND_OTP_Entry& e = d.otp.entries[i];
      EXPECT_GE(e.sector, OtpDevice::kBlocks);
      ASSERT_LT(e.sector, OtpDevice::kSectors);
      // Entry 2 starts at column 32 and has 64 words, so it ends at word 96 of 1056.
      EXPECT_LE(e.column + d.SectorWords(e.sector), OtpDevice::kPageWords) << "entry " << i << " leaves its page";
      EXPECT_GE(e.block, d.params.img_blocks) << "entry " << i << " on an image block";
      EXPECT_LT(e.block, d.params.dev_blocks);
    }
    EXPECT_EQ(d.otp.entry_seq_count, v.variant == OtpVariant::kStandard ? 3 : 0);
    EXPECT_NO_THROW(sim::nand::ValidateConfig(d.Chip()));
    EXPECT_EQ(d.Chip().geometry.ale_style, d.params.ale_style);
  }
}

// Programs and reads each entry with the record's own commands, as the engine sends them.
class OtpDeviceChipTest : public nand_test::ChipTest {
 protected:
  static void Command(nand_test::Chip& chip, uint8_t c) { chip.Write(true, false, c); }
  // With an empty sequence this sends nothing, and the commands that follow address the ordinary
  // array.
  static void Enter(nand_test::Chip& chip, const NAND_OTP_Info& otp) {
    for (uint32_t i = 0; i < otp.entry_seq_count; ++i) Command(chip, otp.entry_seq[i]);
  }
  static void Address(nand_test::Chip& chip, const NAND_OTP_Entry& e) {
    // The row counts pages across the whole chip: block 15, page 2 is 15 * 64 + 2 = 962.
    const uint32_t row = e.block * OtpDevice::kPages + e.page;
    for (uint8_t v : nand_test::AddressCycles(chip.config(), e.column, row, false)) chip.Write(false, true, v);
  }
};

// Writes each entry and reads it back through the bus, then looks into the chip's ordinary array
// to see where the data went.
TEST_F(OtpDeviceChipTest, RecordReachesTheEntriesPages) {
  for (const VariantCase& v : kVariants) {
    SCOPED_TRACE(v.what);
    const OtpDevice d(v.variant);
    nand_test::Chip chip(d.Chip());
    PowerUp(chip);
    nand_test::ChipDriver drive(chip);
    for (uint32_t i = 0; i < OtpDevice::kEntries; ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      const NAND_OTP_Entry& e = d.otp.entries[i];
      const uint32_t words = static_cast<uint32_t>(d.SectorWords(e.sector));
      Command(chip, 0xFF);
      drive.WaitReady();
      Enter(chip, d.otp);
      Command(chip, 0x80);
      Address(chip, e);
      // The entry's number is in the top digit and the word's index below it, so word 5 of entry 2
      // is 0x2005. The longest sector has 1056 words, below 0x1000, so no two entries share a
      // value.
      for (uint32_t k = 0; k < words; ++k) chip.Write(false, false, static_cast<uint16_t>(0x1000 * i + k));
      // The flag says that the record supplies a confirm command for programming; bit 0 does the
      // same for reading.
      ASSERT_TRUE(d.otp.flags & 2);
      Command(chip, d.otp.prog_confirm_cmd);
      drive.WaitReady();
      Command(chip, 0xFF);
      drive.WaitReady();
      // The entry sequence is sent again after the reset, so the read does not rely on a mode left
      // over from programming.
      Enter(chip, d.otp);
      Command(chip, 0x00);
      Address(chip, e);
      ASSERT_TRUE(d.otp.flags & 1);
      Command(chip, d.otp.read_confirm_cmd);
      drive.WaitReady();
      for (uint32_t k = 0; k < words; ++k)
        ASSERT_EQ(chip.Read(false, false), static_cast<uint16_t>(0x1000 * i + k)) << "word " << k;
      const std::vector<uint16_t> page = chip.PeekPage(e.block, e.page);
      const bool page_written = !page.empty() && page[e.column] != 0xFFFF;
      // The standard variant must leave the ordinary page untouched at this column. Without a
      // sequence the same commands must land there; even entry 0 shows it, as its first word is
      // 0x0000 and not 0xFFFF.
      EXPECT_EQ(page_written, v.variant == OtpVariant::kStyle0NoSequence);
    }
    EXPECT_EQ(chip.CountOf(sim::nand::EventCode::kAddressCycles), 0u) << Events(chip);
    // Data that reads back correctly is not enough: the chip must also have logged no protocol
    // violation on the way.
    for (const sim::nand::Event& ev : chip.events()) EXPECT_FALSE(sim::nand::IsViolation(ev.code)) << ev.text;
  }
}

}  // namespace
