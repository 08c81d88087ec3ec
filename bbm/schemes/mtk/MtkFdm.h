// What the four flash-disk-manager schemes (99, 157, 178, 185) share: a block map per
// socket that the translation answers from, a page buffer per socket in which the
// per-socket control pages are built, their spare layout, the placements their code
// areas and FDM 4 file-system regions are made of, and the bad-block findings they post.
#pragma once

#include <cstdint>

#include "FotaSuperBlockHeader.h"
#include "MTKSpareECC.h"
#include "schemes/mpf/BBMgr_Qualcomm.h"

class BBMgr_MtkFdm : public BBMgr_Qualcomm {
 public:
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;
  static constexpr uint32_t kPartitions = 16;
  static constexpr uint32_t kRegionBlocks = 256;
  static constexpr uint32_t kRegionDataBlocks = 244;
  static constexpr uint32_t kPatternBias = 12;  // a pattern page's value over its region's bad blocks

  BBMgr_MtkFdm(MTK_SPARE_FAMILY_E family, const char* module, BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_MtkFdm() override;

  // m_dwBlockMap of each DUT; an entry no placement reached gives the device's last block.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // The whole device but the bad-block budget (the read count follows through the table).
  uint32_t NumBlocksProgGet() override { return m_dev_blocks - m_blk_bad_max; }

  uint32_t* m_dwBlockMap[4] = {};      // per DUT, m_dev_blocks entries (host memory)
  uint8_t* m_page_buf[4] = {};         // per DUT, one full page (heap)
  uint32_t* m_BadBlksInRegion[4] = {};  // FDM 4: per DUT, bad blocks per region (heap)

 protected:
  // One FDM 4 file-system area as a socket's placement sees it.
  struct Fdm4Area {
    uint32_t phys_start;     // first physical block of region 0
    uint32_t logical_start;  // logical block of file-system block 0
    uint32_t pattern_base;   // logical block of region 0's pattern block
    uint32_t regions;
    uint32_t blocks;         // file-system blocks of the image
    const uint8_t* table;    // position of file-system block j: little-endian word j
  };

  // Main areas below one 512-byte sector carry none of these pages: ERR_CONFIG.
  void PageSizeCheck();
  // Host memory of count words, every byte fill; ERR_RUNTIME when refused.
  uint32_t* HostWords(uint32_t count, uint8_t fill);
  // Heap bytes, every byte fill; ERR_RUNTIME when refused.
  uint8_t* HeapBytes(uint32_t bytes, uint8_t fill);
  // Bytes at a raw image offset into buffer (prefilled 0xFF, so a short image reads erased);
  // the bytes delivered.
  uint32_t ImageRead(uint32_t offset, uint8_t* buffer, uint32_t bytes);
  // Selection kind 1 of the blocks [first, end) (clipped to the device), then a commit.
  void SelectRange(uint32_t first, uint32_t end, bool selected);
  // Exchanges the two bytes of every 16-bit word.
  static void SwapBuff(uint8_t* buffer, uint32_t bytes);

  bool Listed(uint32_t dut, uint32_t block) const;
  // The n-th good block (from 0) at or after from, as the skip rule counts it; all ones
  // when it lies past the device.
  uint32_t GoodBlock(uint32_t dut, uint32_t from, uint32_t n) const;
  // Map entry of logical on dut; a block past the device is never entered.
  void MapSet(uint32_t dut, uint32_t logical, uint32_t phys);
  uint32_t MapGet(uint32_t dut, uint32_t logical) const {
    return m_dwBlockMap[dut] && logical < m_dev_blocks ? m_dwBlockMap[dut][logical] : kUnset;
  }
  // Logical blocks [first, end) on the good blocks counted from block 0, the first of them
  // being good block first - base.
  void SkipPlace(uint32_t dut, uint32_t first, uint32_t end, uint32_t base);
  // count logical blocks from first on the good blocks from physical block p on, in order,
  // each stepping over bad blocks; returns the block after the last one taken.
  uint32_t BudgetPlace(uint32_t dut, uint32_t first, uint32_t count, uint32_t p);

  // Partitions [first, end) of the table each budget-placed after the one before it: from
  // the previous partition's first block plus its budget, or from the block after its last
  // one when it has none. A previous partition without a place leaves the next unplaced.
  void BudgetChain(uint32_t dut, uint32_t first, uint32_t end, const uint32_t* start, const uint32_t* size,
                   const uint32_t* max);

  // Posts the formatted line and reports DUT dut failing for READ; true when the host
  // answered stop.
  bool Finding(uint32_t dut, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // The two power-up findings of the family for one DUT: too many bad blocks, and, with
  // fs_check, too many in the file-system regions from fs_start. True: the host stopped.
  bool BadBlockFindings(uint32_t dut, bool fs_check, uint32_t fs_start, uint32_t regions, uint32_t fs_blocks,
                        bool& found);
  // Places the FDM 4 regions of one socket: region k's pattern block on its first good block,
  // file-system block j in the region its position falls in once each region has lost its
  // bad blocks, on the next good block there. Counts m_BadBlksInRegion. True: the host
  // stopped at a finding (a position beyond every region).
  bool Fdm4Place(uint32_t dut, const Fdm4Area& area);

  // The partitions a list or space page names.
  struct ListPlan {
    uint32_t list_first, list_end, list_count;
    int32_t list_untouched;  // this partition's record is left as the image has it
    bool list_zero_first;    // record 0 carries block 0
    bool list_count16;       // the count in 16 bits
    uint32_t space_first, space_end, space_count;
    int32_t space_excluded;  // this partition's slot is zeros
  };
  // How a built page's spare is made.
  enum SPARE_RULE_E : uint8_t {
    SPARE_KEEP,     // the image's spare bytes
    SPARE_CODE,     // the code-area rule
    SPARE_PATTERN,  // a pattern page's rule with the value the patch answers
  };

  // The scheme's page conventions.
  virtual bool PageSwap() const { return false; }
  virtual bool SecondLayout() const { return false; }
  virtual bool PatternValueStored() const { return true; }
  // The socket's view for list, space and block-list pages.
  virtual MtkPartitionView ListView(uint32_t dut) const = 0;
  // Partition i's list tag (null: the image's bytes), and whether its block also goes to
  // record 0.
  virtual const char* ListTag(uint32_t i) const = 0;
  virtual bool ListCopy(uint32_t i) const { return (void)i, false; }
  // The space page's 16-byte extra slot for the socket: all 0xFF unless a scheme names
  // partitions there.
  virtual void SpaceExtraGet(uint32_t dut, uint8_t extra[16]) const;

  // Builds the four per-socket pages from source: patch(dut, page) patches one (and
  // answers the pattern value), then the spare by the rule.
  template <class Patch>
  void PagesBuild(const uint8_t* source, SPARE_RULE_E rule, Patch patch) {
    for (uint32_t d = 0; d < kDuts; ++d) {
      const uint32_t v = patch(d, PageBegin(d, source, PageSwap()));
      if (rule == SPARE_KEEP)
        PageEnd(d, PageSwap());
      else if (rule == SPARE_CODE)
        PageEndCode(d, SecondLayout(), PageSwap());
      else
        PageEndPattern(d, SecondLayout(), v, PatternValueStored(), PageSwap());
    }
  }
  void MakeListPage(uint32_t dut, uint8_t* page, const ListPlan& plan);
  // Page 0, 1 or 2 of the FOTA block: the header (with the image's spare), the space page,
  // the list page.
  void FotaPagesBuild(uint32_t page, const uint8_t* image, const ListPlan& plan);
  void MakeSpacePage(uint32_t dut, uint8_t* page, const ListPlan& plan);
  // Table page q of partition i's block list in the four pages (entries per page); false
  // when the page covers none of it.
  bool BlockListBuild(uint32_t partition, uint32_t q, uint32_t entries, const uint8_t* image);

  // Per-socket page: the buffer erased, the source page copied (pairs exchanged when swap).
  uint8_t* PageBegin(uint32_t dut, const uint8_t* source, bool swap);
  // The spare recomputed by the code-area rule (second layout without head code, or the
  // first with the alternate flag clear), pairs exchanged back when swap.
  void PageEndCode(uint32_t dut, bool second_layout, bool swap);
  // The spare recomputed as a pattern page's (first layout with the alternate flag and v,
  // or the second with head code), pairs exchanged back when swap.
  void PageEndPattern(uint32_t dut, bool second_layout, uint32_t v, bool store_value, bool swap);
  void PageEnd(uint32_t dut, bool swap);
  // The four page buffers handed out in set mode.
  void AnswerSet(DATA_MODE_E& mode, uint8_t* data[4]);

  MTKSpareECC m_spare;
  const char* m_module;
};
