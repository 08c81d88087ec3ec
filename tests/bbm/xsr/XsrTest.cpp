// The XSR partition-table schemes 77, 262 and 172: the partition list read up to the first
// missing setting, the control pages byte for byte, their sector codes against references
// computed from the definitions, the boot-code area of scheme 172 and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "XsrTestSupport.h"
#include "bbt/ImxTestSupport.h"
#include "schemes/xsr/BBMgr_ADI_XSR.h"
#include "schemes/xsr/BBMgr_GBBM2_QEL_RFS121.h"
#include "schemes/xsr/BBMgr_Samsung_GBBM2_XSR.h"

namespace bbm_test {
namespace {

// Runs three related partition-table schemes through the same bench and compares what they place
// in the control blocks. Settings become a partition list, which PowerUp puts into the locked
// control block, while bad blocks become map entries beside it or in the unlocked one. Some tests
// read the pages as the scheme hands them out, others run the whole programming and read the chip
// back. The schemes differ in the number of control blocks, in filler bytes and in the sector
// code, so many expected values are chosen by scheme id. Reference codes are computed apart from
// the schemes' own routines.
constexpr uint32_t kQel = 77;
constexpr uint32_t kGbbm2Xsr = 262;
constexpr uint32_t kAdi = 172;

BenchSetup XsrSetup(uint32_t id, const Geometry& g, const GbbmArea& area, std::array<std::vector<uint32_t>, 4> bad,
                    std::map<std::string, uint32_t> more) {
  // Scheme 172 refuses to initialize without a boot code size. The default of two applies only if
  // the test gave none, so a test can still set its own.
  if (id == kAdi && !more.count("BootCode SizeBlock")) more["BootCode SizeBlock"] = 2;
  return GbbmSetup(id, g, area, std::move(bad), more);
}

std::string LastLine(uint32_t count, const PartInfoEntry& p) {
  char line[160];
  // %4X pads with blanks and not zeros: a start of 200 prints as two blanks and C8. The padding
  // and the blank before the newline are part of the compared text.
  std::snprintf(line, sizeof line,
                "Last partition info = %d, ID = %4X, Attribute = %4X, Start = %4X, m_Length = %4X, \n",
                static_cast<int>(count), p.id, p.attribute, p.start, p.length);
  return line;
}

TEST(XsrPartitions, TheListEndsAtTheFirstMissingSetting) {
  // Partitions 1-3 (partition 1 with start 0), partition 4 without its length.
  std::map<std::string, uint32_t> settings = XsrPartitions(4);
  // Partition 4 keeps its other settings, so this shows that an incomplete partition is dropped as
  // a whole and the list ends at three.
  settings.erase("Partition 4 Length");
  for (uint32_t id : {kQel, kGbbm2Xsr, kAdi}) {
    SchemeBench bench(XsrSetup(id, GbbmSmall(), {}, {}, settings));
    ASSERT_TRUE(bench.Initialize()) << id;
    ASSERT_TRUE(bench.PowerUp()) << id;
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(), "Partition info number is 3 \n"), 1u) << id;
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(), LastLine(3, {0x13, 0x23, 200, 30})), 1u) << id;
    // The abort ended the list, not the operation.
    EXPECT_TRUE(bench.Host().Aborts().size() == 1 && !bench.Host().Aborts()[0].reached_host) << id;
    // 77 and 262 count one entry more than the partitions with a start and a length: 1 + 2.
    const auto& s = static_cast<const BBMgr_GbbmFamily&>(*bench.Scheme());
    // Control blocks follow the image area in logical order. The LPCB is the third of three blocks
    // in 262, and the fifth of six in 77 and 172.
    const uint32_t lpcb = s.m_ImageAreaBlks + (id == kGbbm2Xsr ? 2 : 4);
    const PageAnswer parti = PageGet(bench, lpcb, 2);
    EXPECT_EQ(Bytes(parti.For(0), 12, 4), Le32s({3}));
    // Entries start at byte 16 and take four words each: id, attribute, start, length.
    EXPECT_EQ(Bytes(parti.For(0), 16, 48),
              Le32s({0x11, 0x21, 0, 10, 0x12, 0x22, 100, 20, 0x13, 0x23, 200, 30})) << id;
  }
}

TEST(XsrPartitions, AllPartitionsAndTheByteUnit) {
  // All 124 settings: no line about the list; 1 + 30 counted entries (partition 1 starts at 0).
  const uint32_t block_bytes = 8 * 512;
  std::map<std::string, uint32_t> settings = XsrPartitions(31, 1);
  // 3 * 4096 + 5 is deliberately no multiple of a block, so that the division has a remainder to
  // drop.
  settings["Partition 2 Start"] = 3 * block_bytes + 5;
  {
    SchemeBench bench(XsrSetup(kQel, GbbmSmall(), {}, {}, settings));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    for (const std::string& line : bench.Host().EventLog()) EXPECT_EQ(line.find("Partition info"), std::string::npos);
    const PageAnswer parti = PageGet(bench, 46 + 4, 2);
    EXPECT_EQ(Bytes(parti.For(0), 8, 8), Le32s({0x00011000, 31}));
    // Partition 2 is the second entry, at 16 + 16 = 32. Its length of 20 bytes is less than a
    // block and becomes 0.
    EXPECT_EQ(Bytes(parti.For(0), 32, 16), Le32s({0x12, 0x22, 3, 0}));  // bytes to blocks, the rest dropped
    // Entry 31 starts at 16 + 30 * 16 = 496 and ends exactly at byte 512, so a full list fills the
    // sector.
    EXPECT_EQ(Bytes(parti.For(0), 496, 16), Le32s({0x10 + 31, 0x20 + 31, 3000 / block_bytes, 0}));
  }
  // A missing unit is refused when the table is built.
  settings.erase("Partition Table Format start size");
  SchemeBench missing(XsrSetup(kQel, GbbmSmall(), {}, {}, settings));
  // Initialize still succeeds, because the unit is first needed when PowerUp builds the table.
  ASSERT_TRUE(missing.Initialize());
  EXPECT_FALSE(missing.PowerUp());
  EXPECT_EQ(missing.LastAbort()->message, "Missing parameter: Partition Table Format start size");
}

// DUT 0 with bad blocks 10 (locked) and 30 (unlocked) on 512-byte pages.
TEST(XsrPages, SmallPageSetsOfTheThreeSchemes) {
  for (uint32_t id : {kQel, kGbbm2Xsr, kAdi}) {
    SchemeBench bench(XsrSetup(id, GbbmSmall(), {}, {{{10, 30}, {}, {}, {}}}, XsrPartitions(2)));
    ASSERT_TRUE(bench.Run()) << id << bench.LastAbort()->Text();
    ASSERT_TRUE(bench.Faults(false).empty()) << id << bench.Faults(false)[0];
    const bool three = id == kGbbm2Xsr;
    // Six blocks: UPCB 50, its partner 51, LPCB 63, its partner 62; three: 48, 49, 63.
    const uint32_t upcb = three ? 48 : 50, partner = three ? 49 : 51, lpcb_partner = id == kAdi ? 62 : 63;
    // Map entries store a replacement as its distance from the RBA start at 48. Unlocked
    // replacements start just above the UPCB pair, locked ones just below the blocks at the top:
    // 61 - 48 = 13 with six control blocks, 62 - 48 = 14 with three.
    const uint32_t unlocked_repl = (three ? 50 : 52) - 48, locked_repl = (three ? 62 : 61) - 48;
    const std::vector<uint8_t> ulock = OnChip(bench, 0, upcb, 0);
    // Eight bytes of signature, then two 16-bit words with the low byte first: the value 1 and the
    // partner's block number.
    EXPECT_EQ(Bytes(ulock.data(), 0, 12), Cat(Text("ULOCKPCH"), {1, 0, static_cast<uint8_t>(partner), 0})) << id;
    EXPECT_EQ(OnChip(bench, 0, upcb, 1), ulock) << id;
    EXPECT_EQ(OnChip(bench, 0, upcb, 2), Ff(528)) << id;
    // A map page has a four-byte head and then pairs of 16-bit words, bad block and replacement.
    // The pair after block 30 is still erased, since DUT 0 has one unlocked bad block.
    EXPECT_EQ(Bytes(OnChip(bench, 0, upcb, 4).data(), 0, 12),
              Cat({0xFE, 0xFC, 0x01, 0x00, 30, 0, static_cast<uint8_t>(unlocked_repl), 0}, Ff(4)))
        << id;
    // The partner is named in the header but stays erased after programming.
    EXPECT_EQ(OnChip(bench, 0, partner, 0), Ff(528)) << id;
    EXPECT_EQ(Bytes(OnChip(bench, 0, 63, 0).data(), 0, 12),
              Cat(Text("LOCKPCHD"), {1, 0, static_cast<uint8_t>(lpcb_partner), 0}))
        << id;
    const std::vector<uint8_t> parti = OnChip(bench, 0, 63, 2);
    // The shorter signature of 262 is filled up with zeros to the same eight bytes, so the fields
    // behind it keep their offsets.
    const std::vector<uint8_t> head = id == kGbbm2Xsr ? Cat(Text("PARTI"), {0, 0, 0}) : Text("XSRPARTI");
    EXPECT_EQ(Bytes(parti.data(), 0, 12), Cat(head, Le32s({id == kAdi ? 0x00010000u : 0x00011000u}))) << id;
    // Two partitions end at 16 + 2 * 16 = 48. The remaining 464 bytes are zero in 262 and erased
    // in the other two.
    EXPECT_EQ(Bytes(parti.data(), 48, 464), std::vector<uint8_t>(464, id == kGbbm2Xsr ? 0x00 : 0xFF)) << id;
    EXPECT_EQ(Bytes(parti.data(), 512, 16), Ff(16)) << id;
    const std::vector<uint8_t> lmap = OnChip(bench, 0, 63, 4);
    EXPECT_EQ(Bytes(lmap.data(), 0, 8),
              (std::vector<uint8_t>{0xFE, 0xFC, static_cast<uint8_t>(three ? 0 : 1), 0, 10, 0,
                                    static_cast<uint8_t>(locked_repl), 0}))
        << id;
    // On 512-byte pages the three schemes share this code; their own codes appear on the 2K pages.
    const std::array<uint8_t, 3> ecc = RefSmartMedia(lmap.data(), false);
    EXPECT_EQ(Bytes(lmap.data(), 512, 16),
              Cat({0xFE, 0xFF, 0xFF, ecc[0], ecc[1], ecc[2], 0, 0}, Ff(8))) << id;
  }
}

TEST(XsrPages, SixteenBitSmallPagesRepeatTheSectorWithMarksAt5And21) {
  BenchSetup setup = XsrSetup(kQel, Gbbm512x16(), {}, {}, XsrPartitions(2));
  // With the low byte first, the bytes of each word trade places on the chip, which is why the
  // signature below reads LUCOPKHC.
  setup.configure_host = [](sim::HostConfig& c) { c.image_words_high_byte_first = false; };
  SchemeBench bench(setup);
  ASSERT_TRUE(bench.Run()) << bench.LastAbort()->Text();
  const std::vector<uint8_t> ulock = OnChip(bench, 0, 50, 0);
  EXPECT_EQ(Bytes(ulock.data(), 0, 8), Text("LUCOPKHC"));
  EXPECT_EQ(Bytes(ulock.data(), 512, 512), Bytes(ulock.data(), 0, 512));
  std::vector<uint8_t> spare = Ff(32);
  spare[4] = spare[20] = 0xFE;  // 5 and 21, pairwise swapped
  EXPECT_EQ(Bytes(ulock.data(), 1024, 32), spare);
  EXPECT_EQ(OnChip(bench, 0, 50, 4), Ff(1056));  // gang blank from page 4 on
}

TEST(XsrCodes, CodesMatchTheirDefinitions) {
  std::vector<uint8_t> sector(512, 0xFF);
  uint8_t code[4];
  BBMgr_GBBM2_QEL_RFS121::GetECC(sector.data(), code);
  // An erased sector does not give an erased code here: the last byte is F0. The two three-byte
  // codes do stay FF.
  EXPECT_EQ(Bytes(code, 0, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xF0}));
  BBMgr_ADI_XSR::GetECC(sector.data(), code);
  EXPECT_EQ(Bytes(code, 0, 3), Ff(3));
  BBMgr_Samsung_GBBM2_XSR::ECC_GenM(sector.data(), code);
  EXPECT_EQ(Bytes(code, 0, 3), Ff(3));
  uint32_t seed = 12345;
  for (uint32_t round = 0; round < 8; ++round) {
    // A fixed seed makes the sectors the same in each run, so a failing round can be repeated.
    for (uint8_t& b : sector) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    // Replaces the random data of this round after the seed has moved on, so the later rounds are
    // unaffected.
    if (round == 1) sector.assign(512, 0xFF), sector[300] = 0xFE;  // one bit
    BBMgr_GBBM2_QEL_RFS121::GetECC(sector.data(), code);
    const std::array<uint8_t, 4> xsr = RefXsrCode4(sector.data());
    EXPECT_EQ(Bytes(code, 0, 4), Bytes(xsr.data(), 0, 4)) << round;
    BBMgr_ADI_XSR::GetECC(sector.data(), code);
    const std::array<uint8_t, 3> adi = RefAdiCode3(sector.data());
    EXPECT_EQ(Bytes(code, 0, 3), Bytes(adi.data(), 0, 3)) << round;
    BBMgr_Samsung_GBBM2_XSR::ECC_GenM(sector.data(), code);
    const std::array<uint8_t, 3> genm = RefGenM16(sector.data());
    EXPECT_EQ(Bytes(code, 0, 3), Bytes(genm.data(), 0, 3)) << round;
  }
}

TEST(XsrPages, TwoKilobytePagesOfTheThreeSchemes) {
  for (uint32_t id : {kQel, kGbbm2Xsr, kAdi}) {
    SchemeBench bench(XsrSetup(id, Gbbm2K16(), {}, {{{30}, {}, {}, {}}}, XsrPartitions(2)));
    ASSERT_TRUE(bench.Run()) << id << bench.LastAbort()->Text();
    const bool three = id == kGbbm2Xsr;
    const uint32_t upcb = three ? 48 : 50;
    const std::vector<uint8_t> page0 = OnChip(bench, 0, upcb, 0);
    const std::vector<uint8_t> page1 = OnChip(bench, 0, upcb, 1);
    const std::vector<uint8_t> lock = OnChip(bench, 0, 63, 0);
    // A 2K page has four sectors of 512 bytes, and the header sector is written twice.
    EXPECT_EQ(Bytes(page0.data(), 512, 512), Bytes(page0.data(), 0, 512)) << id;
    // The partition table shares the lock header's page here, in sector 2, while on small pages it
    // has page 2 to itself.
    EXPECT_EQ(Bytes(lock.data(), 1024, 8), three ? Cat(Text("PARTI"), {0, 0, 0}) : Text("XSRPARTI")) << id;
    // The spare group of a sector: the large-page mark, then the scheme's code of it.
    auto group = [&](const std::vector<uint8_t>& page, uint32_t s) {
      std::vector<uint8_t> g = Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, Ff(8));
      const uint8_t* sector = page.data() + 512 * s;
      if (id == kQel) {
        const std::array<uint8_t, 4> c = RefXsrCode4(sector);
        std::memcpy(g.data() + 8, c.data(), 4);
      } else if (id == kAdi) {
        const std::array<uint8_t, 3> c = RefAdiCode3(sector);
        std::memcpy(g.data() + 8, c.data(), 3);
      } else {
        const std::array<uint8_t, 3> c = RefGenM16(sector);
        // Scheme 262 stores its first two code bytes in swapped order and leaves byte 10 erased
        // before the third.
        g[8] = c[1], g[9] = c[0], g[10] = 0xFF, g[11] = c[2];
      }
      return g;
    };
    EXPECT_EQ(Bytes(page0.data(), 2048, 16), group(page0, 0)) << id;
    // Spare groups are 16 bytes per sector, so the group of sector 2 starts at 2048 + 2 * 16.
    EXPECT_EQ(Bytes(lock.data(), 2048 + 32, 16), group(lock, 2)) << id;
    if (id == kGbbm2Xsr) {
      // The marker sectors: 01 F8 00 00 at bytes 4-7, spare FE at byte 4; erased codes stay FF.
      EXPECT_EQ(Bytes(page0.data(), 1024, 8), Cat(Ff(4), {0x01, 0xF8, 0x00, 0x00}));
      std::vector<uint8_t> marker = Ff(16);
      marker[4] = 0xFE;
      const std::array<uint8_t, 3> c = RefGenM16(page0.data() + 1024);
      marker[8] = c[1], marker[9] = c[0], marker[11] = c[2];
      EXPECT_EQ(Bytes(page0.data(), 2048 + 32, 16), marker);
    } else {
      // Schemes 77 and 172 leave the second half of the page erased, its spare groups included, so
      // no code is written for it.
      EXPECT_EQ(Bytes(page0.data(), 1024, 1024), Ff(1024)) << id;
      EXPECT_EQ(Bytes(page0.data(), 2080, 32), Ff(32)) << id;
    }
    // Page 1: the map twice, then erased sectors with its header (172: the empty map).
    EXPECT_EQ(Bytes(page1.data(), 0, 8),
              (std::vector<uint8_t>{0xFE, 0xFC, 0x01, 0x00, 30, 0, static_cast<uint8_t>(three ? 2 : 4), 0}))
        << id;
    EXPECT_EQ(Bytes(page1.data(), 1024, 8), Cat({0xFE, 0xFC, 0x01, 0x00}, Ff(4))) << id;
    // In 77 the group of sector 2 equals that of sector 0 although the sectors differ; the other
    // two carry the code of the sector itself.
    EXPECT_EQ(Bytes(page1.data(), 2048 + 32, 16), id == kQel ? Bytes(page1.data(), 2048, 16) : group(page1, 2)) << id;
    EXPECT_EQ(OnChip(bench, 0, upcb, 2), Ff(2112)) << id;
  }
}

TEST(XsrGbbm2, ThreeControlBlocksAtTheRbaEnds) {
  Geometry g = GbbmSmall();
  g.dev_blocks = g.img_blocks = 1024;
  {
    SchemeBench bench(XsrSetup(kGbbm2Xsr, g, {0, 1000, 24, 100}, {}, XsrPartitions(1)));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    EXPECT_EQ(Translate(bench, 1000)[0], 1000u);
    EXPECT_EQ(Translate(bench, 1001)[0], 1001u);
    // Logical blocks 1000 and 1001 stay in place at the bottom of the RBA, while the third control
    // block goes to the last block, 1000 + 24 - 1 = 1023.
    EXPECT_EQ(Translate(bench, 1002)[0], 1023u);
    EXPECT_EQ(bench.Scheme()->NumBlocksProgGet(), bench.Scheme()->NumBlocksReadGet() + 3);
    EXPECT_EQ(Bytes(PageGet(bench, 1000, 0).For(0), 10, 2), (std::vector<uint8_t>{0xE9, 0x03}));
    // 0x03FF is 1023: with no partner, the LPCB names itself. The UPCB above names 1001 (0x03E9).
    EXPECT_EQ(Bytes(PageGet(bench, 1002, 0).For(0), 10, 2), (std::vector<uint8_t>{0xFF, 0x03}));
  }
  Geometry g2048 = GbbmSmall();
  g2048.main_words = 2048, g2048.spare_words = 64;
  SchemeBench large(XsrSetup(kGbbm2Xsr, g2048, {}, {}, XsrPartitions(1)));
  ASSERT_TRUE(large.Initialize());
  ASSERT_TRUE(large.PowerUp());
  // Pages of 2048 bytes on an 8-bit bus pass Initialize and PowerUp and are refused only when
  // programming starts.
  EXPECT_FALSE(large.Program());
  EXPECT_EQ(large.LastAbort()->message, "Under development.");
}

TEST(XsrAdi, BootAreaSkipsItsBadBlocks) {
  SchemeBench bench(XsrSetup(kAdi, GbbmSmall(), {0, 48, 16, 20}, {{{2, 3}, {}, {}, {}}}, XsrPartitions(4)));
  ASSERT_TRUE(bench.Initialize());
  ASSERT_TRUE(bench.PowerUp());
  const uint32_t want[5] = {0, 1, 4, 5, 6};
  // Blocks 2 to 4 are translated with the shift although the boot code has just two blocks: the
  // skipping covers the boot area, the selection only the code.
  for (uint32_t b = 0; b < 5; ++b) EXPECT_EQ(Translate(bench, b)[0], want[b]) << b;
  EXPECT_EQ(Translate(bench, 9), (std::array<uint32_t, 4>{9, 9, 9, 9}));
  // Partitions 1-4 read: four entries; the boot blocks past the code and the RBA past the
  // control blocks are left out.
  EXPECT_EQ(Bytes(PageGet(bench, 48 + 4, 2).For(0), 12, 4), Le32s({4}));
  EXPECT_FALSE(bench.Host().Selected(1, 2));
  // Six control blocks from 48 end at 53, the last block selected.
  EXPECT_TRUE(bench.Host().Selected(1, 53));
  EXPECT_FALSE(bench.Host().Selected(1, 54));
}

TEST(XsrAdi, TooManyBadBlocksForTheBootCodeFailTheSocket) {
  for (uint32_t bad_in_boot : {3u, 4u}) {
    std::vector<uint32_t> bad;
    for (uint32_t b = 1; b <= bad_in_boot; ++b) bad.push_back(b);
    // Five blocks of code in an area of eight: with 1 to 3 bad, blocks 0 and 4 to 7 still hold it;
    // with 4 bad too, four good blocks remain and the socket fails.
    SchemeBench bench(XsrSetup(kAdi, GbbmSmall(), {0, 48, 16, 20}, {{{}, bad, {}, {}}}, {{"BootCode SizeBlock", 5}}));
    ASSERT_TRUE(bench.Initialize());
    ASSERT_TRUE(bench.PowerUp());
    const uint32_t lines = LinesEqual(
        bench.Host().EventLog(),
        "There are too many bad blocks in BootLoader Area on the device need:2 blocks of padding on DUT3 \n");
    EXPECT_EQ(lines, bad_in_boot == 4 ? 1u : 0u);
    EXPECT_EQ(bench.Host().FailReports().size(), bad_in_boot == 4 ? 1u : 0u);
  }
}

TEST(XsrSettings, RefusalsNameTheirSetting) {
  std::vector<GbbmRefusal> refusals = GbbmAreaRefusals();
  // Schemes 77 and 262 have no boot area, so they share one list; 172 needs its own cases below.
  for (uint32_t id : {kQel, kGbbm2Xsr}) ExpectGbbmRefusals(id, GbbmSmall(), refusals, XsrPartitions(2));
  const std::map<std::string, uint32_t> adi = [] {
    std::map<std::string, uint32_t> s = XsrPartitions(2);
    s["BootCode SizeBlock"] = 2;
    return s;
  }();
  // The area values are legal except where a case changes one: 49 + 16 = 65 exceeds 64 blocks, 7
  // lies below the first block after the boot area, and 48 is the first RBA block. A boot size of
  // 8 is already refused here, while scheme 163 accepts it.
  ExpectGbbmRefusals(kAdi, GbbmSmall(),
                     {
                         {"missing boot size", {0, 48, 16, 20}, {{"BootCode SizeBlock", kDrop}}, ERR_RUNTIME,
                          "Missing parameter: BootCode SizeBlock"},
                         {"boot code over the boot area", {0, 48, 16, 20}, {{"BootCode SizeBlock", 8}}, ERR_RUNTIME,
                          "bootloader block size overlaps with XSR area"},
                         {"unlocked in the boot area", {0, 48, 16, 7}, {}, ERR_RUNTIME,
                          "Start of second partition is below UBA start"},
                         {"unlocked in the RBA", {0, 48, 16, 48}, {}, ERR_RUNTIME,
                          "Start of second partition overlaps with RBA area"},
                         {"RBA beyond the device", {0, 49, 16, 20}, {}, ERR_RUNTIME, "RBA area exceeds device size."},
                         {"image beyond the device", {0, 48, 16, 20}, {}, ERR_RUNTIME, "Image blks exceed device blks", 65},
                     },
                     adi);
}

}  // namespace
}  // namespace bbm_test
