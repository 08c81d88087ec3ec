/*
 * Formats debug text and collects it in one process-wide string, which a single mutex guards for
 * writers and readers alike.
 */
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "ose/TraceSink.h"
#include "ose/dbgprintf.h"

namespace sim::trace {
namespace {
std::mutex g_mutex;
std::string& Buffer() {
  // Built on first use, so a static initialiser in another file can already trace.
  static std::string text;
  return text;
}
}  // namespace

void Append(const char* text, std::size_t length) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Buffer().append(text, length);
}

std::string Text() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Buffer();
}

std::vector<std::string> Lines() {
  // Works on a copy, so the lock is not held while splitting; "a\n\nb\n" gives "a", "" and "b",
  // with no empty last line.
  const std::string text = Text();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void Clear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Buffer().clear();
}

}  // namespace sim::trace

void dbgprintf(const char* format, ...) {
  char text[sim::trace::kMaxLine + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n <= 0) return;
  // vsnprintf returns the uncut length: for 1500 characters n is 1500, but text holds 1024 and the
  // terminator, so 1024 are appended.
  const std::size_t length = static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1;
  sim::trace::Append(text, length);
}
