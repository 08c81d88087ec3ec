// Scheme 267, "Skip Quell": Skip's layout over partitions from the "QMP Partition %d"
// settings, the blocks between one partition's data and the next left out; page 0 of block
// 0 is per DUT a partition header naming nine partitions with their byte offsets and sizes
// on that chip, each quarter of the page protected by an 8-bit-correcting BCH code.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"

class BBMgr_Skip_Quell : public BBMgr_Skip {
 public:
  static constexpr uint32_t kSlots = 16;
  static constexpr uint32_t kEntries = 9;
  static constexpr uint32_t kHeaderBytes = 428;
  static constexpr uint32_t kMagic = 0xB005F1AD;
  static const char* const kEntryNames[kEntries];

  BBMgr_Skip_Quell(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The base, the partition settings, the gaps left out, the contiguity check, the buffers.
  bool Initialize() override;
  uint32_t NumBlocksProgGet() override { return SkipNumBlocks(); }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // Page 0 of block 0: the DUT's header page; every other page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base; when it goes on, every DUT's header.
  bool BadBlocksReadNotify() override;
  ~BBMgr_Skip_Quell() override;

  void GenerateHead();
  // The 13 parity bytes of 512 data bytes; -1 (nothing written) for any other size.
  static int bch_ecc(const uint8_t* data, int data_bytes, uint8_t* parity, int parity_bytes, int t);
  static void SwapEndianBuff_4BYTE(uint8_t* buffer, uint32_t bytes);

  uint32_t m_part_start[kSlots];
  uint32_t m_part_end[kSlots];
  uint32_t m_part_length[kSlots];
  uint8_t* m_HeadPageBuf_p[4] = {};
  uint32_t m_blocksize = 0;
  uint32_t m_part_gap[kSlots] = {};
  uint8_t* m_HeadBuf_p = nullptr;

 private:
  bool Used(uint32_t i) const { return m_part_start[i] != 0xFFFFFFFFu; }
  // Leaves out logical blocks first .. last (clipped to the device); none when first > last.
  void Deselect(int64_t first, int64_t last);
};
