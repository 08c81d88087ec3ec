#include "schemes/monahans/EccStoreFrom.h"

#include <cstdio>

uint16_t EccStoreFromRead(FlashProgAPI* api, uint16_t default_position, uint32_t spare_bytes, uint32_t main_bytes) {
  uint32_t from = 0;
  if (!api->SFValueGet("ECC store from", &from)) return default_position;
  const int64_t limit = int64_t{spare_bytes} - 3 * (main_bytes / 512);
  if (from < limit) return static_cast<uint16_t>(from);
  char line[96];
  std::snprintf(line, sizeof line, "WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n",
                static_cast<int>(from), static_cast<int>(limit - 1));
  api->EvtLogPost(line);
  return default_position;
}
