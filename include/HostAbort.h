// The abort a host raises from FlashProgAPI::ExceptionThrow. It unwinds the module back
// to the host's own call; module code catches it only where the system itself does
// (the signal loop, the partition-list readers).
#pragma once

#include <cstdint>
#include <string>

struct HostAbort {
  uint32_t code = 0;
  uint16_t line = 0;
  std::string file;
  std::string message;  // empty when the raise passed no message
  bool has_message = false;
};
