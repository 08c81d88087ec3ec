// Scheme 111, "Samsung PocketMory Filesystem": the layout a PocketMory file system with its
// virtual flash layer expects. The device is split into 1, 2 or 4 banks, each bank into
// seven areas given by settings (block numbers within the bank):
//   1 image data from its start (the bank's block 0, the system block, carries the status
//     page), 2 the TOC with slack for bad blocks, 3 good block pairs packed, 4 block pairs
//     with bad blocks replaced from area 6, 5 four context candidates of which the first
//     good one carries the bank's context page, 6 the reserved area, 7 like area 4.
// The replacement of the k-th listed bad block of a bank is reserved block k: the context's
// bad-block list is positional, so a reserved block is never shared and the reserved and
// context areas take no image data of their own.
//
// Per DUT, a block the layout cannot place on a good block of its own area (a TOC, pair,
// reserved or context area run short, a bad block in area 1) is not written on that DUT,
// and the DUT is reported failing; only a bad system block can stop the power-up.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class BBMgr_SAMSUNG_Pocketmory : public BadBlockMgr {
 public:
  static constexpr uint32_t kAreas = 7;
  static constexpr uint32_t kMaxBanks = 4;
  static constexpr uint32_t kBadListEntries = 800;
  static constexpr uint32_t kCandidates = 4;
  static constexpr uint32_t kStatusPage = 126;
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;
  // Map entry flag: the block is not written on that DUT.
  static constexpr uint32_t kUnwritten = 0x80000000u;

  // A bank's context as the layer keeps it; on the flash every field least significant
  // byte first (CxtBytes).
  struct VFLCxt {
    uint32_t bankNo;
    uint16_t vbnList[65];
    uint16_t reserved0;
    uint32_t cxtAge;
    uint32_t cxtSlot;
    uint16_t badCnt;
    uint16_t reserved1[2];
    uint16_t badCntPlane;
    uint16_t badList[kBadListEntries];
    uint8_t groupMap[256];
    uint8_t cxtStatus[kCandidates];  // 0 good, 1 bad
  };
  static_assert(sizeof(VFLCxt) == 2012, "the context's on-flash size");
  static constexpr uint32_t kCxtBytes = sizeof(VFLCxt);

  explicit BBMgr_SAMSUNG_Pocketmory(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The 28 area settings and their checks, the banks, the program selection, the buffers.
  bool Initialize() override;
  // The DUT's map; ERR_ADDRESS for a block outside every bank or before the map is built.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_img_blocks; }
  uint32_t NumBlocksReadGet() override { return m_img_blocks; }
  // Each bank's status and context pages per DUT; an erased image page is not programmed;
  // a DUT that does not write the block gets no data.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base check, every bank's system block, then MapBlocks.
  bool BadBlocksReadNotify() override;
  ~BBMgr_SAMSUNG_Pocketmory() override;

  // Every DUT's and bank's context from the bad-block lists.
  void MakeVFLCxtLs();
  // Every DUT's map, with the budget reports.
  void MapBlocks();
  // The spare of a status (type 0) or context (type 1) page whose main area is main.
  void MakeSpareData(const uint8_t* main, uint8_t* spare, uint8_t type);
  // One byte of the division: reg (7 bytes) becomes the remainder with byte appended.
  void enc_mult(uint8_t byte, uint8_t* reg);
  // The code of data[0..len-1] into out[0..6].
  void enc_reg(uint32_t len, const uint8_t* data, uint8_t* out);
  // false when block is listed bad on DUT d.
  bool CheckInitialBad(uint32_t block, uint32_t d) const;
  // The context as it lies on the flash, kCxtBytes bytes.
  static void CxtBytes(const VFLCxt& cxt, uint8_t* out);

  uint32_t m_dwPad[kAreas] = {};
  uint32_t* m_blockMap[kDuts] = {};
  uint8_t* m_pageBuf[kDuts] = {};
  uint8_t* m_blankPage = nullptr;
  uint32_t m_areaStart[kAreas] = {};
  uint32_t m_areaEnd[kAreas] = {};
  uint32_t m_areaLength[kAreas] = {};
  uint32_t m_areaOption[kAreas] = {};
  VFLCxt* m_cxt[kDuts][kMaxBanks] = {};
  uint32_t m_physBankStart[kMaxBanks] = {};
  uint32_t m_logBankStart[kMaxBanks] = {};
  uint32_t m_dwTotBankNum = 0;
  const char* m_startName[kAreas];
  const char* m_endName[kAreas];
  const char* m_lengthName[kAreas];
  const char* m_optionName[kAreas];

  uint32_t m_planes = 1;      // 2: candidates and virtual blocks in plane pairs
  uint32_t m_bankBlocks = 0;  // D / banks
  uint32_t m_listed[kDuts][kMaxBanks] = {};  // entries of badList that name bad blocks

 private:
  uint32_t S(uint32_t n) const { return m_areaStart[n - 1]; }
  uint32_t E(uint32_t n) const { return m_areaEnd[n - 1]; }
  uint32_t L(uint32_t n) const { return m_areaLength[n - 1]; }
  void SettingsRead();
  void LayoutCheck();
  void ProgramSelect();
  void BuffersAllocate();
  void MapBank(uint32_t d, uint32_t j);
  // The layer's count of the DUT's bad blocks at bank positions low..high.
  uint32_t BadInBank(uint32_t d, uint32_t j, uint32_t low, uint32_t high) const;
  // Posts the text for DUT d (its socket number) and reports the DUT failing; the answer
  // stops nothing.
  void ShortReport(const char* format, uint32_t d);
  void StatusPage(uint32_t d, uint32_t j);
  void ContextPage(uint32_t d, uint32_t j);
};
