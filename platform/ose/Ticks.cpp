/*
 * Serves the kernel's microsecond reads from the simulation's clock, not wall time.
 */
#include "ose/Ticks.h"

#include "clock/Clock.h"

uint32_t get_systime_us() { return sim::clock::MicrosCounter(); }
