// The devices a job can name: this build's device first, then test devices that take
// the engine through its other device forms (dies, an 8-bit bus, small pages, a legacy
// adapter). Each carries the module's records and the chip every socket gets unless
// the job says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeviceRecords.h"
#include "FlashAlg64.h"
#include "fpga/NandInterface.h"
#include "nand/NandConfig.h"

namespace runner {

// A device's records, as the host would hand them to the module.
struct DeviceRecords {
  DEVPARMS parms{};
  DEVPINS pins{};
  DEVSECTORS sects[2]{};  // the first and the last block, as this build's table
  StdNandParamsPins params{};
  TDeviceIdTable set{};   // the one identification set; unused with a die table
  TDeviceIdArray ids{};
  uint32_t die_count = 0;  // 0: no die table
  NandDieInfo dies[2]{};
};

struct Device {
  std::string name;
  std::string description;
  bool test_device = false;
  sim::nand::ChipConfig chip;
  sim::AdapterConfig adapter;
  sim::nand::Geometry geometry;  // the chip's
  uint32_t image_blocks = 0;     // blocks the image may span
  DeviceRecords records;         // unused for this build's device
};

// This build's device first.
const std::vector<Device>& Devices();
// null when no device has that name.
const Device* FindDevice(const std::string& name);

// Makes AlgoCreate build the device's algorithm, for the life of the object: this
// build's device keeps the module's own factory.
class DeviceFactory {
 public:
  explicit DeviceFactory(const Device& device);
  ~DeviceFactory();
  DeviceFactory(const DeviceFactory&) = delete;
  DeviceFactory& operator=(const DeviceFactory&) = delete;

 private:
  bool installed_ = false;
};

// Bytes of one page and of one block in the image and in a dump: main then spare,
// 16-bit words high byte first.
inline uint32_t PageBytes(const sim::nand::Geometry& g) {
  return (g.main_words + g.spare_words) * (g.bus_width / 8);
}
inline uint32_t BlockBytes(const sim::nand::Geometry& g) { return PageBytes(g) * g.pages_per_block; }

}  // namespace runner
