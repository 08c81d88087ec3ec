/*
 * Supplies the GBBM tests with geometries, settings, bench setups, pattern rows, a reference ECC
 * and helpers for comparing page bytes. GbbmSettings turns an area into the named settings that
 * setups, rows and refusal cases start from; maps applied later override them. GbbmPatternRows
 * attaches GbbmLayoutCheck unless it is given another check, and that check holds the scheme's
 * block translation and the pages on the chips against the bad-block lists and the image. The ECC
 * is worked out bit by bit from the page data, so expected spare bytes do not come from the scheme
 * under test.
 */
#include "GbbmTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ErrorCodes.h"

namespace bbm_test {

Geometry GbbmSmall() {
  Geometry g;
  g.dev_blocks = 64, g.img_blocks = 64, g.pages_per_block = 8, g.max_bad_blocks = 13;
  g.main_words = 512, g.spare_words = 16, g.bus_width = 8;
  return g;
}

Geometry Gbbm2K16() {
  Geometry g = GbbmSmall();
  // Sizes count words, so on the 16-bit bus this is 2048 + 64 = 2112 bytes a page.
  g.main_words = 1024, g.spare_words = 32, g.bus_width = 16;
  return g;
}

Geometry Gbbm512x16() {
  Geometry g = GbbmSmall();
  // The word counts stay as they are, so a page doubles to (512 + 16) x 2 = 1056 bytes.
  g.bus_width = 16;
  return g;
}

std::map<std::string, uint32_t> GbbmSettings(const GbbmArea& area) {
  return {{"UBA area: Start block", area.uba},
          {"RBA area: Start block", area.rba_start},
          {"RBA area: Number of blocks", area.rba_blocks},
          {"Unlocked area: Start block", area.unlocked},
          {"OS: Start block", 0},
          {"OS: Number of blocks", 0}};
}

BenchSetup GbbmSetup(uint32_t id, const Geometry& g, const GbbmArea& area, std::array<std::vector<uint32_t>, 4> bad,
                     const std::map<std::string, uint32_t>& more) {
  BenchSetup s;
  s.scheme_id = id;
  s.geometry = g;
  s.settings = GbbmSettings(area);
  // Written after the area's settings, so an entry of the same name wins.
  for (const auto& [name, value] : more) s.settings[name] = value;
  s.bad = std::move(bad);
  return s;
}

// The cast is unchecked: the bench must already have a scheme, and its class must derive from
// BBMgr_GbbmFamily.
BBMgr_GbbmFamily& Gbbm(SchemeBench& bench) { return *static_cast<BBMgr_GbbmFamily*>(bench.Scheme()); }

uint32_t GbbmHome(const GbbmArea& area, uint32_t logical) { return area.uba + logical; }

std::function<void(SchemeBench&)> GbbmLayoutCheck(const GbbmArea& area, uint32_t control_blocks, uint32_t from,
                                                  std::optional<uint32_t> control_base) {
  // The captures are copies, because the check runs after this function has returned and its
  // arguments may be gone by then.
  return [area, control_blocks, from, control_base](SchemeBench& bench) {
    ASSERT_NE(bench.Scheme(), nullptr);
    const Geometry& g = bench.Setup().geometry;
    BBMgr_GbbmFamily& s = Gbbm(bench);
    const uint32_t image_blocks = s.m_ImageAreaBlks;
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
      // Shared by the control blocks and replacements of one DUT, so a replacement that lands on a
      // control block is caught as well as one used twice.
      std::set<uint32_t> taken;
      for (uint32_t k = 0; k < control_blocks; ++k) {
        uint32_t phys[4];
        // Control blocks have logical numbers too; without a control_base they follow directly
        // after the image area.
        s.BlockNumTranslate(control_base.value_or(image_blocks) + k, phys);
        EXPECT_FALSE(bad.count(phys[d])) << "DUT" << d << " control block " << k << " on bad block " << phys[d];
        EXPECT_GE(phys[d], area.rba_start) << "DUT" << d << " control block " << k;
        EXPECT_TRUE(taken.insert(phys[d]).second) << "DUT" << d << " control block " << k << " taken twice";
      }
      for (uint32_t b = from; b < image_blocks; ++b) {
        uint32_t phys[4];
        s.BlockNumTranslate(b, phys);
        const uint32_t home = GbbmHome(area, b);
        // A good home block must be used as it is, and only a bad one may be replaced. With UBA 2,
        // logical 3 has home 5, so it may move only if 5 is in this DUT's bad list.
        if (!bad.count(home)) {
          EXPECT_EQ(phys[d], home) << "DUT" << d << " logical " << b;
        } else {
          EXPECT_FALSE(bad.count(phys[d])) << "DUT" << d << " logical " << b << " replaced by bad " << phys[d];
          EXPECT_GE(phys[d], area.rba_start) << "DUT" << d << " logical " << b << " replaced outside the RBA";
          EXPECT_TRUE(taken.insert(phys[d]).second) << "DUT" << d << " replacement " << phys[d] << " taken twice";
        }
        for (uint32_t p = 0; p < g.pages_per_block; ++p) {
          const std::vector<uint8_t>* page = bench.Flash(d).Page(phys[d], p);
          // Page gives null for a page the chip does not hold. The ASSERT then leaves the whole
          // check before the pointer is used.
          ASSERT_TRUE(page) << "DUT" << d << " logical " << b << " page " << p << " missing in " << phys[d];
          EXPECT_EQ(std::memcmp(page->data(), ImagePage(bench, b, p), g.PageBytes()), 0)
              << "DUT" << d << " logical " << b << " page " << p << " differs in " << phys[d];
        }
      }
    }
  };
}

std::vector<SchemeRow> GbbmPatternRows(const Geometry& g, const GbbmArea& area, uint32_t control_blocks,
                                       const std::map<std::string, uint32_t>& more,
                                       const std::function<void(SchemeBench&)>& check) {
  Geometry budget = g;
  // Control blocks use up RBA blocks as well, so only the rest can replace bad ones: 3 of 16 leave
  // 13. control_blocks must not exceed rba_blocks, or the unsigned difference wraps to a huge
  // budget.
  budget.max_bad_blocks = area.rba_blocks - control_blocks;
  std::vector<SchemeRow> rows = SkipPatternRows(budget, check ? check : GbbmLayoutCheck(area, control_blocks));
  for (SchemeRow& row : rows) {
    // This drops whatever settings SkipPatternRows gave the row; the entries of more then go on
    // top of the area's.
    row.setup.settings = GbbmSettings(area);
    for (const auto& [name, value] : more) row.setup.settings[name] = value;
  }
  return rows;
}

RefParities RefParitiesOf(const uint8_t* data) {
  RefParities r;
  for (uint32_t i = 0; i < 512; ++i) {
    for (uint32_t bit = 0; bit < 8; ++bit) {
      const uint32_t v = data[i] >> bit & 1u;
      // A set bit flips one parity of each pair, chosen by one bit of its position. For bit 3 of
      // byte 5 (binary 101) these are lp[1], lp[2], lp[5] and then the even ones from lp[6] to
      // lp[16]; bit number 3 (binary 011) flips cp[1], cp[3] and cp[4].
      for (uint32_t j = 0; j < 9; ++j) r.lp[2 * j + (i >> j & 1u)] ^= v;
      r.cp[0 + (bit & 1u)] ^= v;
      r.cp[2 + (bit >> 1 & 1u)] ^= v;
      r.cp[4 + (bit >> 2 & 1u)] ^= v;
      r.total ^= v;
    }
  }
  return r;
}

// Packs the line parities into bytes 0 and 1 and the low two bits of byte 2, with the column
// parities above them. A sector whose only set bit is bit 3 of byte 5 gives 66 55 69. An erased
// sector has an even count in each parity and gives 00 00 00, or FF FF FF when complemented.
std::array<uint8_t, 3> RefSmartMedia(const uint8_t* data, bool complemented) {
  const RefParities r = RefParitiesOf(data);
  const uint32_t* lp = r.lp;
  const uint32_t* cp = r.cp;
  std::array<uint8_t, 3> out{};
  for (uint32_t k = 0; k < 8; ++k) out[0] |= static_cast<uint8_t>(lp[k] << k);
  for (uint32_t k = 0; k < 8; ++k) out[1] |= static_cast<uint8_t>(lp[8 + k] << k);
  out[2] = static_cast<uint8_t>(lp[16] | lp[17] << 1);
  for (uint32_t k = 0; k < 6; ++k) out[2] |= static_cast<uint8_t>(cp[k] << (2 + k));
  if (complemented)
    for (uint8_t& b : out) b = static_cast<uint8_t>(~b);
  return out;
}

std::vector<uint8_t> Ff(uint32_t n) { return std::vector<uint8_t>(n, 0xFF); }
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The terminating zero is left out, so an eight-letter text gives exactly eight bytes.
std::vector<uint8_t> Text(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }
std::vector<uint8_t> Le32s(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (uint32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return out;
}
std::vector<uint8_t> OnChip(SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page) {
  const std::vector<uint8_t>* p = bench.Flash(dut).Page(block, page);
  // A page the chip does not hold gives an empty vector, which differs from Ff(528), so it cannot
  // pass for an erased page.
  return p ? *p : std::vector<uint8_t>{};
}

void ExpectGbbmRefusals(uint32_t id, const Geometry& g, const std::vector<GbbmRefusal>& refusals,
                        const std::map<std::string, uint32_t>& more) {
  for (const GbbmRefusal& r : refusals) {
    std::map<std::string, uint32_t> settings = GbbmSettings(r.area);
    for (const auto& [name, value] : more) settings[name] = value;
    // Applied last, so a case can also change or remove a setting that came from more.
    for (const auto& [name, value] : r.drop_or_set) {
      if (value == kDrop) settings.erase(name);
      else settings[name] = value;
    }
    Geometry geo = g;
    // Zero keeps the image size of the given geometry.
    if (r.img_blocks) geo.img_blocks = r.img_blocks;
    const InitAttempt attempt = InitializeOnce(id, geo, settings);
    EXPECT_EQ(attempt.step, "Initialize") << r.what;
    ASSERT_TRUE(attempt.abort) << r.what;
    EXPECT_EQ(attempt.abort->code, r.code) << r.what;
    EXPECT_EQ(attempt.abort->message, r.message ? r.message : "") << r.what;
    // A refused Initialize must also leave nothing alive once the scheme is deleted.
    EXPECT_TRUE(attempt.live_after_delete.empty()) << r.what;
  }
}

// The numbers assume the 64 blocks of GbbmSmall: an RBA of 16 blocks from 49 ends at 65, past the
// device, and one from 47 ends at 63, short of it. Some cases break several rules and so fix which
// is reported first: with UBA 64 and the unlocked part at 50, the UBA message must win. An image
// of 17 blocks is one short of UBA 2 plus 16 RBA blocks.
std::vector<GbbmRefusal> GbbmAreaRefusals() {
  return {
      {"missing UBA start", {}, {{"UBA area: Start block", kDrop}}, ERR_RUNTIME,
       "Missing parameter: UBA area: Start block"},
      {"missing RBA start", {}, {{"RBA area: Start block", kDrop}}, ERR_RUNTIME,
       "Missing parameter: RBA area: Start block"},
      {"missing RBA size", {}, {{"RBA area: Number of blocks", kDrop}}, ERR_RUNTIME,
       "Missing parameter: RBA area: Number of blocks"},
      {"missing unlocked start", {}, {{"Unlocked area: Start block", kDrop}}, ERR_RUNTIME,
       "Missing parameter: Unlocked area: Start block"},
      {"image beyond the device", {}, {}, ERR_RUNTIME, "Image blks exceed device blks", 65},
      {"UBA beyond the device", {64, 48, 16, 50}, {}, ERR_RUNTIME, "UBA area exceeds device size."},
      {"RBA beyond the device", {2, 49, 16, 20}, {}, ERR_RUNTIME, "RBA area exceeds device size."},
      {"RBA short of the end", {2, 47, 16, 20}, {}, ERR_RUNTIME, "RBA area is not at the end of the device"},
      {"UBA in the RBA", {48, 48, 16, 50}, {}, ERR_RUNTIME, "UBA start block is in RBA area."},
      {"unlocked below UBA", {4, 48, 16, 3}, {}, ERR_RUNTIME, "Start of second partition is below UBA start"},
      {"unlocked in the RBA", {2, 48, 16, 48}, {}, ERR_RUNTIME, "Start of second partition overlaps with RBA area"},
      {"RBA smaller than its control blocks", {2, 62, 2, 20}, {}, ERR_RUNTIME,
       "RBA area: Number of blocks is smaller than the control blocks"},
      {"image shorter than UBA and RBA", {}, {}, ERR_RUNTIME, "Image blks do not cover UBA start and RBA area", 17},
  };
}

}  // namespace bbm_test
