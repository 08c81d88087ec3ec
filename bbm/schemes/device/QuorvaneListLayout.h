// The bad-block list layouts of schemes 53 and 72: Skip's layout one block higher than
// usual (or past a number of blocks a setting names), and, without that setting, one more
// logical block on the chip's first good block whose every page lists the chip's bad blocks
// under a mode text. The two schemes differ in the text, the width of the count and where
// the list starts, and in how many blocks the image may have.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"

class QuorvaneListLayout : public BBMgr_Skip {
 public:
  static constexpr const char* m_spec_func_offset = "device blocks offset";

  // The list page's format: the mode text (13 characters), the bytes of the count that
  // follows it at byte 16, and where the block numbers start.
  struct ListFormat {
    const char* mode;
    uint32_t count_bytes;
    uint32_t list_start;
  };

  QuorvaneListLayout(BB_SCHEME_CTOR_PARAMS, const ListFormat& format);

  // The base, the list pages, the offset setting.
  bool Initialize() override;
  // The list block on the chip's first good block; every other block by Skip's translation
  // of logical + offset + 1.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // n: the image blocks, at most the device blocks less the offset, the budget and one.
  uint32_t NumBlocksReadGet() override { return ImageRoom(); }
  // Every page of the list block: the DUT's list page; ERR_ADDRESS outside the blocks.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base; when it goes on, every DUT's list page.
  bool BadBlocksReadNotify() override;
  ~QuorvaneListLayout() override;

  uint8_t* m_ListPageBuf_p[4] = {};
  uint32_t m_dwBlocksOffset = 0;

 protected:
  uint32_t ImageRoom() const;
  bool HasListBlock() const { return m_dwBlocksOffset == 0; }

 private:
  void ListPageBuild(uint32_t dut);
  const ListFormat& m_format;
};
