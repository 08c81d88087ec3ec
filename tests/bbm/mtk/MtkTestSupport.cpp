/*
 * Fills a synthetic flash image, writes block tables into it and checks where a scheme places
 * logical blocks. Both Setup methods put their table into the caller's MtkImage through Put32
 * first and only then hand its bytes to the BenchSetup. CodeLayoutRows attaches ExpectCodeLayout
 * as a row's check, which compares the scheme's own translation with NthGood's count over the
 * DUT's bad list.
 */
#include "MtkTestSupport.h"

#include <gtest/gtest.h>

#include "schemes/mtk/MTKSpareECC.h"

namespace bbm_test {

Geometry MtkGeometry(uint32_t dev_blocks, uint32_t pages, uint8_t bus_width) {
  Geometry g;
  g.dev_blocks = g.img_blocks = dev_blocks;
  g.pages_per_block = pages;
  g.max_bad_blocks = 6;
  g.bus_width = bus_width;
  g.main_words = bus_width == 8 ? 512 : 256;
  g.spare_words = bus_width == 8 ? 16 : 8;
  return g;
}

MtkImage::MtkImage(const Geometry& g, uint32_t blocks) : g_(g), bytes_(size_t{blocks} * g.BlockBytes()) {
  for (size_t i = 0; i < bytes_.size(); ++i) {
    const size_t page = i / PageBytes();
    // The value wraps at 256: byte 2 of page 1 is 29 + 14 + 1 = 44, and pages 256 apart are
    // identical.
    bytes_[i] = static_cast<uint8_t>(page * 29 + (i % PageBytes()) * 7 + 1);
  }
}

void MtkImage::Put32(uint32_t offset, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t at = offset + i;
    // Flipping bit 0 swaps the bytes of each 16-bit word, so 0x11223344 at offset 0 is stored as
    // 33 44 11 22.
    if (g_.bus_width == 16) at ^= 1u;
    bytes_.at(at) = static_cast<uint8_t>(v >> 8 * i);
  }
}

std::vector<uint8_t> MtkImage::PageCopy(uint32_t block, uint32_t page) const {
  // The block and page must lie inside the image; unlike Put32's at(), this iterator arithmetic
  // checks no range.
  const auto first = bytes_.begin() + Offset(block, page);
  return {first, first + PageBytes()};
}

uint32_t NthGood(const std::set<uint32_t>& bad, uint32_t from, uint32_t n) {
  // n drops only on good blocks, because && skips the decrement for bad ones. With bad {1}, from 0
  // and n 1, block 0 uses up the count, 1 is passed over and 2 is returned. No device size bounds
  // the search.
  for (uint32_t b = from;; ++b)
    if (!bad.count(b) && n-- == 0) return b;
}

uint32_t Le32(const std::vector<uint8_t>& page, uint32_t at) {
  // The top byte is cast before its shift so that it cannot reach the sign bit of int.
  return page.at(at) | page.at(at + 1) << 8 | page.at(at + 2) << 16 | static_cast<uint32_t>(page.at(at + 3)) << 24;
}
uint32_t Le16(const std::vector<uint8_t>& page, uint32_t at) { return page.at(at) | page.at(at + 1) << 8; }

std::vector<uint8_t> ChipPage(const SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page) {
  const std::vector<uint8_t>* p = bench.Flash(dut).Page(block, page);
  return p ? *p : std::vector<uint8_t>{};
}

std::vector<uint32_t> Translated(SchemeBench& bench, uint32_t logical) {
  uint32_t phys[4] = {};
  bench.Host().RunOperation(sim::kHostOpNone, [&] { bench.Scheme()->BlockNumTranslate(logical, phys); });
  return {phys, phys + 4};
}

void ExpectCodeLayout(SchemeBench& bench, uint32_t blocks) {
  for (uint32_t d = 0; d < 4; ++d) {
    // Bit d stands for DUT d, so a mask of 0x0B leaves out DUT 2.
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const std::set<uint32_t> bad(bench.Setup().bad[d].begin(), bench.Setup().bad[d].end());
    for (uint32_t l = 0; l < blocks; ++l) EXPECT_EQ(Translated(bench, l)[d], NthGood(bad, 0, l)) << d << " " << l;
  }
}

std::vector<SchemeRow> CodeLayoutRows(const BenchSetup& setup, const std::string& suffix) {
  std::vector<SchemeRow> rows;
  for (const BadPattern& pattern : StandardBadPatterns(setup.geometry)) {
    SchemeRow row = PatternRow(setup.geometry, pattern);
    row.name += suffix;
    row.setup.settings = setup.settings;
    row.setup.image = setup.image;
    // Overflowing patterns get the waiver and no layout check; the others are checked.
    row.waive_bad_block_writes = pattern.overflows;
    if (!pattern.overflows) row.check = [](SchemeBench& bench) { ExpectCodeLayout(bench, 12); };
    rows.push_back(row);
  }
  return rows;
}

std::vector<uint8_t> WithSpare(const Geometry& g, uint8_t family, std::vector<uint8_t> page, bool alternate, uint32_t value) {
  const MTKSpareECC spare{static_cast<MTK_SPARE_FAMILY_E>(family), g.main_words, g.spare_words, g.bus_width / 8u};
  // The spare bytes are written right behind the main bytes, so page must hold both areas.
  spare.SetSpareAreaValues(page.data(), page.data() + spare.MainBytes(), alternate, static_cast<int32_t>(value));
  return page;
}

void RunClean(SchemeBench& bench) {
  // A failed ASSERT leaves only this function; the caller carries on.
  ASSERT_TRUE(bench.Run()) << bench.FailedStep() << " " << (bench.LastAbort() ? bench.LastAbort()->Text() : "");
  const std::vector<std::string> faults = bench.Faults(false);
  // The streamed operand is evaluated only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

BenchSetup JvrCase::Setup(MtkImage& image) const {
  BenchSetup s;
  s.scheme_id = scheme_id;
  s.geometry = g;
  s.settings = {{"Feature set", feature},
                {"Max Partitions", static_cast<uint32_t>(parts.size())},
                {"Map Table Offset", image.Offset(kTableBlock, 1)},
                {"FielSystem Start Block", 16},
                {"FielSystem Start Physical Block", 32},
                {"FileSystem Physical number of Blocks", 256}};
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string p = "MTK Partition " + std::to_string(i);
    s.settings[p + " Start"] = parts[i].start;
    s.settings[p + " Size"] = parts[i].size;
    s.settings[p + " Attribute"] = parts[i].attribute;
    s.settings[p + " Max Blks"] = parts[i].max;
  }
  // Applied last, so an entry in extra replaces a setting of the same name made above.
  for (const auto& [k, v] : extra) s.settings[k] = v;
  image.Put32(image.Offset(kTableBlock, 1), fs_blocks);
  // The count takes bytes 0 to 3 and entry j starts at 4 + 4 * j. Offset does not step over the
  // spare area, so a 512-byte main area holds at most 127 entries.
  for (uint32_t j = 0; j < fs_blocks; ++j) image.Put32(image.Offset(kTableBlock, 1, 4 + 4 * j), j);
  s.image = image.Bytes();
  return s;
}

BenchSetup MtkACase::Setup(MtkImage& image) const {
  BenchSetup s;
  s.scheme_id = scheme_id;
  s.geometry = g;
  const bool fdm45 = scheme_id == 157;
  for (uint32_t i = 0; i < 16; ++i) {
    // All 16 slots are set; those past parts.size() get start 0xFFFFFFFF and zeros. Setting names
    // count from 1 here, but from 0 in JvrCase.
    const APart p = i < parts.size() ? parts[i] : APart{0xFFFFFFFFu, 0, 0, 0, 0};
    std::string n = "MTK Partition ";
    n += std::to_string(i + 1);
    s.settings[n + " Start"] = p.start;
    s.settings[n + " Size"] = p.size;
    s.settings[n + " CodeFlag"] = p.code_flag;
    s.settings[n + (fdm45 ? " MRFlag" : " MFlag")] = p.flag;
    if (fdm45) s.settings[n + " Max blocks"] = p.max;
  }
  if (fdm45) {
    s.settings["Version"] = version;
    s.settings["Feature set"] = feature;
  }
  // Ten contiguous positions in the block after the pattern block (32 + 10 + 1).
  for (uint32_t j = 0; j < 10; ++j) image.Put32(image.Offset(43, 0, 4 * j), j);
  s.image = image.Bytes();
  return s;
}

}  // namespace bbm_test
