/*
 * Stands in for a real bad block scheme in engine tests: an override logs its name and input
 * arguments, then answers from a hook or value the test scripted, or else from a fallback. The
 * script, log, last reported table and live pointer are process-wide, so a test reaches them
 * without holding the scheme. Constructing a scheme copies the script, so a test fills Script()
 * first, lets the engine build and call the scheme, then reads the log. The fallback is either the
 * BadBlockMgr implementation or a fixed answer given here, and which one differs from method to
 * method.
 */
#include "TestScheme.h"

#include <algorithm>

#include "BBSchemeRegistry.h"

namespace engine_test {
namespace {

TestSchemeScript g_script;
std::vector<SchemeCall> g_log;
std::vector<uint8_t> g_back_table;
// Not an owner: the constructor sets it and the destructor clears it.
TestScheme* g_live = nullptr;

}  // namespace

// Hands out the global script for editing. A scheme that already exists keeps the copy it took, so
// changes made here reach the next one only.
TestSchemeScript& Script() { return g_script; }
// This is the log itself, not a snapshot: later scheme calls add to it and a clear empties it, so
// copy it to compare two moments.
const std::vector<SchemeCall>& SchemeLog() { return g_log; }
const std::vector<uint8_t>& ReportedBackTable() { return g_back_table; }
void ClearSchemeLog() { g_log.clear(); }

// An empty filter lets everything through. Log order and repeats are kept, whatever the order of
// the filter: a log of ctor, Initialize, NewDevicesNotify, Initialize filtered by {"Initialize"}
// gives two entries.
std::vector<std::string> SchemeOps(const std::vector<std::string>& only) {
  std::vector<std::string> ops;
  for (const SchemeCall& c : g_log)
    if (only.empty() || std::find(only.begin(), only.end(), c.op) != only.end()) ops.push_back(c.op);
  return ops;
}

void ResetTestScheme() {
  // Assigning a fresh script also drops the hooks, whose captures may refer to a test object that
  // is about to go. A scheme still alive keeps its own copies of them.
  g_script = TestSchemeScript{};
  g_log.clear();
  g_back_table.clear();
}

TestScheme::TestScheme(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS), script_(g_script) {
  g_live = this;
  Record("ctor");
}

BadBlockMgr* TestScheme::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<TestScheme>(params); }

TestScheme* TestScheme::Live() { return g_live; }

TestScheme::~TestScheme() {
  Record("dtor");
  // If a newer scheme was built before this one is destroyed, the pointer already names the newer
  // one and has to stay.
  if (g_live == this) g_live = nullptr;
}

// Callers record before they run a hook or the base, so calls made from inside either come later
// in the log than the call that caused them. Arguments widen to 64 bits, which keeps an unsigned
// 0xFFFFFFFF (4294967295) distinct from an int of -1.
void TestScheme::Record(const char* op, std::vector<int64_t> args) { g_log.push_back({op, std::move(args)}); }

bool TestScheme::Initialize() {
  Record("Initialize");
  return script_.initialize ? script_.initialize() : BadBlockMgr::Initialize();
}

void TestScheme::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  Record("BlockNumTranslate", {logical});
  if (script_.translate) return script_.translate(logical, phys);
  // Identity mapping without going to the base: logical block 7 becomes physical block 7 on each
  // DUT.
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
}

uint32_t TestScheme::NumBlocksProgGet() {
  Record("NumBlocksProgGet");
  return script_.blocks_prog ? script_.blocks_prog() : m_img_blocks;
}

uint32_t TestScheme::NumBlocksReadGet() {
  Record("NumBlocksReadGet");
  return script_.blocks_read ? script_.blocks_read() : m_img_blocks;
}

uint32_t TestScheme::NumWordsProgPerPageGet(uint32_t block, uint32_t page) {
  Record("NumWordsProgPerPageGet", {block, page});
  return script_.words_prog ? script_.words_prog(block, page) : BadBlockMgr::NumWordsProgPerPageGet(block, page);
}

uint32_t TestScheme::NumWordsReadPerPageGet(uint32_t block, uint32_t page) {
  Record("NumWordsReadPerPageGet", {block, page});
  return script_.words_read ? script_.words_read(block, page) : BadBlockMgr::NumWordsReadPerPageGet(block, page);
}

void TestScheme::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                             ImagePageInfo& info) {
  // Only the inputs are logged; what the hook or the base puts into mode, data and info is not.
  Record("PageDataGet", {block, page});
  if (script_.page_data) return script_.page_data(block, page, mode, data, info);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
}

void TestScheme::PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) {
  Record("PageDataGetRead", {block, page});
  if (script_.page_data_read) return script_.page_data_read(block, page, data, info);
  BadBlockMgr::PageDataGetRead(block, page, data, info);
}

int TestScheme::ReportBadBlock(uint16_t dut_mask, uint32_t block) {
  Record("ReportBadBlock", {dut_mask, block});
  return script_.report_bad_block ? script_.report_bad_block(dut_mask, block)
                                  : BadBlockMgr::ReportBadBlock(dut_mask, block);
}

int TestScheme::ReportBackBadBlock(uint8_t* table) {
  Record("ReportBackBadBlock");
  // Copied before the hook or the base gets the pointer, so the test sees the table as it arrived
  // even if they alter it. The table must hold at least m_dev_blocks bytes, one per block; each
  // report replaces the previous copy.
  g_back_table.assign(table, table + m_dev_blocks);
  return script_.report_back ? script_.report_back(table) : BadBlockMgr::ReportBackBadBlock(table);
}

void TestScheme::NewDevicesNotify() {
  Record("NewDevicesNotify");
  if (script_.new_devices) return script_.new_devices();
  BadBlockMgr::NewDevicesNotify();
}

bool TestScheme::BadBlocksReadNotify() {
  Record("BadBlocksReadNotify");
  return script_.bad_blocks_read ? script_.bad_blocks_read() : BadBlockMgr::BadBlocksReadNotify();
}

void TestScheme::NewImageDataNotify() {
  Record("NewImageDataNotify");
  // With no hook this does nothing; the base is not notified.
  if (script_.new_image_data) script_.new_image_data();
}

uint32_t TestScheme::GetBadBlockMarkOffset() {
  Record("GetBadBlockMarkOffset");
  // Tests whether an offset was set, not its value, so a scripted 0 is returned as 0 rather than
  // falling back to the base.
  return script_.mark_offset ? *script_.mark_offset : BadBlockMgr::GetBadBlockMarkOffset();
}

void TestScheme::PostBadBlockInfo() {
  Record("PostBadBlockInfo");
  if (script_.post_info) return script_.post_info();
  BadBlockMgr::PostBadBlockInfo();
}

int TestScheme::GetBlocksToMarkBad(int count[4], uint32_t* blocks[4], uint8_t* page, int* pages) {
  Record("GetBlocksToMarkBad");
  return script_.blocks_to_mark ? script_.blocks_to_mark(count, blocks, page, pages)
                                : BadBlockMgr::GetBlocksToMarkBad(count, blocks, page, pages);
}

void TestScheme::CleanUpGetBlocksToMarkBad(int count[4], uint32_t* blocks[4]) {
  Record("CleanUpGetBlocksToMarkBad");
  // A blocks_to_mark hook that allocates its lists needs a matching cleanup hook, because nothing
  // is released here without one.
  if (script_.cleanup_blocks_to_mark) script_.cleanup_blocks_to_mark(count, blocks);
}

bool TestScheme::FillBadBlocksWithZeros() {
  Record("FillBadBlocksWithZeros");
  return script_.fill_zeros.value_or(false);
}

bool TestScheme::EraseBadBlockBeforeFillWithZeros() {
  Record("EraseBadBlockBeforeFillWithZeros");
  return script_.erase_before_fill.value_or(false);
}

bool TestScheme::HasSpecialBBmark() {
  Record("HasSpecialBBmark");
  // Independent of the table: filling special_mark does not turn this answer to true.
  return script_.has_special_mark.value_or(false);
}

SpecialBBmarkTable TestScheme::GetSpecialBBmark() {
  Record("GetSpecialBBmark");
  // Points into this scheme's own copy of the script, so it is valid only while the scheme lives.
  return script_.special_mark.empty() ? nullptr : script_.special_mark.data();
}

uint32_t TestScheme::GetNumBlocksPreProg() {
  Record("GetNumBlocksPreProg");
  // The function wins over the fixed count: with pre_prog_count 2 and a function returning 5, the
  // answer is 5. It also lets the count change during a run, which the copied fixed value cannot.
  if (script_.pre_prog_count_now) return script_.pre_prog_count_now();
  return script_.pre_prog_count.value_or(0);
}

uint32_t TestScheme::GetPreProgBlock(uint32_t index, uint32_t phys[4]) {
  Record("GetPreProgBlock", {index});
  return script_.pre_prog_block ? script_.pre_prog_block(index, phys) : BadBlockMgr::GetPreProgBlock(index, phys);
}

void TestScheme::BlockNumTranslate_Skip(uint32_t logical, uint32_t phys[4], uint32_t low) {
  Record("BlockNumTranslate_Skip", {logical, low});
  if (script_.translate_skip) return script_.translate_skip(logical, phys, low);
  BadBlockMgr::BlockNumTranslate_Skip(logical, phys, low);
}

void TestScheme::BBMgr_SwapEndian(uint8_t* src, uint32_t bytes, uint8_t* dst, uint8_t unit_bits) {
  Record("BBMgr_SwapEndian", {bytes, unit_bits});
  if (script_.swap_endian) return script_.swap_endian(src, bytes, dst, unit_bits);
  BadBlockMgr::BBMgr_SwapEndian(src, bytes, dst, unit_bits);
}

void TestScheme::BBTable_Flexmemcpy(uint8_t* dst, uint8_t* src, uint32_t words, uint8_t bus_bits) {
  Record("BBTable_Flexmemcpy", {words, bus_bits});
  if (script_.flex_memcpy) return script_.flex_memcpy(dst, src, words, bus_bits);
  BadBlockMgr::BBTable_Flexmemcpy(dst, src, words, bus_bits);
}

int TestScheme::GetPIValue(uint32_t* value, uint32_t arg) {
  Record("GetPIValue", {arg});
  // Unscripted, this returns 0 and leaves *value unwritten.
  return script_.pi_value ? script_.pi_value(value, arg) : 0;
}

bool TestScheme::BBMDisturbBlankCheck() {
  Record("BBMDisturbBlankCheck");
  return script_.disturb_blank_check.value_or(false);
}

int TestScheme::BB_QueryStyle() {
  Record("BB_QueryStyle");
  return script_.query_style.value_or(0);
}

int TestScheme::BB_InitialHandleBBMark() {
  Record("BB_InitialHandleBBMark");
  // The fallback is 1 here, unlike the 0 of BB_QueryStyle.
  return script_.initial_handle.value_or(1);
}

int TestScheme::BB_MarkQueryPage(int index, int block, int& page, uint16_t* data, uint16_t* mask) {
  Record("BB_MarkQueryPage", {index, block});
  // Without a hook, page, data and mask stay as the caller passed them.
  return script_.mark_query_page ? script_.mark_query_page(index, block, page, data, mask) : 0;
}

int TestScheme::BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) {
  Record("BB_MarkAnalyzePageResult", {index, block});
  // The fallback is 0xFF00 whatever the result buffer holds; the buffer is not read.
  return script_.mark_analyze ? script_.mark_analyze(index, block, result) : 0xFF00;
}

int TestScheme::BB_MarkGetNumPages(int block) {
  Record("BB_MarkGetNumPages", {block});
  return script_.mark_pages ? script_.mark_pages(block) : 0;
}

int TestScheme::BB_TableQueryPage(int index, int& block, int& page) {
  Record("BB_TableQueryPage", {index});
  return script_.table_query_page ? script_.table_query_page(index, block, page) : 0;
}

int TestScheme::BB_TableAnalyzeResult(int index, uint16_t** pages) {
  Record("BB_TableAnalyzeResult", {index});
  return script_.table_analyze ? script_.table_analyze(index, pages) : 0;
}

int TestScheme::BB_TableGetNumPages() {
  Record("BB_TableGetNumPages");
  return script_.table_pages.value_or(0);
}

int TestScheme::BB_GetBadBlockInfo(uint8_t* table) {
  Record("BB_GetBadBlockInfo");
  return script_.bad_block_info ? script_.bad_block_info(table) : 0;
}

int TestScheme::QueryExpOnChipECCState(int logical_block) {
  Record("QueryExpOnChipECCState", {logical_block});
  return script_.on_chip_ecc ? script_.on_chip_ecc(logical_block) : 0;
}

bool TestScheme::NeedBBMStyleErase() {
  Record("NeedBBMStyleErase");
  return script_.bbm_style_erase.value_or(false);
}

int TestScheme::ErrorBitsAllowedPerSector(int logical_block) {
  Record("ErrorBitsAllowedPerSector", {logical_block});
  // Falls back to -1, so a scripted 0 remains a different answer from no script.
  return script_.error_bits_sector ? script_.error_bits_sector(logical_block) : -1;
}

int TestScheme::TotallyErrorBitsAllowedInBlock(int logical_block) {
  Record("TotallyErrorBitsAllowedInBlock", {logical_block});
  return script_.error_bits_block ? script_.error_bits_block(logical_block) : -1;
}

}  // namespace engine_test

// Sits outside the namespace, hence the qualified names. The display name repeats the text of
// kTestSchemeSetting as a literal, so changing one does not change the other.
BB_SCHEME_MODULE(engine_test::kTestSchemeId, "Engine test scheme", engine_test::TestScheme::Construct)
