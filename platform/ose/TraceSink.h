// Where the kernel's debug channel goes: an in-memory text that tests read and the
// runner writes out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sim::trace {

// Longest text one dbgprintf call appends; longer texts are cut.
constexpr std::size_t kMaxLine = 1024;

void Append(const char* text, std::size_t length);
// Everything traced since the last Clear, byte for byte.
std::string Text();
// The trace split at line feeds (a last unterminated line included).
std::vector<std::string> Lines();
void Clear();

}  // namespace sim::trace
