// The kernel's debug channel as the module sees it.
#pragma once

// Formats into a bounded buffer (longer texts are cut) and appends to the trace sink.
void dbgprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
