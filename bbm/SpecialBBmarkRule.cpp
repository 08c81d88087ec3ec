#include "SpecialBBmarkRule.h"

#include "ErrorCodes.h"

namespace {

constexpr uint16_t kWordMark = 1;       // the whole 16-bit word
constexpr uint16_t kByteMark = 3;       // one byte of the position
constexpr uint16_t kOtherByteMark = 5;  // the other byte

void Mark(FlashProgAPI* api, SpecialBBmarkTable table, uint32_t index, uint16_t code, const char* file) {
  SpecialBBmarkTableSet(api, table, index, code, __LINE__, file, kSpecialBBmarkOffsetMessage);
}

}  // namespace

bool SpecialBBmarkRuleOffsetFits(const SpecialBBmarkRule& rule) {
  return rule.valid == 0 || (rule.entries > 0 && rule.offset < rule.entries - 1);
}

void SpecialBBmarkRuleBuild(FlashProgAPI* api, SpecialBBmarkTable& table, const SpecialBBmarkRule& rule,
                            const char* file) {
  table = SpecialBBmarkTableBuild(api, rule.entries);
  if (!table) return;
  if (rule.bus_bytes == 1) {
    // On an 8-bit bus the mask setting means nothing: every mark is a byte test.
    const bool small_page = rule.main_words == 512;
    if (!(rule.byte_mark_at_5_only && small_page)) Mark(api, table, 0, kByteMark, file);
    if (small_page) Mark(api, table, 5, kByteMark, file);
    if (rule.valid) Mark(api, table, rule.offset, kByteMark, file);
  } else if (rule.bus_bytes == 2) {
    // The mask setting narrows every mark of the table to one byte, but only together
    // with the extra position.
    uint16_t code = kWordMark;
    if (rule.valid && rule.masks == 1) code = kByteMark;
    if (rule.valid && rule.masks == 2) code = kOtherByteMark;
    Mark(api, table, 0, code, file);
    if (rule.main_words == 256) Mark(api, table, 5, code, file);
    if (rule.valid) Mark(api, table, rule.offset, code, file);
  } else {
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, file, rule.width_message);
  }
}

void SpecialBBmarkFixedBuild(FlashProgAPI* api, SpecialBBmarkTable& table, const SpecialBBmarkFixed& fixed,
                             uint32_t bus_bytes, const char* width_message, const char* file) {
  if (bus_bytes != 1 && bus_bytes != 2) api->ExceptionThrow(ERR_RUNTIME, __LINE__, file, width_message);
  const SpecialBBmarkFixedLayout& layout = bus_bytes == 1 ? fixed.byte_bus : fixed.word_bus;
  table = SpecialBBmarkTableBuild(api, layout.entries);
  for (uint32_t i = 0; table && i < layout.count; ++i)
    Mark(api, table, layout.positions[i], bus_bytes == 1 ? kByteMark : kWordMark, file);
}
