// The layout the i.MX skip schemes share: the image body laid out by Skip's translation from
// block 0, and the last few logical blocks, which hold the scheme's own pages, on each
// chip's top good blocks, placed downward from the device end. Both live in per-DUT maps
// (host memory, all ones where a logical block has no physical block), built at each
// power-up; the blocks between the body and the top blocks have none.
//
// A chip with its bad blocks in the wrong places can push the body's last blocks onto its
// top blocks. Such a body block gets no data on that chip, so no block is written twice,
// and when the host selects one, the chip is reported at power-up.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"
#include "TablePages.h"

struct ImxSkipLayout {
  uint32_t top_blocks;          // logical n - top_blocks .. n - 1
  const char* overlap_message;  // then the socket: a selected body block lands on a top block
  const char* file;             // the scheme's module, named in what the shared code raises
};

class BBMgr_ImxSkipMap : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BlockNumTranslate;
  // The maps; all ones for a block the maps do not hold.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  uint32_t NumBlocksReadGet() override { return m_dev_blocks; }

  const uint32_t m_main_bytes;
  const uint32_t m_spare_bytes;
  const uint32_t m_page_bytes;
  const uint32_t m_block_bytes;
  DutHostArrays<uint32_t> m_block_map;

 protected:
  BBMgr_ImxSkipMap(const ImxSkipLayout& layout, BB_SCHEME_CTOR_PARAMS);

  // Refuses a device with fewer blocks than the bad-block budget and the top blocks
  // (ERR_RUNTIME kImxGeometryMessage); then the maps where there are none yet, all ones.
  void MapsAllocate();
  // After the base checks of a power-up: the maps, then the report of every DUT on which a
  // selected body block lands on a top block (posted, SocketFailReport READ, address 0,
  // data 1). True: the host refused a report.
  bool MapsBuild();
  // The base window's page, but nothing on a DUT where the body block lands on a top block.
  void ImagePageGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info);

  // The first of the top blocks.
  uint32_t TopStart() const { return m_dev_blocks - m_layout.top_blocks; }
  // Logical blocks below this are the body, mapped by Skip's translation.
  uint32_t BodyBlocks() const { return m_dev_blocks - m_blk_bad_max; }
  const char* File() const { return m_layout.file; }

 private:
  bool OnTopBlock(uint32_t dut, uint32_t logical) const;

  const ImxSkipLayout m_layout;
};
