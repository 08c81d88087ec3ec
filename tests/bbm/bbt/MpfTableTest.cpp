// The i.MX table family of partition schemes: "MPF MECC", "MPF IECC", "Generic MPF IMX27
// BBT", "Generic MPF NFC_IMX_ECC & BBT", "Generic MPF NFC BBT ECC" and "Generic MPF NFC
// IMX25 BBT": their table pages byte for byte, the table area's placement around bad
// blocks, the partition checks, the selection, and the read-back of an earlier table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ErrorCodes.h"
#include "ImxTestSupport.h"
#include "MpfTableSupport.h"
#include "ecc/ReedSolomon.h"
#include "mpf/QmpRows.h"
#include "schemes/bbt/LinBBT.h"
#include "schemes/bbt/MeccCode.h"

namespace bbm_test {
namespace {

using ByteList = std::vector<uint8_t>;

constexpr uint32_t kMecc = 234, kIecc = 257, kImx27 = 270, kImxEcc = 173, kImx35 = 220, kImx25 = 252;

ByteList Hex(const std::string& text) {
  ByteList out;
  for (size_t i = 0; i + 1 < text.size(); i += 3)
    out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

// A device of blocks blocks of 4 pages of 2048 + 64 bytes, 8 or 16 bits wide.
Geometry Dev(uint32_t blocks, uint8_t bus = 8) {
  Geometry g = Imx2K(4);
  g.dev_blocks = g.img_blocks = blocks;
  g.max_bad_blocks = 20;
  return bus == 8 ? g : Wide(g);
}

// The code as the definition reads: column parities of the XOR, the parities of the
// bytes whose index has bit k clear (even) or set (odd), packed and complemented.
ByteList MeccReference(const uint8_t* data) {
  uint8_t x = 0;
  for (int i = 0; i < 512; ++i) x ^= data[i];
  const auto parity = [](uint32_t v) { return static_cast<uint32_t>(__builtin_popcount(v) & 1); };
  uint32_t even = parity(x & 0x55) | parity(x & 0x33) << 1 | parity(x & 0x0F) << 2;
  uint32_t odd = parity(x & 0xAA) | parity(x & 0xCC) << 1 | parity(x & 0xF0) << 2;
  for (int k = 0; k < 9; ++k) {
    uint32_t e = 0, o = 0;
    for (int i = 0; i < 512; ++i) (i >> k & 1 ? o : e) ^= parity(data[i]);
    even |= e << (k + 3);
    odd |= o << (k + 3);
  }
  return {static_cast<uint8_t>(~(odd >> 8)), static_cast<uint8_t>(~odd), static_cast<uint8_t>(~(even >> 8)),
          static_cast<uint8_t>(~even)};
}

TEST(MeccCodeTest, MatchesTheDefinition) {
  ByteList data(512 + 7, 0xFF);
  ByteList out(4);
  ComputeECC_V1(data.data(), out.data(), 7);
  EXPECT_EQ(out, Hex("FF FF FF FF"));
  std::fill(data.begin(), data.end(), 0x00);
  ComputeECC_V1(data.data(), out.data(), 0);
  EXPECT_EQ(out, Hex("FF FF FF FF"));
  for (uint32_t seed : {1u, 2u, 3u}) {
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 37 + seed * 101) ^ (i >> 3) * seed);
    ComputeECC_V1(data.data(), out.data(), 7);
    EXPECT_EQ(out, MeccReference(data.data() + 7)) << seed;
  }
  // A single bit: the first and third bytes keep their high nibble set.
  std::fill(data.begin(), data.end(), 0x00);
  data[300] = 0x10;
  ComputeECC_V1(data.data(), out.data(), 0);
  EXPECT_EQ(out, MeccReference(data.data()));
  EXPECT_EQ(out[0] & 0xF0, 0xF0);
  EXPECT_EQ(out[2] & 0xF0, 0xF0);
}

// A bench of one image block on g for a scheme of the family, powered up.
class MpfTableTest : public testing::Test {
 protected:
  void Start(uint32_t id, const Geometry& g, const std::vector<Partition>& parts,
             std::array<std::vector<uint32_t>, 4> bad = {}, std::map<std::string, uint32_t> extra = {},
             uint8_t active = 0x0F) {
    BenchSetup setup = SetupFor(id, g, std::move(bad));
    setup.settings = QmpSettings(parts);
    for (const auto& [name, value] : extra) setup.settings[name] = value;
    setup.active_duts = active;
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize()) << bench->LastAbort()->Text();
    ASSERT_TRUE(bench->PowerUp()) << bench->LastAbort()->Text();
  }
  // DUT dut's table page of block; an erased page (and a failure) when there is none.
  const uint8_t* Table(uint32_t dut, uint32_t block) {
    const PageAnswer answer = At(block, 0);
    EXPECT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
    if (answer.For(dut)) return answer.For(dut);
    ADD_FAILURE() << "no page for DUT" << dut << " block " << block;
    erased_.assign(bench->Setup().geometry.PageBytes(), 0xFF);
    return erased_.data();
  }
  uint32_t Lines(const std::string& line) { return LinesEqual(bench->Host().EventLog(), line); }
  bool Reported(AlgorithmTypes::DEV_OP_E op, uint8_t mask, uint32_t address, uint16_t data) {
    for (const auto& r : bench->Host().FailReports())
      if (r.op == op && r.mask == mask && r.address == address && r.data == data) return true;
    return false;
  }
  // The page as the engine asks it, over a window that holds the one-block image as block.
  PageAnswer At(uint32_t block, uint32_t page) { return PageGet(*bench, block, page, block); }
  const uint8_t* ImageAt(uint32_t page) {
    return bench->Image().data() + std::size_t{page} * bench->Setup().geometry.PageBytes();
  }
  std::optional<SchemeBench> bench;
  ByteList erased_;
};

// ---- table pages

TEST_F(MpfTableTest, MeccTableIsTwoSectorsWithFourByteCodes) {
  Start(kMecc, Dev(64), {{0, 39, 30}, {40, 63, 20}}, {{{}, {5}, {}, {}}});
  for (uint32_t block : {62u, 63u}) {
    SCOPED_TRACE(block);
    const uint8_t* clean = Table(0, block);
    const ByteList sig = Bytes(LinBBT::Signature(block == 63 ? LinBBT::BBT_MAIN : LinBBT::BBT_MIRROR), 0, 4);
    EXPECT_EQ(Bytes(clean, 0, 512), ByteList(512, 0xFF));
    EXPECT_EQ(Bytes(clean, 512, 4), sig);
    EXPECT_EQ(Bytes(clean, 516, 12), Hex("01 FF FF FF FF FF FF FF FF FF FF FF"));
    EXPECT_EQ(Bytes(clean, 528, 2112 - 528), ByteList(2112 - 528, 0xFF));
    const uint8_t* listed = Table(1, block);
    EXPECT_EQ(listed[1], 0xF3);
    EXPECT_EQ(Bytes(listed, 519, 4), MeccReference(listed));
    EXPECT_EQ(Bytes(listed, 523, 5), ByteList(5, 0xFF));
  }
}

TEST_F(MpfTableTest, HammingTablesOfTheOlderController) {
  // 1024 blocks of 2048 words: map bytes 0-255, the descriptor and codes at D = 512.
  Start(kImx27, Dev(1024), {{0, 900, 800}}, {{{1, 2, 3, 4, 700}, {}, {}, {}}});
  const uint8_t* page = Table(0, 1023);
  EXPECT_EQ(Bytes(page, 0, 2), Hex("03 FC"));
  EXPECT_EQ(page[175], 0xFC);
  EXPECT_EQ(Bytes(page, 512, 11), Hex("42 62 74 30 01 FF FF FF FC AA 01"));
  EXPECT_EQ(Bytes(page, 523, 2112 - 523), ByteList(2112 - 523, 0xFF));
  // Their other pages are not programmed.
  EXPECT_EQ(At(1023, 1).For(0), nullptr);

  // A 16-bit device of 1024-word pages: D = 256, the page exchanged before the codes.
  Start(kImx27, Dev(1024, 16), {{0, 900, 800}}, {{{5}, {}, {}, {}}});
  page = Table(0, 1023);
  EXPECT_EQ(Bytes(page, 0, 2), Hex("F3 FF"));
  EXPECT_EQ(Bytes(page, 256, 11), Hex("62 42 30 74 FF 01 F3 FF 3F 6A 02"));
}

TEST_F(MpfTableTest, ReedSolomonTablesOfTheSectorController) {
  struct Case {
    uint32_t id;
    Geometry g;
    std::vector<uint32_t> bad;
    const char* descriptor;   // bytes 512-518 of the main table
    uint32_t coded_sectors;   // sectors whose code is the sector's own
    uint32_t map_place_2048;  // the page byte of map byte 512 (blocks 2048-2051)
  } cases[] = {
      {kImx35, Dev(64), {}, "42 62 74 30 01 FF FF", 4, 0},
      {kImx35, Dev(4096), {2048}, "42 62 74 30 01 FF FF", 4, 528},
      {kImx25, Dev(2048), {}, "42 62 74 30 01 FF FF", 1, 0},
      {kImx25, Dev(4096), {2048}, "42 62 74 30 01 FF FF", 2, 528},
      // The exchange moves the fixed code's first byte into 518.
      {kImx35, Dev(64, 16), {1}, "62 42 30 74 FF 01 C8", 4, 0},
      {kImx25, Dev(64, 16), {1}, "62 42 30 74 FF 01 C8", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.g.dev_blocks) + " x" + std::to_string(c.g.bus_width));
    const uint32_t n = c.g.dev_blocks;
    Start(c.id, c.g, {{0, n - 10, n / 2}}, {{c.bad, {}, {}, {}}});
    const uint8_t* page = Table(0, n - 1);
    EXPECT_EQ(Bytes(page, 512, 7), Hex(c.descriptor));
    if (c.bad.empty() && c.g.bus_width == 8) {
      EXPECT_EQ(Bytes(page, 519, 9), Hex("C8 7C A1 AC F5 D9 62 B7 EB"));
      EXPECT_EQ(Bytes(Table(0, n - 2), 519, 9), Hex("C8 2B 8B C6 30 9A EB 9B 35"));
    }
    if (c.map_place_2048) {
      EXPECT_EQ(page[c.map_place_2048], 0xFC);
    }
    for (uint32_t s = 0; s < 4; ++s) {
      ByteList code(9);
      NfcRSECC(page + 528 * s, code.data());
      if (s < c.coded_sectors) {
        EXPECT_EQ(Bytes(page, 528 * s + 519, 9), code) << s;
      } else {
        EXPECT_EQ(Bytes(page, 528 * s + 519, 9), ByteList(9, 0xFF)) << s;
      }
    }
  }
}

TEST_F(MpfTableTest, BuiltOnTheImagesTemplatePage) {
  Geometry g = Dev(64);
  BenchSetup setup = SetupFor(kImxEcc, g, {{{}, {}, {6}, {}}});
  setup.settings = QmpSettings({{0, 39, 30}, {40, 63, 20}});
  std::vector<uint8_t> image(g.BlockBytes());
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 7);
  std::memcpy(image.data(), "Bbt0\x01\xFF", 6);
  setup.image = image;
  bench.emplace(setup);
  ASSERT_TRUE(bench->Initialize());
  ASSERT_TRUE(bench->PowerUp());
  const PageAnswer answer = At(63, 0);
  const uint8_t* page = answer.For(2);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Bytes(page, 0, 2), Hex("FF CF"));
  EXPECT_EQ(Bytes(page, 2, 510), ByteList(510, 0xFF));
  EXPECT_EQ(Bytes(page, 512, 6), Hex("42 62 74 30 01 FF"));
  // Everything past the codes keeps the image's bytes.
  EXPECT_EQ(Bytes(page, 523, 2112 - 523), Bytes(image.data(), 523, 2112 - 523));
  // Only page 0 of the last block is a table.
  EXPECT_EQ(At(62, 0).For(0), ImageAt(0));

  // Without the template the first Program stops.
  image[0] = 0;
  setup.image = image;
  bench.emplace(setup);
  ASSERT_TRUE(bench->Initialize());
  ASSERT_TRUE(bench->PowerUp());
  EXPECT_FALSE(bench->Program());
  ASSERT_TRUE(bench->LastAbort());
  EXPECT_EQ(bench->LastAbort()->code, ERR_CONFIG);
  EXPECT_EQ(bench->LastAbort()->message, "Bbt0 Signature not found in image.bin");
  EXPECT_EQ(Lines("BB-TABLE not found in image.bin - 0"), 1u);
}

// ---- where the tables go

TEST_F(MpfTableTest, TableAreaPlacesTheLastLogicalBlockOnItsTopGoodBlock) {
  struct Case {
    const char* what;
    std::vector<Partition> parts;
    std::vector<uint32_t> bad;
    uint32_t last;  // where logical 63 goes
    const char* line;
  } cases[] = {
      {"top good", {{0, 39, 30}, {40, 63, 20}}, {}, 63, nullptr},
      {"three bad", {{0, 39, 30}, {40, 63, 20}}, {61, 62, 63}, 60, "Mapped socket: 4  BB/PP-table blocks to: 60 "},
      {"one good block", {{0, 39, 30}, {60, 63, 1}}, {60, 62, 63}, 61, "Mapped socket: 4  BB/PP-table blocks to: 61 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(kMecc, Dev(64), c.parts, {{c.bad, {}, {}, {}}});
    EXPECT_EQ(Translate(*bench, 63)[0], c.last);
    EXPECT_EQ(Translate(*bench, 63)[1], 63u);
    if (c.line) {
      EXPECT_EQ(Lines(c.line), 1u);
    }
    // No other block of the area on a bad block or on the table's.
    for (uint32_t b = c.parts.back().start; b < 63; ++b) {
      const uint32_t phys = Translate(*bench, b)[0];
      if (!At(b, 0).For(0)) continue;
      EXPECT_NE(phys, c.last) << b;
      EXPECT_EQ(std::count(c.bad.begin(), c.bad.end(), phys), 0) << b;
    }
  }
  Start(kMecc, Dev(64), {{0, 39, 30}, {62, 63, 1}}, {{{}, {62, 63}, {}, {}}});
  EXPECT_EQ(Lines("Too many bad (2) blocks in partition 1 on DUT3"), 1u);
  EXPECT_TRUE(Reported(AlgorithmTypes::READ, 0x2, 2, 0x4444));
  // Without a block the last logical block gets nothing, but still names a block.
  EXPECT_EQ(Translate(*bench, 63)[1], 63u);
  EXPECT_EQ(At(63, 0).For(1), nullptr);
}

TEST_F(MpfTableTest, TableBlocksOfTheOlderControllerOnTheLastFourBlocks) {
  Start(kImx27, Dev(64), {{0, 39, 30}}, {{{}, {63}, {61, 62, 63}, {}}});
  EXPECT_EQ(Translate(*bench, 63), (std::array<uint32_t, 4>{63, 62, 60, 63}));
  EXPECT_EQ(Translate(*bench, 62), (std::array<uint32_t, 4>{62, 61, 62, 62}));
  EXPECT_EQ(At(62, 0).For(2), nullptr);
  EXPECT_NE(At(62, 0).For(3), nullptr);
  EXPECT_EQ(Lines("SKT:4 BBT[0] mapped 63 --> 63, BBT[1] mapped 62 --> 62\n"), 1u);
  EXPECT_EQ(Lines("SKT:3 BBT[0] mapped 63 --> 62, BBT[1] mapped 62 --> 61\n"), 1u);
  EXPECT_EQ(Lines("Too many bad (3) blocks in BBTs reserved blocks on DUT2"), 1u);
  EXPECT_TRUE(Reported(AlgorithmTypes::READ, 0x4, 3, 0x5555));
  // Both table blocks are programmed first.
  BadBlockMgr& s = *bench->Scheme();
  ASSERT_EQ(s.GetNumBlocksPreProg(), 2u);
  uint32_t phys[4];
  EXPECT_EQ(s.GetPreProgBlock(0, phys), 63u);
  EXPECT_EQ(s.GetPreProgBlock(1, phys), 62u);
  EXPECT_EQ(phys[1], 61u);
}

TEST_F(MpfTableTest, SectorControllerLastFourLogicalBlocksFromTheDeviceEnd) {
  Start(kImx25, Dev(64), {{0, 39, 30}, {40, 63, 20}}, {{{}, {62}, {58, 59, 60, 61, 62, 63}, {}}});
  EXPECT_EQ(Translate(*bench, 63)[1], 63u);
  EXPECT_EQ(Translate(*bench, 62)[1], 61u);
  EXPECT_EQ(Translate(*bench, 60)[1], 59u);
  // Six bad at the top: the last table block lands more than four below its number.
  EXPECT_EQ(Translate(*bench, 63)[2], 57u);
  EXPECT_EQ(Lines("Too many bad (6) blocks in part 1 on DUT2"), 1u);
  EXPECT_TRUE(Reported(AlgorithmTypes::READ, 0x4, 6, 0x4444));
  EXPECT_EQ(Lines("Too many bad (1) blocks in part 1 on DUT3"), 0u);
}

TEST_F(MpfTableTest, OnChipEccFromTheStartBlockAndNoTables) {
  struct Case {
    uint32_t start;
    std::vector<std::pair<int, int>> answers;
  } cases[] = {{0, {{0, 15}, {63, 15}}}, {10, {{9, 0}, {10, 15}}}, {64, {{0, 0}, {63, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Start(kIecc, Dev(64), {{0, 39, 30}, {40, 63, 20}}, {{{}, {41}, {}, {}}},
          {{"Internal ECC Starting Block #", c.start}});
    BadBlockMgr& s = *bench->Scheme();
    for (auto [block, answer] : c.answers) EXPECT_EQ(s.QueryExpOnChipECCState(block), answer) << block;
    EXPECT_EQ(s.BB_TableGetNumPages(), 0);
    std::vector<uint8_t> info(64);
    EXPECT_EQ(s.BB_GetBadBlockInfo(info.data()), 0);
    EXPECT_EQ(s.GetNumBlocksPreProg(), 0u);
    // The last partition is mapped as the others: skipping its bad blocks, the image in
    // its last blocks.
    EXPECT_EQ(Translate(*bench, 41)[1], 42u);
    EXPECT_EQ(Translate(*bench, 40)[1], 40u);
    EXPECT_EQ(At(63, 0).For(0), ImageAt(0));
  }
}

// ---- settings

TEST(MpfTableRefusalTest, PartitionChecksAndBus) {
  const std::map<std::string, uint32_t> unused_first = [] {
    std::map<std::string, uint32_t> s = QmpSettings({{0, 9, 5}, {10, 19, 5}});
    s["QMP Partition 1 Start"] = s["QMP Partition 1 End"] = 0xFFFFFFFFu;
    return s;
  }();
  Geometry x32 = Dev(64);
  x32.bus_width = 32;
  struct Case {
    uint32_t id;
    Geometry g;
    std::map<std::string, uint32_t> settings;
    const char* message;
  } cases[] = {
      {kMecc, Dev(64), QmpSettings({{0, 64, 10}}), "Partition End Address exceeds device size."},
      {kMecc, Dev(64), QmpSettings({{10, 5, 1}}), "Partition Start address exceeds end address."},
      {kMecc, Dev(64), QmpSettings({{0, 9, 11}}), "Partition length exceeds partition size."},
      {kMecc, Dev(64), QmpSettings({{0, 9, 5}, {9, 19, 5}}), "Partition overlap."},
      {kMecc, Dev(64), unused_first, "Partition overlap."},
      {kImx25, Dev(64), QmpSettings({{0, 9, 11}}), "Partition length exceeds part size."},
      {kImx27, Dev(64), QmpSettings({{0, 60, 10}}), "There are no enough blocks for BBTs."},
      {kImx27, Dev(64), unused_first, "Partition overlap."},
      {kImxEcc, Dev(64), QmpSettings({{0, 9, 5}, {9, 19, 5}}), "Partition overlap."},
      {kMecc, x32, QmpSettings({{0, 9, 5}}), "device data width specified nither 16 nor 8!?"},
      {kImx25, x32, QmpSettings({{0, 9, 5}}), "device data width specified niether 16 nor 8!?"},
      // The sector form over two sectors needs two of them in the page.
      {kMecc, Byte512(), QmpSettings({{0, 9, 5}}), "Not supported NAND GEOMETRY "},
      {kImx27, Dev(2049), QmpSettings({{0, 9, 5}}), "Not supported NAND GEOMETRY "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.message);
    const InitAttempt attempt = InitializeOnce(c.id, c.g, c.settings);
    EXPECT_EQ(attempt.step, "Initialize");
    ASSERT_TRUE(attempt.abort);
    EXPECT_EQ(attempt.abort->code, ERR_RUNTIME);
    EXPECT_EQ(attempt.abort->message, c.message);
    EXPECT_TRUE(attempt.live_after_delete.empty());
  }
}

TEST_F(MpfTableTest, EndAtTheDeviceEndPassesSomeChecksAndStopsThePowerUp) {
  struct Case {
    uint32_t id;
    const char* message;
  } cases[] = {{kImxEcc, "assert failed: endPart<m_dev_blocks"}, {kImx25, "assert failed: endPart < m_dev_blocks"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    BenchSetup setup = SetupFor(c.id, Dev(64), {});
    // A last partition with no end: unchecked, yet used, so that partition 0 is ordinary.
    setup.settings = QmpSettings({{0, 64, 30}, {65, 0xFFFFFFFFu, 0}});
    bench.emplace(setup);
    ASSERT_TRUE(bench->Initialize()) << bench->LastAbort()->Text();
    EXPECT_FALSE(bench->PowerUp());
    ASSERT_TRUE(bench->LastAbort());
    EXPECT_EQ(bench->LastAbort()->code, ERR_ASSERT);
    EXPECT_EQ(bench->LastAbort()->message, c.message);
  }
}

TEST_F(MpfTableTest, SelectionFollowsTheTableArea) {
  struct Case {
    uint32_t id;
    std::map<std::string, uint32_t> extra;
    std::vector<std::pair<uint32_t, uint32_t>> selected;  // ranges, inclusive
  } cases[] = {
      // The table area's top `length` blocks.
      {kMecc, {}, {{0, 9}, {56, 63}}},
      {kMecc, {{"BBT Enabled", 1}}, {{0, 9}, {40, 47}}},
      {kIecc, {}, {{0, 9}, {40, 47}}},
      {kImxEcc, {}, {{0, 9}, {40, 47}}},
      {kImx25, {}, {{0, 9}, {60, 63}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Start(c.id, Dev(64), {{0, 19, 10}, {40, 63, 8}}, {}, c.extra);
    for (uint32_t b = 0; b < 64; ++b) {
      bool expected = false;
      for (auto [lo, hi] : c.selected) expected = expected || (lo <= b && b <= hi);
      EXPECT_EQ(bench->Host().Selected(1, b), expected) << b;
    }
  }
  Start(kImx27, Dev(64), {{0, 19, 10}}, {});
  for (uint32_t b = 0; b < 64; ++b) EXPECT_EQ(bench->Host().Selected(1, b), b < 10 || b >= 62) << b;
}

// ---- reading back

// DUT d's read-back words of a page as the chip holds its bytes.
std::vector<uint16_t> Words(const uint8_t* page, uint32_t words, uint8_t bus) {
  std::vector<uint16_t> out(words);
  for (uint32_t w = 0; w < words; ++w)
    out[w] = bus == 8 ? page[w] : static_cast<uint16_t>(page[2 * w] << 8 | page[2 * w + 1]);
  return out;
}

TEST_F(MpfTableTest, ReadBackHandsTheTablesBadBlocksToTheScan) {
  struct Case {
    uint32_t id;
    uint32_t debug;
    bool mirror_taken;
    const char* listed_line;  // the table names its own block (61) bad
    int selected;             // afterwards logical 63 (kind 1): -1 untouched
  } cases[] = {
      {kMecc, 1, false, "BBmark found: s:4 b:61 i:1, Enabling Erase & Program for BBTABLE block.", 1},
      {kMecc, 0, false, nullptr, -1},
      {kImx27, 1, true, "BBmark found: s:4 b:61 i:1, Disabling Erase & Program for BBTABLE block.", 0},
      {kImx27, 2, true, "BBmark found: s:4 b:61 i:1, Enabling Erase & Program for BBTABLE block.", 1},
      {kImx35, 1, false, "BBmark found: s:4 b:61 i:1 ofst:f, Disabling Erase & Program for BBTABLE block.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " debug " + std::to_string(c.debug));
    Start(c.id, Dev(64), {{0, 39, 30}}, {{{5, 61}, {}, {}, {}}}, {{"Debug Messages in Eventlog", c.debug}}, 0x03);
    BadBlockMgr& s = *bench->Scheme();
    // DUT 0's table as the scheme writes it, read from block 61 (index 1); DUT 1's mirror
    // from block 62.
    const uint8_t* main_page = At(63, 0).For(0);
    ASSERT_NE(main_page, nullptr);
    ByteList main_copy(main_page, main_page + 2112);
    const uint8_t* mirror_page = At(62, 0).For(1);
    ASSERT_NE(mirror_page, nullptr);
    ByteList mirror(mirror_page, mirror_page + 2112);
    const uint8_t bus = 8;
    std::vector<uint16_t> blank(2112, 0xFF);
    std::vector<uint16_t> main_words = Words(main_copy.data(), 2112, bus);
    std::vector<uint16_t> mirror_words = Words(mirror.data(), 2112, bus);
    EXPECT_EQ(s.BB_QueryStyle(), 2);
    s.BB_InitialHandleBBMark();
    uint16_t* at0[4] = {blank.data(), blank.data(), blank.data(), blank.data()};
    uint16_t* at1[4] = {main_words.data(), blank.data(), blank.data(), blank.data()};
    uint16_t* at2[4] = {blank.data(), mirror_words.data(), blank.data(), blank.data()};
    s.BB_TableAnalyzeResult(0, at0);
    s.BB_TableAnalyzeResult(1, at1);
    s.BB_TableAnalyzeResult(2, at2);
    std::vector<uint8_t> info(64, 0xEE);
    EXPECT_EQ(s.BB_GetBadBlockInfo(info.data()), 1);
    EXPECT_EQ(info[5], 0x1);
    EXPECT_EQ(info[61], 0x0) << "the table's own block";
    if (c.listed_line) {
      EXPECT_EQ(Lines(c.listed_line), 1u);
    }
    if (c.selected >= 0) {
      EXPECT_EQ(bench->Host().Selected(1, 63), c.selected == 1);
    }
    // DUT 1 has only a mirror: a table where the scheme takes one, else a fresh chip.
    EXPECT_EQ(Lines("Fresh and Reprogram devices are mixed 1"), c.mirror_taken ? 0u : 1u);
  }
}

}  // namespace
}  // namespace bbm_test
