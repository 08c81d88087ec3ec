// The engine's test scheme: a BadBlockMgr whose every operation (table orders 1 to 41,
// the services the engine must never call included) a test can set, and which records every call with its arguments, so that a test sees
// what the engine asked and in which order.
//
// - Only test binaries register it, under kTestSchemeId, which no catalogue scheme uses.
//   Test devices select it through their own setting name (kTestSchemeSetting), which
//   leaves "Bad block handling type" to the values the engine reads itself.
// - The script is process-wide: set it (Script()) before the engine's first Initialize
//   builds the scheme; a hook left empty keeps the base behaviour (translation: the
//   logical block on every DUT; block counts: the image blocks).
// - ResetTestScheme() between tests clears the script and the log.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BadBlockMgr.h"

namespace engine_test {

constexpr uint32_t kTestSchemeId = 0x7E57;
constexpr const char* kTestSchemeSetting = "Engine test scheme";

struct SchemeCall {
  std::string op;
  std::vector<int64_t> args;
};

struct TestSchemeScript {
  using Mode = BadBlockMgr::DATA_MODE_E;
  std::function<bool()> initialize;                                                    // 1
  std::function<void(uint32_t logical, uint32_t phys[4])> translate;                   // 2
  std::function<uint32_t()> blocks_prog, blocks_read;                                  // 3, 4
  std::function<uint32_t(uint32_t block, uint32_t page)> words_prog, words_read;       // 5, 6
  std::function<void(uint32_t, uint32_t, Mode&, uint8_t* [4], ImagePageInfo&)> page_data;  // 7
  std::function<void(uint32_t, uint32_t, uint8_t*&, ImagePageInfo&)> page_data_read;  // 8
  std::function<int(uint16_t mask, uint32_t block)> report_bad_block;                 // 9
  std::function<int(uint8_t* table)> report_back;                                     // 10
  std::function<void()> new_devices;                                                  // 11
  std::function<bool()> bad_blocks_read;                                              // 12
  std::function<void()> new_image_data;                                               // 13
  std::optional<uint32_t> mark_offset;                                                // 14
  std::function<void()> post_info;                                                    // 15
  std::function<int(int count[4], uint32_t* blocks[4], uint8_t* page, int* pages)> blocks_to_mark;  // 16
  std::function<void(int count[4], uint32_t* blocks[4])> cleanup_blocks_to_mark;       // 17
  std::optional<bool> fill_zeros, erase_before_fill;                                  // 18, 19
  std::optional<bool> has_special_mark;                                               // 20
  std::vector<uint16_t> special_mark;                                                 // 21
  std::optional<uint32_t> pre_prog_count;                                             // 22
  std::function<uint32_t()> pre_prog_count_now;  // 22, asked at every call when set
  std::function<uint32_t(uint32_t index, uint32_t phys[4])> pre_prog_block;            // 23
  std::function<void(uint32_t, uint32_t[4], uint32_t)> translate_skip;               // 24
  std::function<void(uint8_t*, uint32_t, uint8_t*, uint8_t)> swap_endian;             // 25
  std::optional<bool> disturb_blank_check;                                            // 26
  std::function<void(uint8_t*, uint8_t*, uint32_t, uint8_t)> flex_memcpy;             // 27
  std::optional<int> query_style;                                                     // 28
  std::optional<int> initial_handle;                                                  // 29
  std::function<int(int, int, int&, uint16_t*, uint16_t*)> mark_query_page;           // 30
  std::function<int(int, int, uint16_t*)> mark_analyze;                               // 31
  std::function<int(int)> mark_pages;                                                 // 32
  std::function<int(int, int&, int&)> table_query_page;                               // 33
  std::function<int(int, uint16_t**)> table_analyze;                                  // 34
  std::optional<int> table_pages;                                                     // 35
  std::function<int(uint8_t* table)> bad_block_info;                                  // 36
  std::function<int(uint32_t*, uint32_t)> pi_value;                                   // 37
  std::function<int(int block)> on_chip_ecc;                                          // 38
  std::optional<bool> bbm_style_erase;                                                // 39
  std::function<int(int block)> error_bits_sector, error_bits_block;                  // 40, 41
};

class TestScheme final : public BadBlockMgr {
 public:
  TestScheme(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The scheme the engine built last, null before.
  static TestScheme* Live();

  bool Initialize() override;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override;
  uint32_t NumBlocksReadGet() override;
  uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page) override;
  uint32_t NumWordsReadPerPageGet(uint32_t block, uint32_t page) override;
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) override;
  int ReportBadBlock(uint16_t dut_mask, uint32_t block) override;
  int ReportBackBadBlock(uint8_t* table) override;
  void NewDevicesNotify() override;
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override;
  uint32_t GetBadBlockMarkOffset() override;
  void PostBadBlockInfo() override;
  int GetBlocksToMarkBad(int count[4], uint32_t* blocks[4], uint8_t* page, int* pages) override;
  void CleanUpGetBlocksToMarkBad(int count[4], uint32_t* blocks[4]) override;
  bool FillBadBlocksWithZeros() override;
  bool EraseBadBlockBeforeFillWithZeros() override;
  bool HasSpecialBBmark() override;
  SpecialBBmarkTable GetSpecialBBmark() override;
  uint32_t GetNumBlocksPreProg() override;
  uint32_t GetPreProgBlock(uint32_t index, uint32_t phys[4]) override;
  void BlockNumTranslate_Skip(uint32_t logical, uint32_t phys[4], uint32_t low) override;
  void BBMgr_SwapEndian(uint8_t* src, uint32_t bytes, uint8_t* dst, uint8_t unit_bits) override;
  bool BBMDisturbBlankCheck() override;
  void BBTable_Flexmemcpy(uint8_t* dst, uint8_t* src, uint32_t words, uint8_t bus_bits) override;
  int BB_QueryStyle() override;
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, uint16_t* data, uint16_t* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) override;
  int BB_MarkGetNumPages(int block) override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override;
  int BB_TableGetNumPages() override;
  int BB_GetBadBlockInfo(uint8_t* table) override;
  int GetPIValue(uint32_t* value, uint32_t arg) override;
  int QueryExpOnChipECCState(int logical_block) override;
  bool NeedBBMStyleErase() override;
  int ErrorBitsAllowedPerSector(int logical_block) override;
  int TotallyErrorBitsAllowedInBlock(int logical_block) override;
  ~TestScheme() override;

 private:
  void Record(const char* op, std::vector<int64_t> args = {});

  TestSchemeScript script_;
};

// The script the next scheme takes.
TestSchemeScript& Script();
// Every call since the last reset, in order.
const std::vector<SchemeCall>& SchemeLog();
// The operation names of the log, optionally only those in `only`.
std::vector<std::string> SchemeOps(const std::vector<std::string>& only = {});
// The scan table the scheme received with its last ReportBackBadBlock.
const std::vector<uint8_t>& ReportedBackTable();
void ClearSchemeLog();
void ResetTestScheme();

}  // namespace engine_test
