// The i.MX skip schemes with boot descriptor copies: the image's block n - 4 starts with the
// WKT boot descriptor; its first pages, read once from the image into the host's work space
// (the source), are copied for each DUT at every power-up, patched with the DUT's block
// numbers and written, one copy each, into the chip's top four good blocks. The work space
// holds five areas of the scheme's size: the source, then DUT d's copy in area d + 1.
#pragma once

#include <cstdint>

#include "ImxSkipMap.h"
#include "WKTDescriptor.h"

struct ImxWKTLayout {
  ImxSkipLayout map;
  uint32_t area_bytes;    // the source and each copy
  uint32_t copy_pages;    // pages of each top block that come from the copy
  uint32_t sector_spare;  // spare bytes after each 512-byte data run
};

class BBMgr_ImxWKTSkip : public BBMgr_ImxSkipMap {
 public:
  static constexpr uint32_t kTopBlocks = 4;
  static constexpr uint32_t kEntries = WKTDescriptor::kEntries;
  static constexpr uint32_t kUnusedEntry = 0xFF;

  // The base operation, then the source into the four copies.
  void NewDevicesNotify() override;
  // The base checks (their refusal answers at once), the maps, then each DUT's copy:
  // field 52 = the block after the body (logical n - max - 4), field 68 = the listed count,
  // the block of every used entry (word not 0xFF) = where its kept block lies; then the
  // scheme's CopyFinish. True: a refused report.
  bool BadBlocksReadNotify() override;

  uint8_t* m_workspace_p = nullptr;
  // Of the image's descriptor, per entry: the word at + 4 and the block at + 8.
  uint32_t m_entry_word[kEntries] = {};
  uint32_t m_entry_block[kEntries] = {};

 protected:
  BBMgr_ImxWKTSkip(const ImxWKTLayout& layout, BB_SCHEME_CTOR_PARAMS);

  // The work space (ERR_WORKSPACE "Work Space not large enough, check Database !!!" when it
  // cannot hold five areas), then the source: the area's bytes of the image from block
  // n - 4 on (erased where the image ends early). True when it starts with the signature.
  bool DescriptorSourceLoad();
  // Keeps the source's entry words and blocks.
  void EntriesKeep();
  // Pages below copy_pages of the top blocks: DUT d's copy, per DUT; false for any other page.
  bool CopyPageGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4]) const;
  // Area 0 the source, area d + 1 DUT d's copy.
  uint8_t* Area(uint32_t index) const { return m_workspace_p + std::size_t{m_wkt.area_bytes} * index; }
  WKTDescriptor Descriptor(uint32_t area) const { return WKTDescriptor(Area(area), m_wkt.sector_spare); }
  // The scheme's last steps on DUT dut's patched copy: its own fields and codes.
  virtual void CopyFinish(uint8_t* copy) = 0;

 private:
  const ImxWKTLayout m_wkt;
};
