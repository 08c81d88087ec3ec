// The devices a job can name. This build carries one device definition; its chip is
// the model every socket gets unless the job says otherwise.
#pragma once

#include <string>
#include <vector>

#include "nand/NandConfig.h"

namespace runner {

struct Device {
  std::string name;
  std::string description;
  sim::nand::Geometry geometry;
  uint32_t image_blocks = 0;  // blocks the image may span
};

// This build's device first.
const std::vector<Device>& Devices();
// null when no device has that name.
const Device* FindDevice(const std::string& name);

// Bytes of one page and of one block in the image and in a dump: main then spare,
// 16-bit words high byte first.
inline uint32_t PageBytes(const sim::nand::Geometry& g) {
  return (g.main_words + g.spare_words) * (g.bus_width / 8);
}
inline uint32_t BlockBytes(const sim::nand::Geometry& g) { return PageBytes(g) * g.pages_per_block; }

}  // namespace runner
