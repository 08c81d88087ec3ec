/*
 * Builds the expected values the scheme tests compare against: partition settings,
 * error-correcting codes, pattern rows and the layout of a reserved region. The code functions
 * work on one 512-byte sector and keep no state between calls. The region path has an order:
 * QiffsRegionOf derives the layout from a bad-block list, then QiffsMapPageRef turns its slots
 * into the bytes of one map page and gets the page's code from RefAdiCode3.
 */
#include "XsrTestSupport.h"

#include <algorithm>
#include <set>

namespace bbm_test {

std::map<std::string, uint32_t> XsrPartitions(uint32_t n, uint32_t unit) {
  std::map<std::string, uint32_t> s{{"Partition Table Format start size", unit}};
  for (uint32_t i = 1; i <= n; ++i) {
    const std::string p = "Partition " + std::to_string(i) + " ";
    s[p + "ID"] = 0x10 + i, s[p + "Attribute"] = 0x20 + i, s[p + "Start"] = 100 * (i - 1), s[p + "Length"] = 10 * i;
  }
  return s;
}

std::array<uint8_t, 4> RefXsrCode4(const uint8_t* sector) {
  const std::array<uint8_t, 3> ecc = RefSmartMedia(sector, true);
  return {ecc[0], ecc[1], ecc[2], static_cast<uint8_t>(RefParitiesOf(sector).total ? 0xA0 : 0xF0)};
}

std::array<uint8_t, 3> RefAdiCode3(const uint8_t* sector) {
  const RefParities r = RefParitiesOf(sector);
  // Bits from the high end down, each pair (odd, even).
  const uint32_t bits[3][8] = {
      {r.lp[13], r.lp[12], r.lp[11], r.lp[10], r.lp[9], r.lp[8], r.lp[7], r.lp[6]},
      {r.cp[3], r.cp[2], r.cp[1], r.cp[0], r.lp[17], r.lp[16], r.lp[15], r.lp[14]},
      {r.lp[5], r.lp[4], r.lp[3], r.lp[2], r.lp[1], r.lp[0], r.cp[5], r.cp[4]},
  };
  std::array<uint8_t, 3> out{};
  for (uint32_t b = 0; b < 3; ++b) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 8; ++i) v |= bits[b][i] << (7 - i);
    // The cast keeps the low eight bits of the inverted value, so a sector whose parities are all
    // zero gives FF FF FF.
    out[b] = static_cast<uint8_t>(~v);
  }
  return out;
}

std::array<uint8_t, 3> RefGenM16(const uint8_t* sector) {
  uint32_t lp[8][2] = {};
  uint32_t cp[4][2] = {};
  static const uint32_t kMasks[4] = {0xAAAA, 0xCCCC, 0xF0F0, 0xFF00};
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t w = uint32_t{sector[2 * k]} << 8 | sector[2 * k + 1];
    for (uint32_t bit = 0; bit < 16; ++bit) {
      const uint32_t v = w >> bit & 1u;
      // Each data bit flips one half of every pair, chosen by the word's index here and by the
      // bit's position below. With sector[11] = 0x01 and the rest zero, word 5 has bit 0 set:
      // value becomes 0x555566 and the result is 99 AA AA.
      for (uint32_t j = 0; j < 8; ++j) lp[j][k >> j & 1u] ^= v;
      for (uint32_t j = 0; j < 4; ++j) cp[j][kMasks[j] >> bit & 1u] ^= v;
    }
  }
  uint32_t value = 0;
  for (uint32_t j = 0; j < 8; ++j) value |= lp[j][0] << (2 * j) | lp[j][1] << (2 * j + 1);
  for (uint32_t j = 0; j < 4; ++j) value |= cp[j][0] << (16 + 2 * j) | cp[j][1] << (17 + 2 * j);
  value = ~value;
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}

std::vector<SchemeRow> XsrRows(uint32_t control_blocks) {
  const GbbmArea area;
  std::vector<SchemeRow> rows = GbbmPatternRows(GbbmSmall(), area, control_blocks, XsrPartitions(3));
  const std::pair<const char*, Geometry> more[] = {{"x16_512_", Gbbm512x16()}, {"x16_2K_", Gbbm2K16()}};
  for (const auto& [prefix, g] : more)
    for (SchemeRow row : GbbmPatternRows(g, area, control_blocks, XsrPartitions(3))) {
      // The 16-bit geometries add these two rows alone; the prefix keeps their names apart from
      // the 8-bit rows.
      if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
      row.name = prefix + row.name;
      rows.push_back(row);
    }
  return rows;
}

// With 1024 blocks, a region of 20, two map blocks and bad blocks 5, 100, 1010 and 1023, start is
// 1004 and the map takes 1004 and 1005. Block 100 moves to 1022, so slot 18 holds 100; slots 6 and
// 19 are marked bad. Blocks 5 and 1010 get no replacement, and boot is 0-4, 6, 7, 8.
QiffsRegionRef QiffsRegionOf(uint32_t dev_blocks, uint32_t region_blocks, uint32_t map_blocks,
                             const std::vector<uint32_t>& bad) {
  const std::set<uint32_t> is_bad(bad.begin(), bad.end());
  QiffsRegionRef ref;
  ref.start = dev_blocks - region_blocks;
  ref.slots.assign(region_blocks, 0xFFFFFF);
  for (uint32_t b = ref.start; b < dev_blocks && ref.map_blocks.size() < map_blocks; ++b)
    if (!is_bad.count(b)) ref.map_blocks.push_back(b);
  std::set<uint32_t> taken(ref.map_blocks.begin(), ref.map_blocks.end());
  uint32_t top = dev_blocks - 1;
  for (uint32_t x : is_bad) {
    if (x < 8 || x >= ref.start) continue;
    while (is_bad.count(top) || taken.count(top)) --top;
    ref.replacement[x] = top;
    // top itself stays put; this entry makes the next search step below the block just given out.
    taken.insert(top);
  }
  for (uint32_t i = 0; i < region_blocks; ++i) {
    const uint32_t b = ref.start + i;
    if (is_bad.count(b)) ref.slots[i] = 0xFFFFF9;
    if (std::count(ref.map_blocks.begin(), ref.map_blocks.end(), b)) ref.slots[i] = 0xFFFFFC;
  }
  for (const auto& [x, r] : ref.replacement) ref.slots[r - ref.start] = x;
  for (uint32_t b = 0; ref.boot.size() < 8; ++b)
    if (!is_bad.count(b)) ref.boot.push_back(b);
  return ref;
}

std::vector<uint8_t> QiffsMapPageRef(const QiffsRegionRef& ref, uint32_t copy, uint32_t page, uint32_t pages,
                                     uint32_t page_bytes, uint32_t main_bytes) {
  std::vector<uint8_t> out(page_bytes, 0xFF);
  auto le32 = [&](uint32_t at, uint32_t v) {
    for (uint32_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  le32(0, 0x5DB3C70E);
  le32(4, page + copy * pages);
  le32(8, page);
  for (uint32_t i = 0; i < 120; ++i) {
    // Page 1 starts at slot 120. Past the table the word keeps its FF fill, while an unused slot
    // inside it is written as 0x00FFFFFF.
    const uint32_t slot = 120 * page + i;
    if (slot < ref.slots.size()) le32(12 + 4 * i, ref.slots[slot]);
  }
  std::fill(out.begin() + 492, out.begin() + 508, 0);
  uint32_t sum = 0;
  for (uint32_t i = 0; i < 508; i += 4)
    sum += uint32_t{out[i]} | uint32_t{out[i + 1]} << 8 | uint32_t{out[i + 2]} << 16 | uint32_t{out[i + 3]} << 24;
  le32(508, sum);
  // The code covers the checksum too, so it must come after the last write to the first 512 bytes.
  const std::array<uint8_t, 3> code = RefAdiCode3(out.data());
  std::copy(code.begin(), code.end(), out.begin() + main_bytes + 8);
  out[main_bytes + 14] = 0x00;
  return out;
}

}  // namespace bbm_test
