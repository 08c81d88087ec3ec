// The event-log wrappers. The host takes one line per post and at most 85 characters
// of it.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "LM_Phapi.h"
#include "ose/dbgprintf.h"

namespace {

constexpr std::size_t kPiece = 85;
constexpr std::size_t kFormatBuffer = 1000;

void PostLine(FlashProgAPI* api, std::string_view line) {
  char piece[kPiece + 1];
  for (std::size_t at = 0; at < line.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, line.size() - at);
    std::memcpy(piece, line.data() + at, n);
    piece[n] = '\0';
    if (api) {
      api->EvtLogPost(piece);
    } else {
      dbgprintf("%s\n", piece);
    }
  }
}

}  // namespace

void Post2EvtLog(const char* text) {
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  FlashProgAPI* api = LM_Phapi::m_flashapi_p;
  std::string_view rest = text ? text : "";
  while (!rest.empty()) {
    // A line ends at the first line feed; only a text without one ends at a carriage
    // return. The whole run of line ends there is dropped.
    std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) end = rest.find('\r');
    if (end == std::string_view::npos) end = rest.size();
    // A line of carriage returns alone (one that stood before a line feed) is no line
    // either: a text of only line ends posts nothing.
    const std::string_view line = rest.substr(0, end);
    if (line.find_first_not_of('\r') != std::string_view::npos) PostLine(api, line);
    const std::size_t next = rest.find_first_not_of("\r\n", end);
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
  }
}

int fc_printf(const char* format, ...) {
  char text[kFormatBuffer];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return 0;
  const int length = n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1;
  if (LM_Phapi::m_initialized && theLM_Phapi.m_DebugMsgInEvtLog) {
    Post2EvtLog(text);
  } else {
    dbgprintf("%s", text);
  }
  return length;
}
