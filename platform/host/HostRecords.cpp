#include "host/HostRecords.h"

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

std::string AbortRecord::Text() const {
  const char* name = ErrorCodeName(code);
  std::string s = name ? std::string(name) + " (" + std::to_string(code) + ")" : "error " + std::to_string(code);
  s += " at " + file + ":" + std::to_string(line);
  if (has_message) s += ": " + message;
  return s;
}

}  // namespace sim
