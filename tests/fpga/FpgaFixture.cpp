/*
 * Makes the chips, programmers and page data that the tests share. Image and Words are a pair: one
 * writes a page as bytes, the other turns those bytes into the words a chip reports, so both must
 * keep big-endian order on x16. last_block is inclusive and has to follow the block count.
 */
#include "FpgaFixture.h"

namespace fpga_test {

sim::nand::ChipConfig SmallChip(uint32_t bus_width, uint8_t maker) {
  sim::nand::ChipConfig c;
  c.geometry.blocks = 16;
  c.geometry.pages_per_block = 8;
  c.geometry.main_words = 64;
  c.geometry.spare_words = 8;
  c.geometry.bus_width = bus_width;
  c.dies[0].last_block = 15;
  c.id_bytes = {maker, 0xB1};
  return c;
}

sim::ProgrammerConfig FourChips(uint32_t bus_width) {
  sim::ProgrammerConfig c;
  c.adapter.bus_width = bus_width;
  for (auto& socket : c.sockets) socket = SmallChip(bus_width);
  return c;
}

std::string FirstViolation(const sim::nand::Chip& chip) {
  for (const sim::nand::Event& e : chip.events())
    if (sim::nand::IsViolation(e.code)) return std::string(sim::nand::EventName(e.code)) + " " + e.text;
  return "";
}

std::vector<uint8_t> Image(uint32_t bus_width, uint32_t elements, uint32_t seed) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < elements; ++i) {
    // Element 17 with seed 0 is 0x1000 * 1 + 51 = 0x1033, stored as 0x10, 0x33 on x16 and as 0x33
    // on x8.
    const uint16_t w = static_cast<uint16_t>(0x1000 * (i % 16) + 3 * i + seed);
    if (bus_width == 8) {
      out.push_back(static_cast<uint8_t>(w));
    } else {
      out.push_back(static_cast<uint8_t>(w >> 8));
      out.push_back(static_cast<uint8_t>(w));
    }
  }
  return out;
}

std::vector<uint16_t> Words(uint32_t bus_width, const std::vector<uint8_t>& image) {
  std::vector<uint16_t> out;
  if (bus_width == 8) {
    for (uint8_t b : image) out.push_back(b);
  } else {
    for (std::size_t i = 0; i + 1 < image.size(); i += 2) out.push_back(LoadBE16(&image[i]));
  }
  return out;
}

}  // namespace fpga_test
