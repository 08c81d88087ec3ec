#include "MtkTestSupport.h"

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
    bytes_[i] = static_cast<uint8_t>(page * 29 + (i % PageBytes()) * 7 + 1);
  }
}

void MtkImage::Put32(uint32_t offset, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t at = offset + i;
    if (g_.bus_width == 16) at ^= 1u;
    bytes_.at(at) = static_cast<uint8_t>(v >> 8 * i);
  }
}

std::vector<uint8_t> MtkImage::PageCopy(uint32_t block, uint32_t page) const {
  const auto first = bytes_.begin() + Offset(block, page);
  return {first, first + PageBytes()};
}

uint32_t NthGood(const std::set<uint32_t>& bad, uint32_t from, uint32_t n) {
  for (uint32_t b = from;; ++b)
    if (!bad.count(b) && n-- == 0) return b;
}

uint32_t Le32(const std::vector<uint8_t>& page, uint32_t at) {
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
  for (const auto& [k, v] : extra) s.settings[k] = v;
  image.Put32(image.Offset(kTableBlock, 1), fs_blocks);
  for (uint32_t j = 0; j < fs_blocks; ++j) image.Put32(image.Offset(kTableBlock, 1, 4 + 4 * j), j);
  s.image = image.Bytes();
  return s;
}

}  // namespace bbm_test
