// Image operations fed from the mass-storage stream: four chips of maker 0x2C on 0xF117
// streaming revision 2, scheme 1, a host that answers "go on", the host's image the
// job's stream and windows of source kind 4 over it.
//
// Every case ends as a state-machine case does, and with the mass-storage interface as
// a stream pass leaves it (wrap mode off, 16 pages per load) and an empty protocol log.
#pragma once

#include <cstdint>
#include <vector>

#include "SmPathFixture.h"
#include "fpga/MassStorage.h"

namespace engine_test {

class StreamOpTest : public SmPathTest {
 public:
  void TearDown() override;
  // The interface as a stream pass leaves it: the mass-storage interface, the bus back
  // with the processor, no protocol entry.
  void ExpectStreamIdle();

  // Before Build: the streaming FPGA and `blocks` blocks of image (from `seed`), which
  // the host streams.
  void Streaming(uint32_t blocks = kBlocks, uint32_t seed = 1);
  // Build and Start.
  void Up();

  // A window of source kind 4 over blocks [first, first + count): its memory a copy of
  // the image's bytes, or poisoned; its stream position the image offset (all ones) or
  // `pos`.
  ImagePageInfo StreamWindow(uint32_t first, uint32_t count, bool poison = false,
                             uint64_t pos = kStreamPosFromOffset);

  sim::MassStorage& Ms() { return *programmer_->MassStorageModel(); }
  // The MassStorageCtrl calls of one operation code: the second value after each call.
  std::vector<uint64_t> MassStorageCalls(uint32_t op) const;
  // What DUT d holds of blocks [first, first + count), in the image's layout.
  std::vector<uint8_t> DumpBlocks(uint32_t dut, uint32_t first, uint32_t count);
};

}  // namespace engine_test
