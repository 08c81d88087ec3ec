// Scheme 232, "MTK JVR/TQ7/RM3 Style V310": programs an IM file, a raw page-by-page copy
// of a MediaTek NAND layout whose header and tables describe boot images, code images and
// file-system images. Once a socket's bad blocks are known every image is placed on that
// socket's good blocks; the control pages, mapping pages and region pages that name
// blocks are rebuilt per socket, interleaved sector by sector with a fresh 4-bit BCH code.
// The device's last good block is kept as a dummy block whose remark page a later scan of
// the chip recognises.
#pragma once

#include <cstdint>

#include "schemes/mpf/BBMgr_Qualcomm.h"

class BBMgr_MTK_JVR_V310 : public BBMgr_Qualcomm {
 public:
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;
  enum : uint32_t {
    IMG_MAPPED = 0x01,
    IMG_FS_FIRST = 0x04,
    IMG_U = 0x10,
    IMG_MAP_FROM_PAGE1 = 0x20,
    IMG_HEAD_LAST = 0x40,
    IMG_B = 0x80,
  };

  struct tImage {
    uint32_t startBlock;
    uint32_t blockCnt;
    uint32_t flags;
    uint32_t reserveBlockCnt;  // blocks the image may span (0: no budget, a compact end)
  };
  struct tRemapRecord {
    uint32_t startPage;
    uint32_t endPage;
    uint32_t lastPage;
  };
  // Twelve values; those the placement reads are named.
  struct tRegionHeader {
    uint32_t w[12];
    uint32_t dataOffset() const { return w[0]; }
    uint32_t slotCnt() const { return w[1]; }
    uint32_t mapEntryCnt() const { return w[2]; }
    uint32_t spareEntryCnt() const { return w[3]; }
    uint32_t slotStart() const { return w[5]; }
    uint32_t dataBytes() const { return w[7]; }
  };
  struct CtrlInfo {
    uint32_t size;
    uint32_t* phyBlkIdx;
  };

  static const uint32_t BI_OFFSET[2];
  static uint16_t GOOD_BI[2];  // the second one follows "MTK: Rmark pattern BI"
  static const char REMARK_PATTERN[15];

  BBMgr_MTK_JVR_V310(BB_SCHEME_CTOR_PARAMS);
  ~BBMgr_MTK_JVR_V310() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  bool Initialize() override;
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks - m_blk_bad_max; }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  bool BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return 1; }
  int BB_MarkQueryPage(int index, int block, int& page, uint16_t* values, uint16_t* masks) override;
  int BB_MarkAnalyzePageResult(int index, int block, uint16_t* results) override;
  int BB_MarkGetNumPages(int block) override { return (void)block, 2; }
  int BB_GetBadBlockInfo(uint8_t* table) override;

  uint8_t* m_biCheck[2] = {};
  char* m_remarkPattern = nullptr;
  uint32_t* m_phyBlk[4] = {};
  uint32_t* m_virtIdx[4] = {};
  uint8_t* m_usedBlk[4] = {};
  uint8_t* m_outPage[4] = {};
  uint8_t* m_workPage = nullptr;
  uint32_t m_header[12] = {};
  tImage* m_bootImage = nullptr;
  tImage* mImage = nullptr;
  tImage* m_firstFsImage = nullptr;
  uint32_t m_codeImageCnt = 0;
  uint32_t m_fsImageCnt = 0;
  int32_t m_uImageIdx = -1;
  CtrlInfo m_ctrlInfo = {};
  tRemapRecord* m_bootRemap[4] = {};
  tRemapRecord* m_codeRemap[4] = {};
  uint32_t m_brlytFirst[4] = {}, m_brlytEnd[4] = {}, m_cbrPrev[4] = {}, m_cbrFirst[4] = {}, m_cbrLast[4] = {};
  uint32_t m_normalCBRBlockCount = 0;
  tRegionHeader** m_regionHdr = nullptr;  // per FS image
  uint32_t*** m_regionMap = nullptr;      // per FS image and region: its map entries
  uint8_t*** m_regionData[4] = {};        // per DUT, FS image, region: G full pages
  uint32_t* m_regionCnt = nullptr;
  uint32_t* m_fsBytes[4] = {};
  uint8_t* m_imagePage = nullptr;  // the interleaved image page handed to every socket

  uint32_t BootImageCnt() const { return m_header[11] & 0xFFFFu; }
  uint32_t ImageCnt() const { return m_header[11] >> 16; }

 protected:
  bool GetImageData(uint32_t offset, uint8_t* buffer, uint32_t bytes, bool mainOnly, bool wordSwap, bool pairSwap);
  // count IM-file values from offset into values.
  void ValuesGet(uint32_t offset, uint32_t* values, uint32_t count, bool mainOnly);
  void InitCodeData(uint32_t count);
  void InitFSData(uint32_t count);
  uint8_t MakeLastGoodBlockTable(int dut, uint32_t* table);
  uint8_t MakeBootRemapTable(int dut, uint32_t* table);
  uint8_t MakeCodeRemapTable(int dut, uint32_t* table);
  uint8_t MakeFSRemapTable(int dut, uint32_t* table);
  bool BadBlockOverNum(int dut, const tImage* image);
  void DisableBlocks(uint32_t first, uint32_t end);
  void EnableBlocks(uint32_t first, uint32_t end);
  static void SwapBuff(uint8_t* buffer, uint32_t bytes);

  void MakeBRLYTPage(uint8_t* page, int dut);
  void MakeCBRPage(uint8_t* page, int dut);
  void MakeListPage(uint8_t* page, int dut);
  void MakeSpacePage(uint8_t* page, int dut);
  bool MakeMappingTablePage(uint8_t* page, int dut, int image, int pageIndex);
  void ConvertFormat(uint8_t* out, const uint8_t* in);

 private:
  // A short socket: the line (when message), the READ report; the host's answer.
  bool Short(int dut, bool message);
  void ValuePut(uint8_t* at, uint32_t v) const;
  void* Host(uint32_t bytes, uint8_t fill);
  uint32_t Sectors() const { return m_page_sz_bytes / 528; }
  uint32_t DataBlocks(const tRegionHeader& h) const;
  uint32_t DataPages(const tRegionHeader& h) const;
  bool RegionOf(uint32_t block, uint32_t& image, uint32_t& region, uint32_t& data_start) const;
  bool m_remark_own = false;
};
