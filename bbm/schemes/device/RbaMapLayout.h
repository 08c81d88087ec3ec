// The reserved-area remap of schemes 275 and 218: every bad block of the user area goes to
// a good block of a reserved area taken from the top down, per DUT; a map page per DUT,
// written in a map block and its duplicate, lists the pairs {bad block, replacement}. The
// schemes differ in how the areas are sized, the map page's format and its code.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class RbaMapLayout : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  // The areas, the event-log lines and checks, the budget lowered to the reserved area,
  // the base, the block maps and map pages (host memory), then the scheme's selection.
  bool Initialize() override;
  // The DUT's block map; ERR_ADDRESS past the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The base; when it goes on, MapBlocks then BMPBufferGenerate for every DUT.
  bool BadBlocksReadNotify() override;
  ~RbaMapLayout() override;

  uint32_t m_usRBAStart = 0;
  uint32_t m_dwRBASize = 0;
  uint32_t m_dwUBAStart = 0;
  uint32_t m_dwUBASize = 0;
  uint8_t* m_MapPageBuf_p[4] = {};
  uint32_t* m_dwBlockMap[4] = {};
  uint32_t m_dwBBTBlock = 0;
  uint32_t m_dwBBTDupBlock = 0;

 protected:
  // Sets the four area fields and the two map blocks; false: the device cannot hold them.
  virtual bool AreasSet() = 0;
  // The map page's fill before it is built.
  virtual uint8_t MapPageFill() const = 0;
  virtual void SelectionSet() = 0;
  virtual void MapBlocks(uint32_t dut) = 0;
  virtual void BMPBufferGenerate(uint32_t dut) = 0;
  bool Listed(uint32_t dut, uint32_t block) const { return ListedBetween(dut, block, block) != 0; }
  struct Relocation {
    uint32_t next;    // the candidate that would be given out next
    uint32_t given;   // replacements given out
    uint32_t passed;  // listed blocks of the reserved area passed over
  };
  // Gives each listed block below the reserved area, in list order, the next good block
  // counting down from top, kept in word 1 of its entry. The budget keeps the list within
  // the reserved area, so the candidates never run below it.
  Relocation RelocateFromTop(uint32_t dut, uint32_t top);
};
