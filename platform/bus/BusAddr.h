// A hardware address on the controller board's 32-bit bus. Never a host pointer.
#pragma once

#include <cstdint>

using BusAddr = uint32_t;
