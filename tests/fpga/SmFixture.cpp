/*
 * Builds the fixture's inputs: a four-chip configuration with the FPGA's version and revision
 * replaced, and a fault placed by kind, block and page.
 */
#include "SmFixture.h"

namespace fpga_test {

sim::ProgrammerConfig SmProgrammer(uint32_t bus_width, uint32_t version, uint32_t revision) {
  sim::ProgrammerConfig c = FourChips(bus_width);
  c.fpga.version = version;
  c.fpga.revision = revision;
  return c;
}

sim::nand::Fault ChipFault(sim::nand::FaultKind kind, uint32_t block, uint32_t page) {
  sim::nand::Fault f;
  f.kind = kind;
  f.block = block;
  f.page = page;
  return f;
}

}  // namespace fpga_test
