// The setting "ECC store from" of the schemes that put one 3-byte code per 512-byte sector
// into the spare area: the first code's spare byte, taken only where all the codes fit.
#pragma once

#include <cstdint>

#include "ProgAPI.h"

// The setting when present and below spare_bytes - 3 x (main_bytes / 512); otherwise the
// warning "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n" (the
// value, the largest accepted) is posted and the default kept. Missing: the default.
uint16_t EccStoreFromRead(FlashProgAPI* api, uint16_t default_position, uint32_t spare_bytes, uint32_t main_bytes);
