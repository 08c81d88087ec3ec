#include "SpecialBBmarkTable.h"

#include "ErrorCodes.h"

SpecialBBmarkTable SpecialBBmarkTableBuild(FlashProgAPI* api, uint32_t entries) {
  if (entries == 0 || entries > 0x7FFFFFFFu) return nullptr;
  auto* table = static_cast<uint16_t*>(api->MemAlloc(entries * 2));
  if (!table) return nullptr;
  for (uint32_t i = 0; i + 1 < entries; ++i) table[i] = 0;
  table[entries - 1] = kSpecialBBmarkEnd;
  return table;
}

void SpecialBBmarkTableSet(FlashProgAPI* api, SpecialBBmarkTable table, uint32_t index, uint16_t code,
                           uint16_t line, const char* file, const char* message) {
  if (!table) return;
  for (uint32_t i = 0; i <= index; ++i)
    if (table[i] == kSpecialBBmarkEnd) api->ExceptionThrow(ERR_RUNTIME, line, file, message);
  table[index] = code;
}

uint32_t SpecialBBmarkTableLength(const uint16_t* table) {
  uint32_t n = 0;
  if (table)
    while (table[n] != kSpecialBBmarkEnd) ++n;
  return n;
}

void SpecialBBmarkTableFree(FlashProgAPI* api, SpecialBBmarkTable& table) {
  if (!table) return;
  api->MemFree(table);
  table = nullptr;
}
