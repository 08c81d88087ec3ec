// The Carrowell2 layouts of schemes 51 and 65. The device is cut into fixed regions; small
// dynamic areas (pairs and runs of good blocks) are placed per DUT on the first good blocks
// found; page 0 of blocks 0 and 65 carries per DUT the management page: the big-endian byte
// addresses of the regions and areas, two 3-byte parity codes and the DUT's bad-block list.
// A few image blocks hold tables of flash addresses, each beside a block of their codes;
// every DUT gets its own copy, with each address moved to the physical block it lands on
// there and its code computed again. The groups of 398 blocks at the end of the device
// share one rule; the schemes differ in their fixed regions, their dynamic areas, the
// number of groups and which address tables point into a dynamic area.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"
#include "schemes/bbt/ImxSupport.h"

class Carrowell2Layout : public BBMgr_Skip {
 public:
  static constexpr uint32_t kGroupBlocks = 398;
  static constexpr uint32_t kMaxGroups = 6;
  static constexpr uint32_t kMaxRegions = 10;
  static constexpr uint32_t kGroupArea = 30;  // work-space blocks per group
  static constexpr const char* kSignature = "Carrowell2";

  // An image address table whose words all point into one dynamic block: the image's table
  // block and its code block (the next) sit at work-space blocks ws and ws + 1, DUT d's
  // copies at ws + 2 + 2d and ws + 3 + 2d; the words of DUT d point into region start
  // region of DUT d, plus offset.
  struct AreaTable {
    uint32_t image_block;
    uint32_t ws;
    uint32_t region;
    uint32_t offset;
  };

  // tail_blocks: blocks after the last group, up to the end of the device; fixed_end: the
  // first block above the fixed regions, where the groups may start at the earliest.
  Carrowell2Layout(BB_SCHEME_CTOR_PARAMS, const AreaTable* tables, uint32_t table_count, uint32_t group_ws,
                   uint32_t tail_blocks, uint32_t fixed_end);

  // Management pages, the scheme's settings, the work space filled from the image, block
  // 65 selected, the base. A device too small for the groups above the fixed regions, or a
  // work space too small for the tables, is refused.
  bool Initialize() override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The management pages, the DUTs' table copies; every other page the image's.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // Pages reset, copies taken again from the image.
  void NewDevicesNotify() override;
  // Slots, codes, lists, then every table rewritten; fails no socket.
  bool BadBlocksReadNotify() override;
  ~Carrowell2Layout() override;

  // The code of n bytes (128 or 4): line parities of the byte index in bits 0-13 (only
  // the two lowest index bits for n <= 4), column parities in bits 16-21.
  static uint32_t tools_calculate_ecc(const uint8_t* data, uint32_t n);
  void Store_Address_Into_Managment_Block(int dut, uint32_t slot, uint32_t block);
  void Store_ECC_Into_Managment_Block(int dut, uint32_t which, uint32_t code);
  // The first good block at or above x.
  uint32_t Search_Valid_Block(int dut, uint32_t x) const;
  // The lowest y at or above x with y .. y + n - 1 all good.
  uint32_t Assign_Dynamic_Region(int dut, uint32_t x, uint32_t n) const;
  // First block of group g.
  uint32_t GroupBase(uint32_t g) const {
    return m_dev_blocks - m_tail_blocks - kGroupBlocks * m_dwGroupCount + kGroupBlocks * g;
  }

  uint8_t* m_MgmtBuf_p[4] = {};
  uint32_t m_dwRegionStart[4][kMaxRegions] = {};
  uint32_t m_dwGroupPair[4][kMaxGroups][2] = {};
  uint32_t m_dwGroupCount = 3;
  uint8_t* m_pWorkSpace = nullptr;
  uint32_t m_dwMainBytes;
  uint32_t m_dwSpareBytes;
  uint32_t m_dwPageBytes;

 protected:
  // The scheme's settings, before the work space is read.
  virtual void SettingsRead() {}
  // The fixed slots of a fresh page, and the searched and dynamic slots of DUT d (region
  // starts kept in m_dwRegionStart).
  virtual void FixedSlotsPut(uint32_t dut) = 0;
  virtual void DynamicSlotsPut(uint32_t dut) = 0;
  // The per-DUT skip from low (the (logical - low)-th good block from low), capped at cap;
  // ERR_ADDRESS for a result past the device.
  void Capped(uint32_t logical, uint32_t phys[4], uint32_t low, uint32_t cap);
  // The group rule for a logical block of the groups.
  void GroupTranslate(uint32_t logical, uint32_t phys[4]);
  // Whether logical lies in the groups, and where.
  bool InGroups(uint32_t logical, uint32_t& g, uint32_t& r) const;
  uint8_t* WorkBlock(uint32_t index) const { return m_pWorkSpace + std::size_t{m_dwBlockBytes} * index; }

 private:
  uint32_t SkipOne(uint32_t dut, uint32_t logical, uint32_t low) const;
  // Every address word of DUT 0's copy of a table (work-space block table_ws): moved for
  // each DUT whose block differs, into its table copy and, with its code, its code copy.
  // target: the block each DUT's words point into; null: the word's block translated.
  void TableRewrite(uint32_t table_ws, const uint32_t table_copy[4], const uint32_t code_copy[4],
                    const uint32_t* target);
  uint32_t GroupWs(uint32_t g) const { return m_group_ws + kGroupArea * g; }

  const AreaTable* m_tables;
  uint32_t m_table_count;
  uint32_t m_group_ws;
  uint32_t m_tail_blocks;
  uint32_t m_fixed_end;
  uint32_t m_dwBlockBytes;  // one block as the image holds it, spare included
  uint32_t m_dwBlockMain;   // main-area bytes of one block: the unit of an address
  ImxHostArea m_pages;
};
