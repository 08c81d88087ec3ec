#include "DeviceTestSupport.h"

#include <algorithm>
#include <cstring>

namespace bbm_test {

namespace {

Geometry Pages(uint8_t bus_width, uint32_t main_bytes, uint32_t spare_bytes, uint32_t blocks, uint32_t pages,
               uint32_t max_bad) {
  Geometry g;
  g.bus_width = bus_width;
  g.main_words = main_bytes * 8 / bus_width;
  g.spare_words = spare_bytes * 8 / bus_width;
  g.dev_blocks = g.img_blocks = blocks;
  g.pages_per_block = pages;
  g.max_bad_blocks = max_bad;
  return g;
}

}  // namespace

Geometry Page528(uint8_t bus_width, uint32_t blocks, uint32_t pages, uint32_t max_bad) {
  return Pages(bus_width, 512, 16, blocks, pages, max_bad);
}

Geometry Page2112(uint8_t bus_width, uint32_t blocks, uint32_t pages, uint32_t max_bad) {
  return Pages(bus_width, 2048, 64, blocks, pages, max_bad);
}

bool IsBad(const SchemeBench& bench, uint32_t dut, uint32_t block) {
  const std::vector<uint32_t>& bad = bench.Setup().bad[dut];
  return std::find(bad.begin(), bad.end(), block) != bad.end();
}

std::optional<uint32_t> GoodFrom(const SchemeBench& bench, uint32_t dut, uint32_t low, uint32_t logical) {
  uint32_t left = logical - low;
  for (uint32_t b = low; b < bench.Setup().geometry.dev_blocks; ++b) {
    if (IsBad(bench, dut, b)) continue;
    if (left-- == 0) return b;
  }
  return std::nullopt;
}

std::vector<uint16_t> ReadForScan(const SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t words = g.main_words + g.spare_words;
  std::vector<uint8_t> bytes(g.PageBytes(), 0xFF);
  if (const std::vector<uint8_t>* p = bench.Flash(dut).Page(block, page)) bytes = *p;
  std::vector<uint16_t> units(words, 0xFFFF);
  uint8_t* raw = reinterpret_cast<uint8_t*>(units.data());
  for (uint32_t i = 0; i < words; ++i) {
    if (g.bus_width == 16) {
      raw[2 * i] = bytes[2 * i], raw[2 * i + 1] = bytes[2 * i + 1];
    } else {
      raw[2 * i] = 0, raw[2 * i + 1] = bytes[i];
    }
  }
  return units;
}

BenchSetup DeviceSetup(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                       std::map<std::string, uint32_t> settings) {
  BenchSetup setup;
  setup.scheme_id = id;
  setup.geometry = g;
  setup.bad = std::move(bad);
  setup.settings = std::move(settings);
  return setup;
}

SchemeRow DeviceRow(std::string name, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad, uint8_t active,
                    std::function<void(SchemeBench&)> check) {
  SchemeRow row;
  row.name = std::move(name);
  row.setup.geometry = g;
  row.setup.bad = std::move(bad);
  row.setup.active_duts = active;
  row.check = std::move(check);
  return row;
}

sim::HostConfig WithSettings(std::map<std::string, uint32_t> values) {
  sim::HostConfig config;
  config.values = std::move(values);
  return config;
}

uint32_t Le16(const uint8_t* p, uint32_t offset) { return p[offset] | uint32_t{p[offset + 1]} << 8; }
uint32_t Be16(const uint8_t* p, uint32_t offset) { return uint32_t{p[offset]} << 8 | p[offset + 1]; }
uint32_t Be32(const uint8_t* p, uint32_t offset) {
  return uint32_t{p[offset]} << 24 | uint32_t{p[offset + 1]} << 16 | uint32_t{p[offset + 2]} << 8 | p[offset + 3];
}

std::vector<uint8_t> PairSwapped(const uint8_t* page, uint32_t bytes) {
  std::vector<uint8_t> out(page, page + bytes);
  for (uint32_t i = 0; i + 1 < bytes; i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

}  // namespace bbm_test
