#include "host/HostRecords.h"

#include <cstdio>

#include "ErrorCodes.h"

namespace sim {

std::string HostCall::Text() const {
  std::string s = name;
  s += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    s += std::to_string(args[i]);
  }
  s += ')';
  if (answer) s += " -> " + std::to_string(*answer);
  return s;
}

std::string FailReportRecord::Text() const {
  const char* name = nullptr;
  switch (op) {
    case AlgorithmTypes::ID_CHECK: name = "ID_CHECK"; break;
    case AlgorithmTypes::BLANK_CHECK: name = "BLANK_CHECK"; break;
    case AlgorithmTypes::ERASE: name = "ERASE"; break;
    case AlgorithmTypes::PROGRAM: name = "PROGRAM"; break;
    case AlgorithmTypes::VERIFY: name = "VERIFY"; break;
    case AlgorithmTypes::READ: name = "READ"; break;
    case AlgorithmTypes::BB_SCAN: name = "BB_SCAN"; break;
    case AlgorithmTypes::NO_OP: name = "NO_OP"; break;
  }
  const std::string op_text = name ? std::string(name) : std::string("op ") + std::to_string(static_cast<unsigned>(op));
  char text[96];
  std::snprintf(text, sizeof text, "%s mask 0x%02X address 0x%08X data 0x%04X: %s", op_text.c_str(), mask,
                static_cast<unsigned>(address), data, answer ? "go on" : "stop");
  return text;
}

std::string AbortRecord::Text() const {
  const char* name = ErrorCodeName(code);
  std::string s = name ? std::string(name) + " (" + std::to_string(code) + ")" : "error " + std::to_string(code);
  s += " at " + file + ":" + std::to_string(line);
  if (has_message) s += ": " + message;
  return s;
}

}  // namespace sim
