/*
 * Builds the geometry, settings, texts and bench rows that the GBBM 2.2 tests run on. The rows
 * come from GbbmPatternRows with six control blocks, which leaves 16 - 6 = 10 blocks of the
 * default reserved area to replace bad ones; the texts are set on the finished list, so the rows
 * of all geometries get them.
 */
#include "Gbbm22TestSupport.h"

namespace bbm_test {

Geometry Gbbm2K8() {
  Geometry g = GbbmSmall();
  g.main_words = 2048, g.spare_words = 64;
  return g;
}

std::map<std::string, uint32_t> Gbbm22Settings(uint32_t partitions) {
  std::map<std::string, uint32_t> s{{"NumOfPartEntry", partitions}, {"EPIAID", 0x1234}, {"EPIASize", 0x40}};
  for (uint32_t i = 1; i <= partitions; ++i) {
    const std::string p = "Partition " + std::to_string(i) + " ";
    s[p + "ID"] = 0x10 + i, s[p + "Attribute"] = 0x20 + i, s[p + "Start"] = 100 * i, s[p + "Length"] = 10 * i;
  }
  return s;
}

std::map<std::string, std::string> Gbbm22Texts() { return {{"EPIAInf1", "first text"}, {"EPIAInf2", "second"}}; }

std::vector<SchemeRow> Gbbm22Rows() {
  const GbbmArea area;
  std::vector<SchemeRow> rows = GbbmPatternRows(GbbmSmall(), area, 6, Gbbm22Settings(2));
  const std::pair<const char*, Geometry> more[] = {{"x16_512_", Gbbm512x16()}, {"x16_2K_", Gbbm2K16()}, {"x8_2K_", Gbbm2K8()}};
  for (const auto& [prefix, g] : more)
    for (SchemeRow row : GbbmPatternRows(g, area, 6, Gbbm22Settings(2))) {
      // Names are compared before the prefix goes on; the prefix then keeps these rows apart from
      // the unprefixed 8-bit ones.
      if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
      row.name = prefix + row.name;
      rows.push_back(row);
    }
  for (SchemeRow& row : rows) row.setup.strings = Gbbm22Texts();
  return rows;
}

}  // namespace bbm_test
