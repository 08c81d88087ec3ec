// Scheme 111, "Samsung PocketMory Filesystem": the sector code, the settings and their
// refusals, banks and planes, the program selection, the replacements, the context and
// status pages, and the DUTs whose areas run short.
#include <gtest/gtest.h>

#include <random>

#include "ErrorCodes.h"
#include "PocketMorySupport.h"
#include "SchemeFixture.h"
#include "TablePageSupport.h"
#include "bbt/ImxTestSupport.h"
#include "device/DeviceTestSupport.h"

namespace bbm_test {
namespace {

using Scheme = BBMgr_SAMSUNG_Pocketmory;

// Runs one translation as a host operation, so that an abort comes back in the outcome instead of
// ending the test. Empty when the translation passes.
std::optional<sim::AbortRecord> TranslateAbort(SchemeBench& bench, uint32_t logical) {
  uint32_t phys[4];
  const sim::OperationOutcome outcome =
      bench.Host().RunOperation(sim::kHostOpNone, [&] { bench.Scheme()->BlockNumTranslate(logical, phys); });
  return outcome.failed ? outcome.abort : std::nullopt;
}

// A bench on g, initialised and powered up.
struct Powered {
  Powered(const Geometry& g, const PmLayout& layout, std::array<std::vector<uint32_t>, 4> bad = {},
          sim::ReportPolicy policy = sim::ReportPolicy::kGoOn, uint32_t image_blocks = 1)
      : bench([&] {
          BenchSetup s = PmSetup(g, layout, std::move(bad), policy);
          s.image_blocks = image_blocks;
          return s;
        }()) {
    EXPECT_TRUE(bench.Initialize()) << (bench.LastAbort() ? bench.LastAbort()->Text() : "");
    // Kept for the test to assert, because gtest's ASSERT macros return from the function they
    // stand in and cannot be used in a constructor.
    powered = bench.PowerUp();
  }
  SchemeBench bench;
  bool powered = false;
};

class PocketMoryCodeTest : public SchemeTest {};

TEST_F(PocketMoryCodeTest, KnownAnswersAndTheBitwiseDivision) {
  Scheme* s = Make<Scheme>(Pm2K());
  ASSERT_NE(s, nullptr);
  const auto code = [&](const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out(7);
    s->enc_reg(static_cast<uint32_t>(block.size()), block.data(), out.data());
    return out;
  };
  std::vector<uint8_t> last(512, 0), first(512, 0);
  last[511] = 0x01, first[0] = 0x80;
  // A plain remainder of an all-zero sector is zero; a preset or an inversion on its own would
  // show here.
  EXPECT_EQ(code(std::vector<uint8_t>(512, 0x00)), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(code(std::vector<uint8_t>(512, 0xFF)), (std::vector<uint8_t>{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));
  // The lowest bit of the last byte is the message 1, so its remainder is the generator without
  // x^53: 0x1CF650C4FC8BFD, shifted left by 3, gives E7 B2 86 27 E4 5F E8.
  EXPECT_EQ(code(last), (std::vector<uint8_t>{0xE7, 0xB2, 0x86, 0x27, 0xE4, 0x5F, 0xE8}));
  EXPECT_EQ(code(first), (std::vector<uint8_t>{0x3C, 0x1A, 0x2A, 0x25, 0x5D, 0xFA, 0x40}));
  // The fixed seed gives the same eight sectors on each run, so a failing round can be repeated.
  std::mt19937 gen(111);
  for (int round = 0; round < 8; ++round) {
    std::vector<uint8_t> block(512);
    for (uint8_t& b : block) b = static_cast<uint8_t>(gen());
    EXPECT_EQ(code(block), PmCode(block.data(), 512)) << round;
  }
}

// ---- settings

struct SettingsCase {
  const char* name;
  std::function<void(std::map<std::string, uint32_t>&)> change;
  Geometry geometry;
  uint32_t code;  // 0: Initialize passes
  const char* message;
  uint16_t line = 0;  // 0: not compared
};

const char* const kContradict = "PocketMory area settings contradict each other.";
const char* const kEndPast = "Partition End Address exceeds device size.";

TEST(PocketMorySettingsTest, MissingAndContradictingSettings) {
  using Settings = std::map<std::string, uint32_t>;
  const auto drop = [](const char* name) { return [name](Settings& s) { s.erase(name); }; };
  const auto put = [](const char* name, uint32_t v) { return [name, v](Settings& s) { s[name] = v; }; };
  // Applies a and then b to the same map, for contradictions that take two settings.
  const auto both = [](auto a, auto b) { return [a, b](Settings& s) { a(s), b(s); }; };
  Geometry small_page = Pm2K();
  small_page.main_words = 512, small_page.spare_words = 16;
  // Each row starts from PmSmall's complete settings. Ends are inclusive block numbers, so on 32
  // blocks an end of 32 is already past the device. All ones passes as the end of area 3 but not
  // of area 7. A length of 7 from 26 would reach block 32, past area 7's end of 31, and a TOC of
  // 4..4 holds one block, not two.
  const std::vector<SettingsCase> cases = {
      {"complete", {}, Pm2K(), 0, ""},
      {"no start 1", drop("PocketMory 1 Start"), Pm2K(), ERR_RUNTIME, "Missing parameter: PocketMory 1 Start", 287},
      {"no length 4", drop("PocketMory 4 Length"), Pm2K(), ERR_RUNTIME, "Missing parameter: PocketMory 4 Length", 289},
      {"no option 7", drop("PocketMory 7 Option"), Pm2K(), ERR_RUNTIME, "Missing parameter: PocketMory 7 Option", 290},
      {"end past device", put("PocketMory 7 End", 33), Pm2K(), ERR_RUNTIME, kEndPast, 293},
      {"end at device size", put("PocketMory 3 End", 32), Pm2K(), ERR_RUNTIME, kEndPast, 293},
      {"unused end all ones", put("PocketMory 3 End", 0xFFFFFFFF), Pm2K(), 0, ""},
      {"area 7 end all ones", put("PocketMory 7 End", 0xFFFFFFFF), Pm2K(), ERR_RUNTIME, kContradict},
      {"area 2 over area 1", put("PocketMory 2 Start", 3), Pm2K(), ERR_RUNTIME, kContradict},
      {"area 7 length past its end", put("PocketMory 7 Length", 7), Pm2K(), ERR_RUNTIME, kContradict},
      {"TOC end in area 3", put("PocketMory 2 End", 6), Pm2K(), ERR_RUNTIME, kContradict},
      {"TOC without room for its length", both(put("PocketMory 2 Length", 2), put("PocketMory 2 End", 4)), Pm2K(),
       ERR_RUNTIME, kContradict},
      {"reserved end in area 7", put("PocketMory 6 End", 26), Pm2K(), ERR_RUNTIME, kContradict},
      {"no context block", both(put("PocketMory 5 Start", 20), put("PocketMory 5 Length", 0)), Pm2K(), ERR_RUNTIME,
       kContradict},
      // Two banks of 32: area 7 may not run into the second bank.
      {"end past the bank", both(put("PocketMory 1 Option", 0x03000000), put("PocketMory 7 End", 40)), Pm2K(64),
       ERR_RUNTIME, kContradict},
      {"page below the context", {}, small_page, ERR_CONFIG, "Page too small for the VFL context."},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, uint32_t> settings = PmSettings(PmSmall());
    // Rows without a change carry an empty function, and calling that would throw.
    if (c.change) c.change(settings);
    const InitAttempt a = InitializeOnce(111, c.geometry, settings);
    // Checked ahead of the branch, so that accepted and refused settings alike must leave no host
    // memory once the scheme is deleted.
    EXPECT_TRUE(a.live_after_delete.empty());
    if (!c.code) {
      EXPECT_EQ(a.step, "") << (a.abort ? a.abort->Text() : "");
      continue;
    }
    ASSERT_EQ(a.step, "Initialize");
    EXPECT_EQ(a.abort->code, c.code);
    EXPECT_EQ(a.abort->message, c.message);
    if (c.line) {
      EXPECT_EQ(a.abort->line, c.line);
    }
  }
}

TEST(PocketMorySettingsTest, RefusedHostMemoryEndsInitializeWithNothingLeft) {
  for (uint32_t above : {2000u, 100u}) {  // a context, then the first block map
    // The two limits refuse different requests, so the clean-up is tested from two stages of an
    // unfinished Initialize.
    const InitAttempt a = InitializeOnce(111, Pm2K(), PmSettings(PmSmall()),
                                         [above](sim::HostConfig& c) { c.mem_fail_above_bytes = above; });
    ASSERT_TRUE(a.abort) << above;
    EXPECT_EQ(a.abort->code, ERR_RUNTIME);
    EXPECT_EQ(a.abort->message, "Unable to allocate memory");
    EXPECT_TRUE(a.live_after_delete.empty());
  }
}

class PocketMoryBanksTest : public SchemeTest {};

TEST_F(PocketMoryBanksTest, FirstOptionSetsBanksAndPlanes) {
  struct Case {
    // In these cases the nibble at bits 24 to 27 and the one at bits 28 to 31 each double the
    // banks when set: 0x03000000 and 0x10000000 give 2, 0x13000000 gives 4. A 1 at bit 16 gives
    // the second plane.
    uint32_t option, banks, planes;
  } const cases[] = {{0, 1, 1}, {0x03000000, 2, 1}, {0x13000000, 4, 1}, {0x10000000, 2, 1}, {0x00010000, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Start(WithSettings(PmSettings(PmSmall(c.option))));
    // With 128 blocks even four banks have 32 blocks each, which is what PmSmall spans.
    Scheme* s = Ready<Scheme>(Pm2K(128));
    ASSERT_NE(s, nullptr) << (LastAbort() ? LastAbort()->Text() : "");
    EXPECT_EQ(s->m_dwTotBankNum, c.banks);
    EXPECT_EQ(s->m_planes, c.planes);
    for (uint32_t j = 0; j < c.banks; ++j) {
      EXPECT_EQ(s->m_physBankStart[j], j * 128 / c.banks);
      // Logical banks follow each other at the layout's 32 blocks, while physical banks divide the
      // device evenly. With two banks here, bank 1 starts at logical 32 but physical 64. On the
      // 64-block devices of the other tests both starts are 32, which PmPlace relies on.
      EXPECT_EQ(s->m_logBankStart[j], j * 32);
    }
  }
}

// ---- selection and translation

TEST(PocketMoryLayoutTest, ProgramsTheAreasAndEverySystemBlockOnly) {
  // Block 0 and, for each area, its Length in blocks from its Start. The TOC slack 5, the second
  // pair 8 and 9, the pads, the candidates after 16 and the reserved blocks stay out; area 6 has
  // length 0 and adds nothing.
  const std::set<uint32_t> bank = {0, 1, 2, 3, 4, 6, 7, 10, 11, 12, 13, 16, 26, 27, 28, 29};
  {
    Powered one(Pm2K(), PmSmall(), {}, sim::ReportPolicy::kGoOn, 32);
    for (uint32_t b = 0; b < 32; ++b) EXPECT_EQ(one.bench.Host().Selected(1, b), bank.count(b) != 0) << b;
  }
  {
    Powered two(Pm2K(64), PmSmall(0x03000000), {}, sim::ReportPolicy::kGoOn, 64);
    for (uint32_t b = 0; b < 64; ++b) EXPECT_EQ(two.bench.Host().Selected(1, b), bank.count(b % 32) != 0) << b;
  }
  // Area 7 ending before the bank does: the blocks past the last bank are no one's.
  PmLayout shorter = PmSmall();
  // The bank now spans blocks 0 to 29, so 30 and 31 belong to no bank although the device has
  // them; 29 is the last one that translates.
  shorter.end[6] = 29;
  Powered three(Pm2K(), shorter, {}, sim::ReportPolicy::kGoOn, 32);
  ASSERT_TRUE(three.powered);
  for (uint32_t b : {30u, 31u}) {
    EXPECT_FALSE(three.bench.Host().Selected(1, b));
    const auto abort = TranslateAbort(three.bench, b);
    ASSERT_TRUE(abort) << b;
    EXPECT_EQ(abort->code, ERR_ADDRESS);
  }
  EXPECT_EQ(Translate(three.bench, 29)[0], 29u);
}

TEST(PocketMoryLayoutTest, NoTranslationBeforeThePowerUp) {
  SchemeBench bench(PmSetup(Pm2K(), PmSmall()));
  ASSERT_TRUE(bench.Initialize());
  // Block 1 is a good block of area 1 and would translate to itself, so the abort can only come
  // from the missing power-up.
  const auto abort = TranslateAbort(bench, 1);
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_ADDRESS);
}

// One bank of 4096 blocks with area 4 from 100, four blocks long.
PmLayout LargeBank() {
  PmLayout l;
  l.start = {1, 20, 30, 100, 200, 210, 400};
  l.end = {19, 23, 99, 199, 209, 300, 4095};
  l.length = {10, 1, 10, 4, 1, 0, 100};
  return l;
}

TEST(PocketMoryLayoutTest, BadBlocksTakeTheReservedBlockOfTheirListEntry) {
  Powered p(Pm2K(4096), LargeBank(), {{{}, {101}, {101, 103, 450}, {}}});
  ASSERT_TRUE(p.powered);
  // Blocks 104 and 105 lie past area 4's length of 4 but before its end of 199, and still
  // translate to themselves.
  for (uint32_t b : {100u, 102u, 103u, 104u, 105u}) EXPECT_EQ(Translate(p.bench, b)[1], b);
  EXPECT_EQ(Translate(p.bench, 101)[1], 210u);
  EXPECT_EQ(Translate(p.bench, 101)[2], 210u);
  // The replacement is the reserved start, 210, plus the position in the DUT's list: on DUT2 the
  // blocks 101, 103 and 450 are entries 0, 1 and 2 and take 210, 211 and 212. DUT1 lists only 101,
  // so 450 stays at home there.
  EXPECT_EQ(Translate(p.bench, 103)[2], 211u);
  EXPECT_EQ(Translate(p.bench, 450)[2], 212u);
  EXPECT_EQ(Translate(p.bench, 450)[1], 450u);
}

// A TOC of two blocks over a bad one: both take the area's good blocks in order, never
// one physical block for two logical ones.
TEST(PocketMoryLayoutTest, TocBlocksTakeTheGoodBlocksOfTheirAreaInOrder) {
  PmLayout l = LargeBank();
  l.length[1] = 2;
  Powered p(Pm2K(4096), l, {{{}, {20}, {21}, {}}});
  ASSERT_TRUE(p.powered);
  // The arrays are indexed by DUT. On DUT1, where 20 is bad, logical 20 takes 21, so logical 21
  // has to move on to 22 although its own block is good.
  EXPECT_EQ(Translate(p.bench, 20), (std::array<uint32_t, 4>{20, 21, 20, 20}));
  EXPECT_EQ(Translate(p.bench, 21), (std::array<uint32_t, 4>{21, 22, 22, 21}));
}

TEST(PocketMoryLayoutTest, EachBankPlacesItsOwnContextAndReplacements) {
  // Bank 1's first candidate (48) and an area-4 block (43) bad on DUT0.
  Powered p(Pm2K(64), PmSmall(0x03000000), {{{43, 48}, {}, {}, {}}}, sim::ReportPolicy::kGoOn, 64);
  ASSERT_TRUE(p.powered);
  EXPECT_EQ(Translate(p.bench, 16)[0], 16u);
  EXPECT_EQ(Translate(p.bench, 48)[0], 49u);
  // Block 43 is block 11 of bank 1, and the first reserved block of that bank is 32 + 20 = 52.
  // Bank 0's reserved blocks are not touched.
  EXPECT_EQ(Translate(p.bench, 43)[0], 52u);
  EXPECT_EQ(Translate(p.bench, 11)[0], 11u);
  const PageAnswer cxt = PageGet(p.bench, 48, 0);
  EXPECT_EQ(Bytes(cxt.For(0), 0, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Le32(cxt.For(0), 140), 0u);  // slot (1 + 3) mod 4
  EXPECT_EQ(Le16(cxt.For(0), 144), 2u);
  EXPECT_EQ(Le16(cxt.For(0), 152), 11u);  // bank-relative
  // Bank 0 has no bad block on this DUT, so its context sits in the first candidate and the slot
  // is (0 + 3) mod 4 = 3.
  EXPECT_EQ(Le32(PageGet(p.bench, 16, 0).For(0), 140), 3u);
}

// ---- the context and status pages

void ExpectSpare(const uint8_t* page, uint32_t main, uint32_t spare_bytes, uint8_t type, uint32_t sectors,
                 uint32_t at) {
  // The spare must hold a 7-byte code and a zero byte for each 512-byte sector from offset at, and
  // then a code over the spare itself, stored twice. With 4 sectors from 16 the sector codes end
  // at 48, the two copies stand at 48 and 56, and the 64 bytes are full. With 8 sectors from 24
  // the copies start at 88 and 24 erased bytes remain.
  const uint8_t* spare = page + main;
  EXPECT_EQ(Bytes(spare, 0, 4), (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0xFF}));
  // No sectors means a page size without codes: then only the first four bytes are set and the
  // rest stays erased.
  if (!sectors) {
    EXPECT_EQ(Bytes(spare, 4, spare_bytes - 4), std::vector<uint8_t>(spare_bytes - 4, 0xFF));
    return;
  }
  EXPECT_EQ(Bytes(spare, 4, 4), std::vector<uint8_t>(4, 0xFF));
  // This byte tells the two kinds of page apart: 0x00 on a context page, 0xFF on a status page.
  EXPECT_EQ(spare[8], type ? 0x00 : 0xFF);
  EXPECT_EQ(Bytes(spare, 9, at - 9), std::vector<uint8_t>(at - 9, 0xFF));
  for (uint32_t i = 0; i < sectors; ++i) {
    EXPECT_EQ(Bytes(spare, at + 8 * i, 7), PmCode(page + 512 * i, 512)) << i;
    EXPECT_EQ(spare[at + 8 * i + 7], 0x00);
  }
  const uint32_t tail = at + 8 * sectors;
  // The spare's own code covers bytes 4 up to tail, sector codes included, moved to the start of a
  // 512-byte block and padded with 0xFF. It can therefore be checked only after the bytes before
  // it.
  std::vector<uint8_t> own(512, 0xFF);
  std::copy(spare + 4, spare + tail, own.begin());
  EXPECT_EQ(Bytes(spare, tail, 7), PmCode(own.data(), 512));
  EXPECT_EQ(spare[tail + 7], 0x00);
  EXPECT_EQ(Bytes(spare, tail + 8, 8), Bytes(spare, tail, 8));
  EXPECT_EQ(Bytes(spare, tail + 16, spare_bytes - tail - 16), std::vector<uint8_t>(spare_bytes - tail - 16, 0xFF));
}

TEST(PocketMoryPagesTest, ContextPageOfABankWithBadBlocks) {
  // DUT0: TOC slack 5, area 4 block 11, candidate 16, reserved 22, area 7 block 27.
  Powered p(Pm2K(), PmSmall(), {{{5, 11, 16, 22, 27}, {}, {}, {}}});
  ASSERT_TRUE(p.powered);
  // Blocks 11 and 27 are list entries 0 and 1 and take 20 and 21. The bad reserved block 22 would
  // be entry 2's and disturbs neither.
  EXPECT_EQ(Translate(p.bench, 11)[0], 20u);
  EXPECT_EQ(Translate(p.bench, 27)[0], 21u);
  EXPECT_EQ(Translate(p.bench, 16)[0], 17u);
  const PageAnswer answer = PageGet(p.bench, 16, 0);
  ASSERT_EQ(answer.mode, BadBlockMgr::DATA_MODE_SET);
  const uint8_t* c = answer.For(0);
  EXPECT_EQ(Le32(c, 0), 0u);
  // The ten entries count up from area 7's start, 26 to 35, and so run on past the bank's last
  // block, 31.
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(Le16(c, 4 + 2 * i), 26 + i);
  EXPECT_EQ(Bytes(c, 24, 110), std::vector<uint8_t>(110, 0xFF));
  EXPECT_EQ(Le16(c, 134), 0u);
  EXPECT_EQ(Le32(c, 136), 0xFFFFFFFFu);
  // The context went to 17, which is candidate 1, and (1 + 3) mod 4 = 0. The DUT without bad
  // blocks keeps candidate 0 and shows 3.
  EXPECT_EQ(Le32(c, 140), 0u);
  EXPECT_EQ(Bytes(c, 144, 8), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0, 4, 0}));
  // The listed blocks over the reserved blocks' states (22 bad), then unused entries.
  const uint32_t list[] = {11, 27, 0xFFFF, 0, 0, 0, 0xFFFF};
  // Entry i belongs to reserved block 20 + i: entries 0 and 1 name the blocks replaced, entry 2 is
  // all ones for the bad 22, entries 3 to 5 are zero for good blocks not in use, and entry 6 lies
  // past the six reserved blocks.
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Le16(c, 152 + 2 * i), list[i]) << i;
  EXPECT_EQ(Bytes(c, 166, 1586), std::vector<uint8_t>(1586, 0xFF));
  // A bit stands for eight blocks, highest bit first, and is cleared when one of them is replaced:
  // 11 / 8 = 1 clears bit 6 and 27 / 8 = 3 clears bit 4. The bad blocks 5, 16 and 22 have no
  // replacement and leave their bits set.
  EXPECT_EQ(c[1752], 0xAF);  // 11 and 27: bits 6 and 4 of group byte 0
  EXPECT_EQ(Bytes(c, 1753, 255), std::vector<uint8_t>(255, 0xFF));
  EXPECT_EQ(Bytes(c, 2008, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Bytes(c, 2012, 36), std::vector<uint8_t>(36, 0x00));
  ExpectSpare(c, 2048, 64, 1, 4, 16);
  // A DUT without bad blocks.
  const uint8_t* clean = answer.For(1);
  EXPECT_EQ(Le32(clean, 140), 3u);
  EXPECT_EQ(Le16(clean, 144), 0u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Le16(clean, 152 + 2 * i), 0u) << i;
  EXPECT_EQ(Le16(clean, 164), 0xFFFFu);
  // The status page: the candidates' states in an erased page.
  const PageAnswer status = PageGet(p.bench, 0, 126);
  ASSERT_EQ(status.mode, BadBlockMgr::DATA_MODE_SET);
  EXPECT_EQ(Bytes(status.For(0), 0, 4), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(Bytes(status.For(1), 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Bytes(status.For(0), 4, 2044), std::vector<uint8_t>(2044, 0xFF));
  ExpectSpare(status.For(0), 2048, 64, 0, 4, 16);
  // The neighbours are image pages.
  EXPECT_EQ(PageGet(p.bench, 0, 125).mode, BadBlockMgr::DATA_MODE_GANG);
  EXPECT_EQ(PageGet(p.bench, 16, 1, 16).mode, BadBlockMgr::DATA_MODE_GANG);
}

TEST(PocketMoryPagesTest, TwoPlanesPairTheCandidatesAndHalveTheCount) {
  Powered p(Pm2K(), PmSmall(0x00010000), {{{11, 16, 27}, {}, {}, {}}});
  ASSERT_TRUE(p.powered);
  // With two planes the candidates go in pairs, so a bad 16 rules out 17 as well and the context
  // moves to 18, the second choice; its slot is again (1 + 3) mod 4 = 0.
  EXPECT_EQ(Translate(p.bench, 16)[0], 18u);
  const uint8_t* c = PageGet(p.bench, 16, 0).For(0);
  EXPECT_EQ(Le16(c, 4), 13u);  // 26 / 2
  EXPECT_EQ(Le16(c, 22), 22u);
  EXPECT_EQ(Le32(c, 140), 0u);
  EXPECT_EQ(Le16(c, 144), 3u);
  EXPECT_EQ(Le16(c, 150), 2u);  // 3 - 3 / 2
  // Four candidates make two pairs, the first bad and the second good. The other two state bytes
  // stay erased.
  EXPECT_EQ(Bytes(c, 2008, 4), (std::vector<uint8_t>{1, 0, 0xFF, 0xFF}));
}

TEST(PocketMoryPagesTest, SpareLayoutFollowsTheMainArea) {
  struct Case {
    uint8_t bus;
    uint32_t main_words, spare_words, sectors, at;
  } const cases[] = {{8, 2048, 64, 4, 16}, {16, 1024, 32, 4, 16}, {8, 4096, 128, 8, 24}, {8, 8192, 256, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.main_words);
    Geometry g = Pm2K();
    g.bus_width = k.bus, g.main_words = k.main_words, g.spare_words = k.spare_words;
    Powered p(g, PmSmall());
    ASSERT_TRUE(p.powered);
    // The geometry counts bus words but the page checks count bytes: 1024 words on a 16-bit bus
    // are 2048 bytes, so that case expects the same spare as the first.
    const uint32_t main = k.main_words * k.bus / 8, spare = k.spare_words * k.bus / 8;
    const uint8_t* c = PageGet(p.bench, 16, 0).For(2);
    EXPECT_EQ(Bytes(c, 2012, main - 2012), std::vector<uint8_t>(main - 2012, 0x00));
    ExpectSpare(c, main, spare, 1, k.sectors, k.at);
    ExpectSpare(PageGet(p.bench, 0, 126).For(2), main, spare, 0, k.sectors, k.at);
  }
}

TEST(PocketMoryPagesTest, ErasedImagePagesAreNotProgrammed) {
  const Geometry g = Pm2K();
  std::vector<uint8_t> image(g.BlockBytes() * 2, 0x5A);
  // Start of a page in the image, spare included; the start of the next page serves as the end of
  // a fill.
  const auto page = [&](uint32_t block, uint32_t p) { return image.begin() + (block * 128 + p) * g.PageBytes(); };
  std::fill(page(0, 3), page(0, 4), 0xFF);
  std::fill(page(1, 5), page(1, 6), 0xFF);
  std::fill(page(1, 6), page(1, 6) + 2048, 0xFF);  // erased main, data in the spare
  std::fill(page(0, 126), page(0, 127), 0xFF);
  BenchSetup s = PmSetup(g, PmSmall());
  s.image = image;
  SchemeBench bench(s);
  ASSERT_TRUE(bench.Initialize() && bench.PowerUp());
  for (auto [block, p] : {std::pair{0u, 3u}, std::pair{1u, 5u}}) {
    const PageAnswer a = PageGet(bench, block, p);
    for (uint32_t d = 0; d < 4; ++d) EXPECT_EQ(a.For(d), nullptr) << block << " " << p;
  }
  EXPECT_NE(PageGet(bench, 1, 6).For(0), nullptr);
  // The image page here is erased too, but the status page is the scheme's own and must still be
  // handed out.
  EXPECT_EQ(Bytes(PageGet(bench, 0, 126).For(0), 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// ---- DUTs whose areas run short

struct ShortCase {
  const char* name;
  std::vector<uint32_t> bad;  // on DUT0 (socket 4): the line names the socket
  const char* line;
  std::vector<uint32_t> unwritten;  // logical blocks DUT0 gets nothing of
};

TEST(PocketMoryShortTest, ShortAreasAreReportedAndNotWritten) {
  // With 11 and 20 bad, entry 0 leads to 20 and no other reserved block is tried, so 11 is not
  // written. Six bad blocks in areas 4 and 7 use up all of 20 to 25: each still finds a place, so
  // nothing is left unwritten, yet the DUT is reported.
  const std::vector<ShortCase> cases = {
      {"area 1", {2}, "Not enough good blocks in area 1 on DUT4 \n", {2}},
      {"TOC", {4, 5}, "Not enough blocks in TOC on DUT4 \n", {4}},
      {"pairs", {7, 9}, "Not enough good blocks in area 3 on DUT4 \n", {7}},
      {"replacement bad", {11, 20}, "Not enough blocks in VFS reserved area on DUT4 \n", {11}},
      {"reserved budget", {10, 11, 12, 13, 26, 27}, "Not enough blocks in VFS reserved area on DUT4 \n", {}},
      {"context", {16, 17, 18, 19}, "Not enough good blocks in area 5 on DUT4 \n", {16}},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The host answering stop does not stop: only a bad system block can.
    BenchSetup s = PmSetup(Pm2K(), PmSmall(), {{c.bad, {}, {}, {}}}, sim::ReportPolicy::kStop);
    SchemeBench bench(s);
    ASSERT_TRUE(bench.Run()) << bench.FailedStep() << " " << (bench.LastAbort() ? bench.LastAbort()->Text() : "");
    EXPECT_EQ(LinesEqual(bench.Host().EventLog(), c.line), 1u);
    ASSERT_EQ(bench.Host().FailReports().size(), 1u);
    // The mask counts DUTs from bit 0, while the log line names the same DUT by its socket, 4.
    EXPECT_EQ(bench.Host().FailReports()[0].mask, 0x01);
    EXPECT_EQ(bench.Host().FailReports()[0].op, AlgorithmTypes::READ);
    // gtest evaluates the streamed text only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(bench.Faults(false).empty()) << bench.Faults(false).front();
    for (uint32_t b : c.unwritten) {
      // No block written on DUT0 may hold data of b, wherever it lies; DUT1 has no bad blocks and
      // must hold b at its own number.
      for (uint32_t block : bench.Flash(0).WrittenBlocks()) EXPECT_NE(bench.Flash(0).Owner(block), b) << block;
      EXPECT_EQ(bench.Flash(1).Owner(b), b);
    }
    // Whatever else DUT0 can take must still lie where PmPlace puts it, so a shortage in one area
    // may not disturb the others.
    ExpectLayout(bench, PmPlace, PmOwnPage);
  }
}

TEST(PocketMoryShortTest, BadSystemBlockOfALaterBank) {
  // Both benches get the same setup, so that the difference in outcome comes from the report
  // policy alone. Block 32 is the first block of bank 1, its system block.
  const auto setup = [](sim::ReportPolicy policy) {
    BenchSetup s = PmSetup(Pm2K(64), PmSmall(0x03000000), {{{}, {32}, {}, {}}}, policy);
    s.image_blocks = 1;
    return s;
  };
  {
    SchemeBench stop(setup(sim::ReportPolicy::kStop));
    ASSERT_TRUE(stop.Initialize());
    EXPECT_FALSE(stop.PowerUp());
    EXPECT_TRUE(stop.PowerUpRefused());
    // Socket numbers run down from 4, so DUT1 is socket 3.
    EXPECT_EQ(LinesEqual(stop.Host().EventLog(), "System block is bad, 32 bad block in socket 3 \n"), 1u);
    // Block 0 is good on all DUTs, yet after a refused power-up it may not translate either.
    const auto abort = TranslateAbort(stop, 0);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_ADDRESS);
  }
  SchemeBench go(setup(sim::ReportPolicy::kGoOn));
  ASSERT_TRUE(go.Initialize() && go.PowerUp());
  EXPECT_FALSE(go.PowerUpRefused());
  const PageAnswer a = PageGet(go, 32, 126);
  // When the host goes on, only the DUT with the bad system block gets no data for it; the others
  // still receive their status page.
  EXPECT_EQ(a.For(1), nullptr);
  EXPECT_NE(a.For(0), nullptr);
}

}  // namespace
}  // namespace bbm_test
