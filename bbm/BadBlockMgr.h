// The bad-block manager: the base of every bad-block scheme. A scheme decides, per DUT,
// where each logical block of the image lies, which bytes each page receives and which
// tables and marks it adds. The engine owns one scheme object, built through the
// registry (BBSchemeRegistry.h), and only ever calls the virtual operations below, in
// the order their comments give; a scheme calls the host directly, never the engine.
//
// Calling contract (the engine's side):
//  - first Initialize: GetBadBlockMarkOffset, Initialize, NewImageDataNotify; every
//    Initialize then asks BB_QueryStyle (with bad-block detection on),
//    BBMDisturbBlankCheck, GetNumBlocksPreProg, NumBlocksProgGet, QueryExpOnChipECCState.
//  - each power-up: GetBlocksToMarkBad, NewDevicesNotify, ReportBadBlock per bad block in
//    ascending block order (mask = the scan byte), ReportBackBadBlock, PostBadBlockInfo,
//    BadBlocksReadNotify (true ends the power-up).
//  - Program/Verify: per selected logical block below the count, BlockNumTranslate,
//    then per page NumWordsProgPerPageGet and PageDataGet; Read uses NumBlocksReadGet,
//    NumWordsReadPerPageGet and PageDataGetRead, then NewImageDataNotify.
//  - power-down: CleanUpGetBlocksToMarkBad; the end: DeleteObj.
// Errors are raised through the host and do not return; the object keeps the state it
// had at the raise. Destructors never raise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ProgAPI.h"
#include "SpecialBBmarkTable.h"

struct ImagePageInfo;

// The 14 constructor parameters every scheme class takes, in this order, and passes on
// unchanged to its base: BBMgr_X(BB_SCHEME_CTOR_PARAMS) : Base(BB_SCHEME_CTOR_ARGS) {}
#define BB_SCHEME_CTOR_PARAMS                                                                 \
  uint32_t dev_blocks, uint32_t img_blocks, uint32_t pages_per_block, uint32_t max_bad_blocks, \
      uint32_t main_words, uint32_t spare_words, FlashProgAPI *prog_api_p, uint8_t bus_width,  \
      uint32_t die_start, uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end,      \
      uint32_t whole_max_size, uint32_t mark_offset
#define BB_SCHEME_CTOR_ARGS                                                                 \
  dev_blocks, img_blocks, pages_per_block, max_bad_blocks, main_words, spare_words, prog_api_p, \
      bus_width, die_start, die_img_start, die_end, die_img_end, whole_max_size, mark_offset

class BadBlockMgr {
 public:
  static constexpr uint32_t kDuts = 4;

  // One list entry. The second word is zero-filled by the framework and never written
  // by it; schemes may keep a replacement block there.
  struct BadBlkTable {
    uint32_t block;
    uint32_t extra;
  };

  // How PageDataGet hands out a page.
  enum DATA_MODE_E : uint32_t {
    DATA_MODE_GANG = 0,  // data[0] is every DUT's page; null: nothing on this page
    DATA_MODE_SET = 1,   // data[d] is DUT d's page; null: DUT d gets nothing
  };

  // Construction parameters, filled by the engine from the device definition.
  struct BB_SCHEME_PARAMS {
    uint32_t dev_blocks;
    uint32_t img_blocks;
    uint32_t pages_per_block;
    uint32_t max_bad_blocks;
    uint32_t main_words;
    uint32_t spare_words;
    FlashProgAPI* prog_api_p;
    uint8_t bus_width;  // 8 or 16
    uint32_t die_start;
    uint32_t die_img_start;
    uint32_t die_end;
    uint32_t die_img_end;
    uint32_t whole_max_size;  // 0: no die split
  };

  // The questions a scheme module's query operation answers through its void** argument.
  enum BB_SUPPORT_QUERY_E : uint32_t {
    BBQ_NAME = 0,         // the display name
    BBQ_UNIQUE_ID = 1,    // the id itself, not a pointer to it
    BBQ_FILE_NAME = 2,    // "..\" and the module name
    BBQ_CONSTRUCTOR = 3,  // the static Construct
  };

  enum ALIGNED_BUF_E : uint32_t { ALIGNED_BUF_POOL = 1 };

  using BBSchemeQuery = bool (*)(BB_SUPPORT_QUERY_E question, void** out);
  using BBSchemeCtor = BadBlockMgr* (*)(BB_SCHEME_PARAMS* params);

  // Setting names shared by the base and the schemes.
  static constexpr const char* m_spec_func_RBA_start = "RBA area: Start block";
  static constexpr const char* m_spec_func_RBA_size = "RBA area: Number of blocks";
  static constexpr const char* m_spec_func_UBA_start = "UBA area: Start block";
  static constexpr const char* m_spec_func_BB_type = "Bad block handling type";
  static constexpr const char* m_spec_func_spare_area_type = "Spare area";
  static constexpr const char* m_spec_func_needed_good_blk_start = "Required good block area: Start block";
  static constexpr const char* m_spec_func_needed_good_blk_size = "Required good block area: Number of blocks";

  BadBlockMgr(BB_SCHEME_CTOR_PARAMS);
  BadBlockMgr(const BadBlockMgr&) = delete;
  BadBlockMgr& operator=(const BadBlockMgr&) = delete;

  // ---- virtual operations, in their fixed table order ----

  // 1. Once, right after construction. Reads the required-good area and "Spare area",
  // allocates the lists. Overrides run it as part of their own. The result is not read.
  virtual bool Initialize();
  // 2. One physical block per DUT index for a logical block below one of the counts.
  virtual void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) = 0;
  // 3. Logical blocks Program, Verify, BlankCheck and a scheme-driven Erase walk.
  virtual uint32_t NumBlocksProgGet() = 0;
  // 4. Logical blocks a Read (and a read-walk Verify) walks.
  virtual uint32_t NumBlocksReadGet() = 0;
  // 5. Bus words programmed on that page: main, plus spare once Initialize has run.
  virtual uint32_t NumWordsProgPerPageGet(uint32_t block, uint32_t page);
  // 6. Bus words read on that page: the programmed count (through the table).
  virtual uint32_t NumWordsReadPerPageGet(uint32_t block, uint32_t page);
  // 7. The page's data: the base hands out the linear image window in gang mode and
  // raises ERR_ADDRESS for a page outside the image or the window.
  virtual void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                           ImagePageInfo& info);
  // 8. Where a read page goes: always the base window, never an override of 7.
  virtual void PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info);
  // 9. Lists the block for every DUT of the mask; a nonzero result fails the power-up.
  virtual int ReportBadBlock(uint16_t dut_mask, uint32_t block);
  // 10. The engine's scan table, one byte per block, bit d = bad on DUT d.
  virtual int ReportBackBadBlock(uint8_t* table);
  // 11. Empties the lists before newly powered chips are reported.
  virtual void NewDevicesNotify();
  // 12. Checks the lists per DUT and reports findings; true: a report was refused.
  virtual bool BadBlocksReadNotify();
  // 13. After Initialize and after each successful Read.
  virtual void NewImageDataNotify() {}
  // 14. Nonzero replaces the engine's bad-block mark offset (its low 8 bits).
  virtual uint32_t GetBadBlockMarkOffset() { return m_bb_mark_offset; }
  // 15. One bad-block line per socket in the event log.
  virtual void PostBadBlockInfo();
  // 16. 2: no blocks to mark bad.
  virtual int GetBlocksToMarkBad(int count[4], uint32_t* blocks[4], uint8_t* page, int* pages) {
    (void)count, (void)blocks, (void)page, (void)pages;
    return 2;
  }
  // 17. Releases what 16 handed out.
  virtual void CleanUpGetBlocksToMarkBad(int count[4], uint32_t* blocks[4]) { (void)count, (void)blocks; }
  // 18. true: the first Program fills bad blocks with 0x00.
  virtual bool FillBadBlocksWithZeros() { return false; }
  // 19. true: erase a bad block before filling it.
  virtual bool EraseBadBlockBeforeFillWithZeros() { return false; }
  // 20. true: the engine tests spare units against GetSpecialBBmark.
  virtual bool HasSpecialBBmark() { return false; }
  // 21. The scheme's mark table (owned by the scheme, valid for its life) or null.
  virtual SpecialBBmarkTable GetSpecialBBmark() { return nullptr; }
  // 22. Blocks programmed before the image at the first Program after power-up.
  virtual uint32_t GetNumBlocksPreProg() { return 0; }
  // 23. Logical block of pre-program entry index (phys: its block per DUT); all ones: none.
  virtual uint32_t GetPreProgBlock(uint32_t index, uint32_t phys[4]) {
    (void)index, (void)phys;
    return 0xFFFFFFFFu;
  }
  // 24. The skip translation over the lists from the low bound; ERR_ADDRESS for an active
  // DUT whose result reaches the device end. A service for schemes.
  virtual void BlockNumTranslate_Skip(uint32_t logical, uint32_t phys[4], uint32_t low);
  // 25. Byte-order conversion in units of 8, 16 or 32 bits (0: the bus width); dst null:
  // in place; bytes 0: one page.
  virtual void BBMgr_SwapEndian(uint8_t* src, uint32_t bytes, uint8_t* dst, uint8_t unit_bits);
  // 26. true: BlankCheck asks page 0 of each block and checks only where data is given.
  virtual bool BBMDisturbBlankCheck() { return false; }
  // 27. Copies a page read back through the 16-bit path (bits 0: the bus width; words 0:
  // main + spare).
  virtual void BBTable_Flexmemcpy(uint8_t* dst, uint8_t* src, uint32_t words, uint8_t bus_bits);
  // 28. Factory-scan style: 0 the engine's mark test, 1 page check (30-32), 2 table (33-35).
  virtual int BB_QueryStyle() { return 0; }
  // 29. Once at the start of the factory scan; the result is not read.
  virtual int BB_InitialHandleBBMark() { return 1; }
  // 30. Page-check style: which page to read and what to compare.
  virtual int BB_MarkQueryPage(int index, int block, int& page, uint16_t* compare_data, uint16_t* compare_mask) {
    (void)index, (void)block, (void)page, (void)compare_data, (void)compare_mask;
    return 0;
  }
  // 31. Page-check style: verdict on a read page.
  virtual int BB_MarkAnalyzePageResult(int index, int block, uint16_t* result) {
    (void)index, (void)block, (void)result;
    return 0xFF00;
  }
  // 32. Page-check style: pages to check per block.
  virtual int BB_MarkGetNumPages(int block) {
    (void)block;
    return 0;
  }
  // 33. Table style: where table page index lies.
  virtual int BB_TableQueryPage(int index, int& block, int& page) {
    (void)index, (void)block, (void)page;
    return 0;
  }
  // 34. Table style: decodes the read table pages.
  virtual int BB_TableAnalyzeResult(int index, uint16_t** pages) {
    (void)index, (void)pages;
    return 0;
  }
  // 35. Table style: number of table pages to read.
  virtual int BB_TableGetNumPages() { return 0; }
  // 36. Nonzero: the scheme has filled the engine's per-block table itself.
  virtual int BB_GetBadBlockInfo(uint8_t* table) {
    (void)table;
    return 0;
  }
  // 37. Never called.
  virtual int GetPIValue(uint32_t* value, uint32_t arg) {
    (void)value, (void)arg;
    return 0;
  }
  // 38. Expected on-chip ECC state bits of the block.
  virtual int QueryExpOnChipECCState(int logical_block) {
    (void)logical_block;
    return 0;
  }
  // 39. true: Erase walks 0 .. NumBlocksProgGet() - 1 through the translation.
  virtual bool NeedBBMStyleErase() { return false; }
  // 40. Bit errors tolerated per 512-byte sector in Verify; -1: no limit of the scheme.
  virtual int ErrorBitsAllowedPerSector(int logical_block) {
    (void)logical_block;
    return -1;
  }
  // 41. Bit errors tolerated per block in Verify; -1: no limit of the scheme.
  virtual int TotallyErrorBitsAllowedInBlock(int logical_block) {
    (void)logical_block;
    return -1;
  }
  // 42. Frees the lists. The object's storage is released by DeleteObj, not here.
  virtual ~BadBlockMgr();

  // ---- services for schemes ----

  // DUT number 1-4 to socket number and back.
  static uint32_t SocketNumChange(uint32_t n) { return 5 - n; }
  // A required numeric setting; a missing one raises ERR_RUNTIME "Missing parameter: %s"
  // with the caller's line and file. Returns true.
  bool SFValueGetPrivate(const char* name, uint32_t* value, uint16_t line, const char* file);
  // Posts a long text in event-log lines of at most 85 characters, cut after commas.
  void MgrLogMsg(const char* text, int length);
  // Raises ERR_IMAGE_SIZE when the host's image (or the die split) does not fit.
  void UserDataSizeCheck(uint32_t maximum_bytes);
  // Copies DUT dut's listed blocks into the scratch table; returns the listed count.
  uint32_t GetBadBlockTable(uint32_t dut, uint32_t** out);

  // ---- construction and registry (BBSchemeRegistry.cpp) ----

  // Places a scheme in the LM_Phapi object buffer; the storage goes back through DeleteObj
  // (or, when a constructor raises, through the matching delete below).
  static void* operator new(std::size_t size, ALIGNED_BUF_E placement);
  static void operator delete(void* p, ALIGNED_BUF_E placement);
  static void operator delete(void* p);
  // Runs the destructor, then releases the most recent element of the object buffer.
  void DeleteObj();

  // The process-wide registry; see BBSchemeRegistry.h.
  static int AddBBScheme(BBSchemeQuery query);
  static int GetAllBBSchemes();
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, const char* setting_name);
  static bool GetBBSchemeCallBack(int id, BBSchemeQuery& out);
  static bool BBSchemeGetName(BBSchemeQuery query, const char** name);
  static bool BBSchemeContruct(BBSchemeQuery query, BB_SCHEME_PARAMS* params, BadBlockMgr** out);

  // The static Construct of every scheme class: the object in the buffer, built from the
  // record's 13 values and the mark offset.
  template <class Scheme>
  static BadBlockMgr* ConstructScheme(BB_SCHEME_PARAMS* p, uint32_t mark_offset = 0) {
    return new (ALIGNED_BUF_POOL)
        Scheme(p->dev_blocks, p->img_blocks, p->pages_per_block, p->max_bad_blocks, p->main_words,
               p->spare_words, p->prog_api_p, p->bus_width, p->die_start, p->die_img_start, p->die_end,
               p->die_img_end, p->whole_max_size, mark_offset);
  }

  // ---- fields, in their fixed order ----
  uint32_t m_dev_blocks;
  uint32_t m_img_blocks;
  uint32_t m_die_start;
  uint32_t m_die_img_start;
  uint32_t m_whole_max_size;
  uint32_t m_die_end;
  uint32_t m_die_img_end;
  uint32_t m_pages_per_blk;
  uint32_t m_page_size;  // main words
  uint32_t m_main_size;  // the same again
  uint32_t m_spare_size;
  uint32_t m_page_words;
  uint32_t m_mainarea_sz_bytes;
  uint32_t m_spare_sz_bytes;
  uint32_t m_full_page_sz_bytes;
  uint32_t m_page_sz_bytes;  // the one the base operations use
  uint32_t m_dev_word_size;
  uint32_t m_bus_width;
  uint32_t m_prog_spare;
  uint32_t m_blk_bad_max;
  uint32_t m_needed_good_blk_start;
  uint32_t m_needed_good_blk_size;
  uint8_t m_is_initialized;
  FlashProgAPI* m_prog_api_p;
  BadBlkTable* m_bad_blk_list[4];  // m_blk_bad_max + 1 entries each
  uint32_t* m_bad_blk_table;       // m_blk_bad_max + 1 words
  uint32_t m_bad_blk_cnt[4];       // listed, at most m_blk_bad_max + 1
  uint32_t m_bad_blk_found[4];     // reported, listed or not
  uint32_t m_bb_mark_offset;
  uint32_t m_post_info_cnt;

 protected:
  // Which DUTs a translation past the device end is an error for.
  enum SkipRangeCheck : uint8_t {
    SKIP_CHECK_ACTIVE_DUTS,  // BlockNumTranslate_Skip
    SKIP_CHECK_ALL_DUTS,     // BBMgr_Skip and the schemes that carry its translation
  };
  // The skip translation: per DUT, the logical block plus the listed blocks from the low
  // bound up to the result, counted until the count stops growing.
  void SkipTranslate(uint32_t logical, uint32_t phys[4], uint32_t low, SkipRangeCheck check);
  // The skip translation's block count: min(image blocks, device blocks - bad-block budget).
  uint32_t SkipNumBlocks() const;
  // The skip translation counted down from the device end: j = m_dev_blocks - 1 gives
  // DUT dut's last good block, m_dev_blocks - 2 the good block below it, and so on. All
  // ones when the DUT's bad blocks leave no such block.
  uint32_t SkipFromTop(uint32_t dut, uint32_t j) const;
  // Listed blocks x of DUT dut with low <= x <= high.
  uint32_t ListedBetween(uint32_t dut, uint32_t low, uint32_t high) const;
  bool ListedBad(uint32_t dut, uint32_t block) const { return ListedBetween(dut, block, block) != 0; }
  // One event-log line from a printf format, cut at 159 characters.
  void EvtLogPostF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The setting "Bad Block Marker Offset": 1 moves the engine's marks to
  // large_page_offset, which only a main area of 2048 words allows (else ERR_RUNTIME
  // "Invalid setting for \"BB Marker Offset\""); missing or any other value changes nothing.
  void MarkerOffsetSettingApply(uint32_t large_page_offset);
  // Whether the power-up check of the lists refuses a bad block 0.
  enum Block0Check : uint8_t {
    BLOCK0_CHECKED,  // BadBlocksReadNotify
    BLOCK0_EXEMPT,   // a scheme that keeps logical block 0 in physical block 0 regardless
  };
  // BadBlocksReadNotify's walk; with BLOCK0_EXEMPT block 0 is neither reported as bad
  // nor tested against the required-good area.
  bool BadBlocksCheck(Block0Check block0);

 private:
  void ReleaseLists();
};
