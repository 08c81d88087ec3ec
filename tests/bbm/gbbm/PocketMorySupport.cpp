/*
 * Builds small PocketMory benches and works out, without calling the scheme, where a block has to
 * lie and what a sector's code has to be. PmSmall's layout goes through PmSettings into PmSetup,
 * whose result keeps the settings and the bad blocks. PmPlace reads both back from the bench but
 * has PmSmall's block numbers built in, so a change to that layout needs the same change there.
 */
#include "PocketMorySupport.h"

#include <set>

namespace bbm_test {

Geometry Pm2K(uint32_t blocks) {
  Geometry g;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = 128;
  g.max_bad_blocks = 6;
  g.main_words = 2048, g.spare_words = 64, g.bus_width = 8;
  return g;
}

PmLayout PmSmall(uint32_t option1) {
  PmLayout l;
  l.start = {1, 4, 6, 10, 16, 20, 26};
  l.end = {3, 5, 9, 13, 19, 25, 31};
  l.length = {3, 1, 2, 4, 1, 0, 4};
  l.option1 = option1;
  return l;
}

std::map<std::string, uint32_t> PmSettings(const PmLayout& layout) {
  std::map<std::string, uint32_t> s;
  for (uint32_t n = 0; n < 7; ++n) {
    std::string area = "PocketMory ";
    area += static_cast<char>('1' + n);
    s[area + " Start"] = layout.start[n];
    s[area + " End"] = layout.end[n];
    s[area + " Length"] = layout.length[n];
    s[area + " Option"] = n == 0 ? layout.option1 : 0x5A5A5A5A;  // read, never used
  }
  return s;
}

BenchSetup PmSetup(const Geometry& g, const PmLayout& layout, std::array<std::vector<uint32_t>, 4> bad,
                   sim::ReportPolicy policy) {
  BenchSetup s;
  s.scheme_id = 111;
  s.geometry = g;
  s.settings = PmSettings(layout);
  s.bad = std::move(bad);
  s.report_policy = policy;
  return s;
}

BBMgr_SAMSUNG_Pocketmory& Pm(SchemeBench& bench) { return *static_cast<BBMgr_SAMSUNG_Pocketmory*>(bench.Scheme()); }

std::optional<uint32_t> PmPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  const auto option = bench.Setup().settings.find("PocketMory 1 Option");
  const uint32_t planes = option != bench.Setup().settings.end() && (option->second >> 16 & 0xF) ? 2 : 1;
  const uint32_t pb = logical / 32 * 32, k = logical % 32;
  const auto good = [&](uint32_t x) { return !bad.count(pb + x); };
  const auto at = [&](uint32_t x) -> std::optional<uint32_t> { return pb + x; };
  if (k <= 3) return good(k) ? at(k) : std::nullopt;
  if (k == 4) {
    for (uint32_t x : {4u, 5u})
      if (good(x)) return at(x);
    return std::nullopt;
  }
  // The pair moves as a whole: with 7 bad, 6 and 7 go to 8 and 9. With 7 and 9 bad no pair is
  // whole, so 6 stays at home and 7 has no place.
  if (k == 6 || k == 7) {
    for (uint32_t pair : {6u, 8u})
      if (good(pair) && good(pair + 1)) return at(pair + k - 6);
    return good(k) ? at(k) : std::nullopt;
  }
  if ((k >= 10 && k <= 13) || (k >= 26 && k <= 29)) {
    if (good(k)) return at(k);
    // Every bad block before k in 10..15 or from 26 on uses up one reserved block, so with 11 and
    // 27 bad, 27 has index 1 and goes to 21. A bad reserved block is not skipped.
    uint32_t index = 0;
    for (uint32_t x = 10; x < k; ++x)
      if ((x < 16 || x >= 26) && !good(x)) ++index;
    const uint32_t r = 20 + index;
    return r <= 25 && good(r) ? at(r) : std::nullopt;
  }
  if (k == 16) {
    for (uint32_t x = 16; x < 20; x += planes)
      if (good(x)) return at(x);
    return std::nullopt;
  }
  return std::nullopt;
}

bool PmOwnPage(uint32_t logical, uint32_t page) {
  return (logical % 32 == 0 && page == 126) || (logical % 32 == 16 && page == 0);
}

std::vector<uint8_t> PmCode(const uint8_t* data, uint32_t n) {
  const uint64_t mask = (uint64_t{1} << 53) - 1;
  const uint64_t g = 0x3CF650C4FC8BFDull & mask;  // without x^53
  uint64_t r = 0;
  for (uint32_t i = 0; i < 8 * n; ++i) {
    const uint64_t bit = data[i / 8] >> (7 - i % 8) & 1u;
    const uint64_t feedback = bit ^ (r >> 52 & 1u);
    r = (r << 1) & mask;
    if (feedback) r ^= g;
  }
  std::vector<uint8_t> out(7);
  // The 53 bits go to the top of 56, which leaves the low three bits of the last byte zero.
  const uint64_t packed = r << 3;
  for (uint32_t j = 0; j < 7; ++j) out[j] = static_cast<uint8_t>(packed >> (48 - 8 * j));
  return out;
}

}  // namespace bbm_test
