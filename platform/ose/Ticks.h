// The kernel's microsecond clock: a 32-bit count that wraps about every 71.6 minutes.
#pragma once

#include <cstdint>

uint32_t get_systime_us();
