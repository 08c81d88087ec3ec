// A small host for the host's own tests: a 16-sector device, a 64-byte image whose
// byte i is i, a 1 KiB work space.
#pragma once

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "clock/Clock.h"
#include "contract/Contract.h"
#include "host/SimHost.h"

namespace host_test {

inline sim::HostConfig SmallConfig() {
  sim::HostConfig c;
  c.sector_count = {16, 16};
  c.image.resize(64);
  std::iota(c.image.begin(), c.image.end(), uint8_t{0});
  c.work_space_bytes = 1024;
  c.values = {{"Bad block handling type", 3}, {"Debug Messages in Eventlog", 0}};
  c.strings = {{"Partition Name", "boot"}};
  return c;
}

class HostTest : public testing::Test {
 protected:
  void SetUp() override { sim::clock::Reset(); }
  void TearDown() override { sim::clock::Reset(); }
  // The breaks a test provoked on purpose; any left behind fail the test.
  static std::vector<std::string> Breaks() { return sim::TakeContractViolations(); }
};

}  // namespace host_test
