// Raising through the host: the code, this line, this module's name and a message.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ErrorCodes.h"
#include "ProgAPI.h"
#include "SourceFile.h"

// Formats a message into a bounded local buffer, then raises. Never returns.
[[noreturn]] inline void RaiseFormatted(FlashProgAPI* api, uint32_t code, uint16_t line,
                                        const char* file, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

[[noreturn]] inline void RaiseFormatted(FlashProgAPI* api, uint32_t code, uint16_t line,
                                        const char* file, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  api->ExceptionThrow(code, line, file, text);
  // The compiler does not carry [[noreturn]] through a virtual call.
  std::abort();
}

// HOST_RAISE(api, code, message-or-nullptr)
#define HOST_RAISE(api, code, message) (api)->ExceptionThrow((code), __LINE__, THIS_MODULE, (message))
// HOST_RAISEF(api, code, format, ...)
#define HOST_RAISEF(api, code, ...) RaiseFormatted((api), (code), __LINE__, THIS_MODULE, __VA_ARGS__)
