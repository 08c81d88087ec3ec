#include "Devices.h"

#include "DeviceDef.h"

namespace runner {

const std::vector<Device>& Devices() {
  static const std::vector<Device> devices = [] {
    Device d;
    d.name = "1Gbit-x16";
    d.description = "this build's device: 1024 blocks of 64 pages of 1024 + 32 words, x16, 1.8 V";
    d.geometry = sim::nand::Preset(0x2C).geometry;
    d.image_blocks = DeviceDef::alg_params.img_blocks;
    return std::vector<Device>{d};
  }();
  return devices;
}

const Device* FindDevice(const std::string& name) {
  for (const Device& d : Devices())
    if (d.name == name) return &d;
  return nullptr;
}

}  // namespace runner
