#include "Carrowell2Layout.h"

#include <cstring>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "Raise.h"
#include "ecc/Hamming.h"

namespace {

void PutBe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
uint32_t GetBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The image blocks of a group, by their offset from its base; 0, 1 and 68 are address
// tables whose codes are at 2, 3 and 69.
constexpr uint32_t kGroupBlock[6] = {0, 1, 2, 3, 68, 69};
constexpr uint32_t kGroupTable[3] = {0, 1, 4};
constexpr uint32_t kGroupCode[3] = {2, 3, 5};

}  // namespace

Carrowell2Layout::Carrowell2Layout(BB_SCHEME_CTOR_PARAMS, const AreaTable* tables, uint32_t table_count,
                                   uint32_t group_ws, uint32_t tail_blocks,
                                   uint32_t fixed_end)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS),
      m_dwMainBytes(m_page_size * m_dev_word_size),
      m_dwSpareBytes(m_spare_size * m_dev_word_size),
      m_dwPageBytes(m_dwMainBytes + m_dwSpareBytes),
      m_tables(tables),
      m_table_count(table_count),
      m_group_ws(group_ws),
      m_tail_blocks(tail_blocks),
      m_fixed_end(fixed_end),
      m_dwBlockBytes(m_dwPageBytes * m_pages_per_blk),
      m_dwBlockMain(m_dwMainBytes * m_pages_per_blk) {}

Carrowell2Layout::~Carrowell2Layout() { m_pages.Release(); }

uint32_t Carrowell2Layout::tools_calculate_ecc(const uint8_t* data, uint32_t n) {
  const HammingParity parity = HammingParityGet(data, n);
  return parity.LinePairs(0, n > 4 ? 7 : 2) | parity.Columns() << 16;
}

void Carrowell2Layout::Store_Address_Into_Managment_Block(int dut, uint32_t slot, uint32_t block) {
  const uint32_t at = slot < 100 ? 10 + 4 * slot : slot < 200 ? 128 + 4 * (slot - 100) : 256 + 4 * (slot - 200);
  // A list longer than the page holds is cut at the page's end.
  if (!m_MgmtBuf_p[dut] || at + 4 > m_dwPageBytes) return;
  PutBe32(m_MgmtBuf_p[dut] + at, block * m_dwBlockMain);
}

void Carrowell2Layout::Store_ECC_Into_Managment_Block(int dut, uint32_t which, uint32_t code) {
  PutBe32(m_MgmtBuf_p[dut] + (which ? 252 : 124), code);
}

uint32_t Carrowell2Layout::Search_Valid_Block(int dut, uint32_t x) const {
  uint32_t y = x;
  for (uint32_t k; (k = ListedBetween(static_cast<uint32_t>(dut), y, y)) != 0;) y += k;
  return y;
}

uint32_t Carrowell2Layout::Assign_Dynamic_Region(int dut, uint32_t x, uint32_t n) const {
  uint32_t y = x;
  for (;;) {
    uint32_t f = 0;
    for (uint32_t o = 0; o < n; ++o)
      if (ListedBetween(static_cast<uint32_t>(dut), y + o, y + o)) f = o + 1;
    if (f == 0) return y;
    y += f;
  }
}

uint32_t Carrowell2Layout::SkipOne(uint32_t dut, uint32_t logical, uint32_t low) const {
  uint32_t phys = logical, lower = low;
  for (;;) {
    const uint32_t k = ListedBetween(dut, lower, phys);
    if (k == 0 || phys >= m_dev_blocks) return phys;
    lower = phys + 1;
    phys += k;
  }
}

void Carrowell2Layout::Capped(uint32_t logical, uint32_t phys[4], uint32_t low, uint32_t cap) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t p = SkipOne(d, logical, low);
    phys[d] = p < cap ? p : cap;
    if (phys[d] >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
}

bool Carrowell2Layout::InGroups(uint32_t logical, uint32_t& g, uint32_t& r) const {
  const uint32_t e = GroupBase(0);
  if (logical < e || logical >= GroupBase(m_dwGroupCount)) return false;
  g = (logical - e) / kGroupBlocks;
  r = (logical - e) % kGroupBlocks;
  return true;
}

void Carrowell2Layout::GroupTranslate(uint32_t logical, uint32_t phys[4]) {
  uint32_t g = 0, r = 0;
  InGroups(logical, g, r);
  const uint32_t e = GroupBase(g);
  if (r >= 68) return Capped(logical, phys, e + 68, e + 397);
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t a = m_dwGroupPair[d][g][0], b = m_dwGroupPair[d][g][1];
    if (r < 2) {
      phys[d] = a + r;
    } else if (r < 4) {
      phys[d] = b + r - 2;
    } else {
      const uint32_t p = SkipOne(d, b + r - 2, b + 2);
      phys[d] = p < e + 67 ? p : e + 67;
    }
  }
}

bool Carrowell2Layout::Initialize() {
  m_pages.Allocate(m_prog_api_p, uint64_t{m_dwPageBytes} * kDuts, 0xFF, "Unable to allocate management page memory",
                   __LINE__, THIS_MODULE);
  for (uint32_t d = 0; d < kDuts; ++d) m_MgmtBuf_p[d] = m_pages.Get() + std::size_t{m_dwPageBytes} * d;
  SettingsRead();
  if (uint64_t{m_dev_blocks} < uint64_t{m_fixed_end} + m_tail_blocks + uint64_t{kGroupBlocks} * m_dwGroupCount)
    HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Device too small for the Carrowell2 layout");
  if (m_dwPageBytes < 256) HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Page too small for the Carrowell2 management page");
  void* space = nullptr;
  const uint32_t size = m_prog_api_p->WorkSpaceGet(&space);
  m_pWorkSpace = static_cast<uint8_t*>(space);
  // The group areas, then the DUTs' copies of every area table.
  uint32_t need = m_group_ws + kGroupArea * m_dwGroupCount;
  for (uint32_t t = 0; t < m_table_count; ++t)
    if (m_tables[t].ws + 2 + 2 * kDuts > need) need = m_tables[t].ws + 2 + 2 * kDuts;
  if (!m_pWorkSpace || uint64_t{need} * m_dwBlockBytes > size)
    HOST_RAISE(m_prog_api_p, ERR_WORKSPACE, "Work space too small for the Carrowell2 tables");
  for (uint32_t g = 0; g < m_dwGroupCount; ++g)
    for (uint32_t i = 0; i < 6; ++i) {
      uint8_t* dest = WorkBlock(GroupWs(g) + i);
      m_prog_api_p->ImageBufGet((GroupBase(g) + kGroupBlock[i]) * m_dwBlockBytes, &dest, m_dwBlockBytes);
    }
  for (uint32_t t = 0; t < m_table_count; ++t)
    for (uint32_t i = 0; i < 2; ++i) {
      uint8_t* dest = WorkBlock(m_tables[t].ws + i);
      m_prog_api_p->ImageBufGet((m_tables[t].image_block + i) * m_dwBlockBytes, &dest, m_dwBlockBytes);
    }
  m_prog_api_p->SectorSelectSet(1, 65, 1);
  m_prog_api_p->SectorSelectCommit();
  return BadBlockMgr::Initialize();
}

void Carrowell2Layout::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_MgmtBuf_p[d]) {
      std::memset(m_MgmtBuf_p[d], 0xFF, m_dwPageBytes);
      std::memcpy(m_MgmtBuf_p[d], kSignature, 10);
      FixedSlotsPut(d);
    }
    if (!m_pWorkSpace) continue;
    for (uint32_t g = 0; g < m_dwGroupCount; ++g)
      std::memcpy(WorkBlock(GroupWs(g) + 6 * (d + 1)), WorkBlock(GroupWs(g)), std::size_t{m_dwBlockBytes} * 6);
    for (uint32_t t = 0; t < m_table_count; ++t)
      std::memcpy(WorkBlock(m_tables[t].ws + 2 + 2 * d), WorkBlock(m_tables[t].ws), std::size_t{m_dwBlockBytes} * 2);
  }
}

bool Carrowell2Layout::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const int dut = static_cast<int>(d);
    DynamicSlotsPut(d);
    std::memset(m_MgmtBuf_p[d] + 124, 0xFF, 4);
    Store_ECC_Into_Managment_Block(dut, 0, tools_calculate_ecc(m_MgmtBuf_p[d], 128));
    for (uint32_t g = 0; g < m_dwGroupCount; ++g) {
      const uint32_t e = GroupBase(g);
      const uint32_t a = Assign_Dynamic_Region(dut, e, 2);
      const uint32_t b = Assign_Dynamic_Region(dut, a + 2, 2);
      m_dwGroupPair[d][g][0] = a, m_dwGroupPair[d][g][1] = b;
      const uint32_t s = 100 + 6 * g;
      const uint32_t near = Search_Valid_Block(dut, e + 68);
      Store_Address_Into_Managment_Block(dut, s, a);
      Store_Address_Into_Managment_Block(dut, s + 1, b);
      Store_Address_Into_Managment_Block(dut, s + 2, e + 68);
      Store_Address_Into_Managment_Block(dut, s + 3, near);
      Store_Address_Into_Managment_Block(dut, s + 4, Search_Valid_Block(dut, near + 1));
      Store_Address_Into_Managment_Block(dut, s + 5, e + kGroupBlocks);
    }
    std::memset(m_MgmtBuf_p[d] + 252, 0xFF, 4);
    Store_ECC_Into_Managment_Block(dut, 1, tools_calculate_ecc(m_MgmtBuf_p[d] + 128, 128));
    for (uint32_t m = 0; m < m_bad_blk_cnt[d]; ++m)
      Store_Address_Into_Managment_Block(dut, 200 + m, m_bad_blk_list[d][m].block);
  }
  if (!m_pWorkSpace) return false;
  for (uint32_t g = 0; g < m_dwGroupCount; ++g)
    for (uint32_t t = 0; t < 3; ++t) {
      uint32_t table_copy[4], code_copy[4];
      for (uint32_t d = 0; d < kDuts; ++d) {
        table_copy[d] = GroupWs(g) + 6 * (d + 1) + kGroupTable[t];
        code_copy[d] = GroupWs(g) + 6 * (d + 1) + kGroupCode[t];
      }
      TableRewrite(table_copy[0], table_copy, code_copy, nullptr);
    }
  for (uint32_t t = 0; t < m_table_count; ++t) {
    const AreaTable& area = m_tables[t];
    uint32_t table_copy[4], code_copy[4], target[4];
    for (uint32_t d = 0; d < kDuts; ++d) {
      table_copy[d] = area.ws + 2 + 2 * d;
      code_copy[d] = area.ws + 3 + 2 * d;
      target[d] = m_dwRegionStart[d][area.region] + area.offset;
    }
    TableRewrite(table_copy[0], table_copy, code_copy, target);
  }
  return false;
}

void Carrowell2Layout::TableRewrite(uint32_t table_ws, const uint32_t table_copy[4], const uint32_t code_copy[4],
                                    const uint32_t* target) {
  for (uint32_t o = 0; o + 4 <= m_dwBlockBytes; o += 4) {
    const uint32_t v = GetBe32(WorkBlock(table_ws) + o);
    if (v == 0xFFFFFFFFu) continue;
    const uint32_t b = v / m_dwBlockMain;
    uint32_t phys[4];
    if (target) {
      std::memcpy(phys, target, sizeof phys);
    } else {
      // A word beyond the device is no address of it.
      if (b >= m_dev_blocks) continue;
      BlockNumTranslate(b, phys);
    }
    for (uint32_t m = 0; m < kDuts; ++m) {
      if (phys[m] == b) continue;
      const uint32_t moved = v + m_dwBlockMain * (phys[m] - b);
      uint8_t word[4];
      PutBe32(word, moved);
      std::memcpy(WorkBlock(table_copy[m]) + o, word, 4);
      PutBe32(WorkBlock(code_copy[m]) + o, tools_calculate_ecc(word, 4));
    }
  }
}

void Carrowell2Layout::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                   ImagePageInfo& info) {
  const auto own = [&](uint32_t (*ws)(uint32_t d, uint32_t arg), uint32_t arg) {
    if (page >= m_pages_per_blk || !m_pWorkSpace) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = WorkBlock(ws(d, arg)) + std::size_t{page} * m_dwPageBytes;
  };
  if ((block == 0 || block == 65) && page == 0) {
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_MgmtBuf_p[d];
    return;
  }
  for (uint32_t t = 0; t < m_table_count; ++t) {
    const uint32_t first = m_tables[t].image_block;
    if (block == first || block == first + 1)
      return own([](uint32_t d, uint32_t ws) { return ws + 2 * d; }, m_tables[t].ws + 2 + (block - first));
  }
  uint32_t g = 0, r = 0;
  if (InGroups(block, g, r))
    for (uint32_t i = 0; i < 6; ++i)
      if (r == kGroupBlock[i])
        return own([](uint32_t d, uint32_t ws) { return ws + 6 * d; }, GroupWs(g) + 6 + i);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
}
