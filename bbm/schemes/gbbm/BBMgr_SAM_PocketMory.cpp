#include "BBMgr_SAM_PocketMory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "PocketMoryECC.h"
#include "SourceFile.h"
#include "ose/dbgprintf.h"
#include "schemes/device/DeviceHostMemory.h"

namespace {

constexpr const char* kStartNames[7] = {"PocketMory 1 Start", "PocketMory 2 Start", "PocketMory 3 Start",
                                        "PocketMory 4 Start", "PocketMory 5 Start", "PocketMory 6 Start",
                                        "PocketMory 7 Start"};
constexpr const char* kEndNames[7] = {"PocketMory 1 End", "PocketMory 2 End", "PocketMory 3 End",
                                      "PocketMory 4 End", "PocketMory 5 End", "PocketMory 6 End",
                                      "PocketMory 7 End"};
constexpr const char* kLengthNames[7] = {"PocketMory 1 Length", "PocketMory 2 Length", "PocketMory 3 Length",
                                         "PocketMory 4 Length", "PocketMory 5 Length", "PocketMory 6 Length",
                                         "PocketMory 7 Length"};
constexpr const char* kOptionNames[7] = {"PocketMory 1 Option", "PocketMory 2 Option", "PocketMory 3 Option",
                                         "PocketMory 4 Option", "PocketMory 5 Option", "PocketMory 6 Option",
                                         "PocketMory 7 Option"};

constexpr const char* kTocShort = "Not enough blocks in TOC on DUT%d \n";
constexpr const char* kReservedShort = "Not enough blocks in VFS reserved area on DUT%d \n";
constexpr const char* kArea1Short = "Not enough good blocks in area 1 on DUT%d \n";
constexpr const char* kArea3Short = "Not enough good blocks in area 3 on DUT%d \n";
constexpr const char* kContextShort = "Not enough good blocks in area 5 on DUT%d \n";
// groupMap: one bit per eight blocks, 256 bytes.
constexpr uint32_t kGroupMapBlocks = 256 * 64;

uint8_t* PageNew(FlashProgAPI* api, uint8_t*& page, uint32_t bytes, uint16_t line) {
  if (!page) page = new (std::nothrow) uint8_t[bytes ? bytes : 1];
  if (!page) api->ExceptionThrow(ERR_RUNTIME, line, THIS_MODULE, "Unable to allocate memory");
  return page;
}

}  // namespace

BBMgr_SAMSUNG_Pocketmory::BBMgr_SAMSUNG_Pocketmory(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: ctor\n");
  for (uint32_t n = 0; n < kAreas; ++n) {
    m_startName[n] = kStartNames[n];
    m_endName[n] = kEndNames[n];
    m_lengthName[n] = kLengthNames[n];
    m_optionName[n] = kOptionNames[n];
  }
}

BadBlockMgr* BBMgr_SAMSUNG_Pocketmory::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_SAMSUNG_Pocketmory>(params);
}

BBMgr_SAMSUNG_Pocketmory::~BBMgr_SAMSUNG_Pocketmory() {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: dtor\n");
  for (uint32_t d = 0; d < kDuts; ++d) {
    DeviceHostFree(m_prog_api_p, m_blockMap[d]);
    delete[] m_pageBuf[d];
    for (VFLCxt*& cxt : m_cxt[d]) DeviceHostFree(m_prog_api_p, cxt);
  }
  delete[] m_blankPage;
}

bool BBMgr_SAMSUNG_Pocketmory::Initialize() {
  dbgprintf("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
  BadBlockMgr::Initialize();
  // The context page carries the whole context in its main area.
  if (m_mainarea_sz_bytes < kCxtBytes)
    m_prog_api_p->ExceptionThrow(ERR_CONFIG, __LINE__, THIS_MODULE, "Page too small for the VFL context.");
  SettingsRead();
  const uint32_t option = m_areaOption[0];
  m_dwTotBankNum = 1;
  if (option >> 24 & 0xFu) m_dwTotBankNum *= 2;
  if (option >> 28 & 0xFu) m_dwTotBankNum *= 2;
  m_planes = (option >> 16 & 0xFu) ? 2 : 1;
  m_bankBlocks = m_dev_blocks / m_dwTotBankNum;
  dbgprintf("m_dwTotBankNum = %d\n", static_cast<int>(m_dwTotBankNum));
  LayoutCheck();
  for (uint32_t j = 0; j < m_dwTotBankNum; ++j) {
    m_physBankStart[j] = j * m_bankBlocks;
    m_logBankStart[j] = j * (E(7) + 1);
  }
  ProgramSelect();
  BuffersAllocate();
  return true;
}

void BBMgr_SAMSUNG_Pocketmory::SettingsRead() {
  for (uint32_t n = 0; n < kAreas; ++n) {
    SFValueGetPrivate(m_startName[n], &m_areaStart[n], 287, THIS_MODULE);
    SFValueGetPrivate(m_endName[n], &m_areaEnd[n], 288, THIS_MODULE);
    SFValueGetPrivate(m_lengthName[n], &m_areaLength[n], 289, THIS_MODULE);
    SFValueGetPrivate(m_optionName[n], &m_areaOption[n], 290, THIS_MODULE);
    // An End of the device's block count would address the block past the end too.
    if (m_areaEnd[n] != 0xFFFFFFFFu && m_areaEnd[n] >= m_dev_blocks)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, 293, THIS_MODULE, "Partition End Address exceeds device size.");
  }
}

// The areas follow each other within the bank, each length inside its area; the Ends that
// bound a search or a budget lie inside their areas. Sums in 64 bits: no setting wraps.
void BBMgr_SAMSUNG_Pocketmory::LayoutCheck() {
  const auto s = [this](uint32_t n) { return uint64_t{S(n)}; };
  const auto e = [this](uint32_t n) { return uint64_t{E(n)}; };
  const auto l = [this](uint32_t n) { return uint64_t{L(n)}; };
  bool ok = m_bankBlocks >= 1 && m_bankBlocks <= kGroupMapBlocks;
  for (uint32_t n = 1; n < kAreas; ++n) ok = ok && s(n) + l(n) <= s(n + 1);
  ok = ok && s(7) + l(7) <= e(7) + 1 && e(7) < m_bankBlocks;
  for (uint32_t n : {2u, 4u, 6u}) ok = ok && s(n) + l(n) <= e(n) + 1 && e(n) < s(n + 1);
  ok = ok && s(5) < s(6) && s(7) - s(6) <= kBadListEntries;
  if (!ok)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "PocketMory area settings contradict each other.");
}

// Pads between the areas and after area 7 are left out, the context block selected. The
// context area's other candidates and the reserved area take no image data: the chosen
// candidate and the replacements land there. Every bank's system block carries its
// status page, and nothing past the last bank belongs to the layout.
void BBMgr_SAMSUNG_Pocketmory::ProgramSelect() {
  FlashProgAPI* api = m_prog_api_p;
  for (uint32_t n = kAreas; n >= 1; --n) {
    for (uint32_t j = 0; j < m_dwTotBankNum; ++j) {
      const uint32_t base = m_logBankStart[j];
      uint32_t pad, first;
      if (n == kAreas) {
        pad = E(7) - (S(7) + L(7)) + 1;
        first = base + S(7) + L(7);
      } else {
        pad = n == 1 ? S(1) : S(n) - (S(n - 1) + L(n - 1));
        first = base + S(n) - pad;
      }
      m_dwPad[n - 1] = pad;
      dbgprintf("dwBankCnt = %d, dwStart = %d, m_dwPad[%d] = %d\n", static_cast<int>(j), static_cast<int>(base),
                static_cast<int>(n - 1), static_cast<int>(pad));
      for (uint32_t i = 0; i < pad; ++i) api->SectorSelectSet(1, first + i, 0);
      api->SectorSelectSet(1, base + S(5), 1);
    }
    api->SectorSelectSet(1, 0, 1);
  }
  for (uint32_t j = 0; j < m_dwTotBankNum; ++j) {
    const uint32_t base = m_logBankStart[j];
    for (uint32_t b = S(5) + 1; b < S(7); ++b) api->SectorSelectSet(1, base + b, 0);
    api->SectorSelectSet(1, base, 1);
  }
  for (uint32_t b = m_dwTotBankNum * (E(7) + 1); b < m_img_blocks; ++b) api->SectorSelectSet(1, b, 0);
  api->SectorSelectCommit();
}

void BBMgr_SAMSUNG_Pocketmory::BuffersAllocate() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_blockMap[d])
      m_blockMap[d] =
          static_cast<uint32_t*>(DeviceHostAlloc(m_prog_api_p, m_dev_blocks * 4, 0xFF, __LINE__, THIS_MODULE));
    PageNew(m_prog_api_p, m_pageBuf[d], m_page_sz_bytes, __LINE__);
    for (uint32_t j = 0; j < m_dwTotBankNum; ++j)
      if (!m_cxt[d][j])
        m_cxt[d][j] = static_cast<VFLCxt*>(DeviceHostAlloc(m_prog_api_p, kCxtBytes, 0xFF, __LINE__, THIS_MODULE));
  }
  PageNew(m_prog_api_p, m_blankPage, m_page_sz_bytes, __LINE__);
  std::memset(m_blankPage, 0xFF, m_page_sz_bytes);
}

bool BBMgr_SAMSUNG_Pocketmory::CheckInitialBad(uint32_t block, uint32_t d) const {
  return !ListedBad(d, block);
}

uint32_t BBMgr_SAMSUNG_Pocketmory::BadInBank(uint32_t d, uint32_t j, uint32_t low, uint32_t high) const {
  return ListedBetween(d, m_physBankStart[j] + low, m_physBankStart[j] + high);
}

void BBMgr_SAMSUNG_Pocketmory::ShortReport(const char* format, uint32_t d) {
  char line[96];
  std::snprintf(line, sizeof line, format, static_cast<int>(SocketNumChange(d + 1)));
  m_prog_api_p->EvtLogPost(line);
  m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1);
}

bool BBMgr_SAMSUNG_Pocketmory::BadBlocksReadNotify() {
  // A refused power-up leaves nothing to translate.
  for (uint32_t* map : m_blockMap)
    if (map) std::fill(map, map + m_dev_blocks, kUnset);
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t j = 0; j < m_dwTotBankNum; ++j) {
      const uint32_t block = m_physBankStart[j];
      if (CheckInitialBad(block, d)) continue;
      EvtLogPostF("System block is bad, %d bad block in socket %d \n", static_cast<int>(block),
                  static_cast<int>(SocketNumChange(d + 1)));
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
    }
  if (!stop) MapBlocks();
  return stop;
}

void BBMgr_SAMSUNG_Pocketmory::MakeVFLCxtLs() {
  const uint32_t a = m_planes;
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t j = 0; j < m_dwTotBankNum; ++j) {
      VFLCxt& c = *m_cxt[d][j];
      std::memset(&c, 0xFF, sizeof c);
      const uint32_t pb = m_physBankStart[j];
      const auto bad = [&](uint32_t m) { return !CheckInitialBad(pb + m, d); };
      c.bankNo = j;
      for (uint32_t i = 0; i < 10; ++i) c.vbnList[i] = static_cast<uint16_t>(S(7) / a + i);
      c.reserved0 = 0;
      c.cxtSlot = 3;
      c.reserved1[0] = c.reserved1[1] = 0;
      uint32_t count = 0;
      // The reserved blocks' own states; the listed bad blocks then take the entries from 0.
      for (uint32_t m = S(6); m < S(7); ++m) {
        const bool b = bad(m);
        c.badList[m - S(6)] = b ? 0xFFFF : 0;
        count += b;
      }
      uint32_t listed = 0;
      const auto append = [&](uint32_t low, uint32_t end) {
        for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
          const uint32_t x = m_bad_blk_list[d][i].block;
          if (x < pb + low || x >= pb + end) continue;
          const uint32_t m = x - pb;
          ++count;
          if (listed < kBadListEntries) c.badList[listed++] = static_cast<uint16_t>(m);
          c.groupMap[m >> 6] = static_cast<uint8_t>(c.groupMap[m >> 6] & ~(1u << (7 - ((m >> 3) & 7))));
        }
      };
      append(S(4), S(5));
      // To the bank's end: blocks of the next bank are not this bank's.
      append(S(7), m_bankBlocks);
      // Candidate A is block S_5 + a·A.
      for (uint32_t m = S(5); m < S(6); m += a) {
        const bool b = bad(m);
        count += b;
        const uint32_t index = (m - S(5)) / a;
        if (index < kCandidates) c.cxtStatus[index] = b ? 1 : 0;
      }
      c.badCnt = static_cast<uint16_t>(count);
      c.badCntPlane = static_cast<uint16_t>(a == 1 ? count : count - count / 2);
      m_listed[d][j] = listed;
    }
}

void BBMgr_SAMSUNG_Pocketmory::MapBlocks() {
  // The buffers come last in Initialize: without them there is nothing to map into.
  if (!m_blankPage) return;
  MakeVFLCxtLs();
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::fill(m_blockMap[d], m_blockMap[d] + m_dev_blocks, kUnset);
    for (uint32_t j = 0; j < m_dwTotBankNum; ++j) MapBank(d, j);
  }
}

void BBMgr_SAMSUNG_Pocketmory::MapBank(uint32_t d, uint32_t j) {
  uint32_t* map = m_blockMap[d];
  VFLCxt& cxt = *m_cxt[d][j];
  const uint32_t lb = m_logBankStart[j], pb = m_physBankStart[j];
  const auto good = [&](uint32_t k) { return CheckInitialBad(pb + k, d); };
  const auto set = [&](uint32_t k, uint32_t at, bool writes) {
    if (k <= E(7)) map[lb + k] = (pb + at) | (writes ? 0 : kUnwritten);
  };
  for (uint32_t k = 0; k <= E(7); ++k) set(k, k, true);

  if (E(2) - S(2) - L(2) + 1 < BadInBank(d, j, S(2), E(2))) ShortReport(kTocShort, d);
  bool reserved_reported = false;
  if (E(6) - S(6) < BadInBank(d, j, S(4), E(4)) + BadInBank(d, j, S(7), E(7))) {
    ShortReport(kReservedShort, d);
    reserved_reported = true;
  }

  // The system block was reported at the power-up.
  if (!good(0)) set(0, 0, false);
  bool short1 = false;
  for (uint32_t k = S(1); k < S(1) + L(1); ++k)
    if (!good(k)) set(k, k, false), short1 = true;
  if (short1) ShortReport(kArea1Short, d);

  // TOC: its blocks on the area's good blocks in order.
  uint32_t m = S(2);
  for (uint32_t i = 0; i < std::max<uint32_t>(L(2), 1); ++i) {
    while (m <= E(2) && !good(m)) ++m;
    if (m <= E(2))
      set(S(2) + i, m++, true);
    else
      set(S(2) + i, E(2), false);
  }

  // Area 3: good pairs packed from its start; a block left over keeps its own block when
  // that is good and no pair took it.
  uint32_t next = S(3);
  int64_t last_taken = -1;
  for (m = S(3); m <= S(3) + L(3) && m + 1 < S(4); m += 2)
    if (good(m) && good(m + 1)) {
      set(next++, m, true);
      set(next++, m + 1, true);
      last_taken = m + 1;
    }
  bool short3 = false;
  for (uint32_t k = next; k < S(3) + L(3); ++k) {
    const bool own = good(k) && int64_t{k} > last_taken;
    set(k, k, own);
    short3 = short3 || !own;
  }
  if (short3) ShortReport(kArea3Short, d);

  // Areas 4 and 7: a bad block goes to the reserved block of its list entry, which must be
  // good and inside the reserved area.
  const auto replace = [&](uint32_t b, bool programmed) {
    if (good(b)) return set(b, b, true);
    uint32_t k = 0;
    while (k < m_listed[d][j] && cxt.badList[k] != b) ++k;
    const bool listed = k < m_listed[d][j];
    const uint32_t at = listed ? S(6) + k : b;
    const bool usable = listed && at <= E(6) && good(at);
    set(b, at, usable);
    if (!usable && programmed && !reserved_reported) {
      ShortReport(kReservedShort, d);
      reserved_reported = true;
    }
  };
  for (m = S(4); m <= S(4) + L(4); m += 2)
    for (uint32_t b : {m, m + 1})
      if (b < S(5)) replace(b, b < S(4) + L(4));

  uint32_t chosen = 0;
  while (chosen < kCandidates && cxt.cxtStatus[chosen] != 0) ++chosen;
  if (chosen < kCandidates) {
    cxt.cxtSlot = (chosen + 3) % kCandidates;
    set(S(5), S(5) + m_planes * chosen, true);
  } else {
    set(S(5), S(5), false);
    ShortReport(kContextShort, d);
  }

  for (m = S(7); m <= S(7) + L(7); m += 2)
    for (uint32_t b : {m, m + 1})
      if (b <= E(7)) replace(b, b < S(7) + L(7));
}

void BBMgr_SAMSUNG_Pocketmory::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  const bool inside = m_dwTotBankNum && uint64_t{logical} < uint64_t{m_dwTotBankNum} * (uint64_t{E(7)} + 1);
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t entry = inside && m_blockMap[d] ? m_blockMap[d][logical] : kUnset;
    if (entry == kUnset)
      m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, THIS_MODULE, "Block outside the PocketMory layout.");
    phys[d] = entry & ~kUnwritten;
  }
}

void BBMgr_SAMSUNG_Pocketmory::enc_mult(uint8_t byte, uint8_t* reg) {
  const uint8_t f = static_cast<uint8_t>(reg[0] ^ byte);
  for (uint32_t j = 0; j + 1 < kPocketMoryEccBytes; ++j)
    reg[j] = static_cast<uint8_t>(reg[j + 1] ^ PocketMoryECC.TableByte(f, j));
  reg[kPocketMoryEccBytes - 1] = PocketMoryECC.TableByte(f, kPocketMoryEccBytes - 1);
}

void BBMgr_SAMSUNG_Pocketmory::enc_reg(uint32_t len, const uint8_t* data, uint8_t* out) {
  uint8_t reg[kPocketMoryEccBytes] = {};
  for (uint32_t i = 0; i < len; ++i) enc_mult(data[i], reg);
  std::memcpy(out, reg, kPocketMoryEccBytes);
}

void BBMgr_SAMSUNG_Pocketmory::MakeSpareData(const uint8_t* main, uint8_t* spare, uint8_t type) {
  static constexpr uint8_t kHead[4] = {0xFF, 0x00, 0xFF, 0xFF};
  std::memcpy(spare, kHead, std::min<uint32_t>(4, m_spare_sz_bytes));
  uint32_t sectors = 0, at = 0;
  if (m_mainarea_sz_bytes == 2048 && m_spare_sz_bytes >= 64) sectors = 4, at = 16;
  if (m_mainarea_sz_bytes == 4096 && m_spare_sz_bytes >= 128) sectors = 8, at = 24;
  if (!sectors) return;
  spare[8] = type ? 0x00 : 0xFF;
  for (uint32_t i = 0; i < sectors; ++i) {
    enc_reg(512, main + 512 * i, spare + at + 8 * i);
    spare[at + 8 * i + 7] = 0x00;
  }
  // The spare's own code covers the sector codes, so it comes last.
  const uint32_t tail = at + 8 * sectors;
  uint8_t block[512];
  std::memset(block, 0xFF, sizeof block);
  std::memcpy(block, spare + 4, tail - 4);
  enc_reg(512, block, spare + tail);
  spare[tail + 7] = 0x00;
  std::memcpy(spare + tail + 8, spare + tail, 8);
}

void BBMgr_SAMSUNG_Pocketmory::CxtBytes(const VFLCxt& c, uint8_t* out) {
  const auto put16 = [&out](uint16_t v) {
    *out++ = static_cast<uint8_t>(v);
    *out++ = static_cast<uint8_t>(v >> 8);
  };
  const auto put32 = [&put16](uint32_t v) {
    put16(static_cast<uint16_t>(v));
    put16(static_cast<uint16_t>(v >> 16));
  };
  put32(c.bankNo);
  for (uint16_t v : c.vbnList) put16(v);
  put16(c.reserved0);
  put32(c.cxtAge);
  put32(c.cxtSlot);
  put16(c.badCnt);
  for (uint16_t v : c.reserved1) put16(v);
  put16(c.badCntPlane);
  for (uint16_t v : c.badList) put16(v);
  std::memcpy(out, c.groupMap, sizeof c.groupMap);
  std::memcpy(out + sizeof c.groupMap, c.cxtStatus, sizeof c.cxtStatus);
}

void BBMgr_SAMSUNG_Pocketmory::StatusPage(uint32_t d, uint32_t j) {
  uint8_t* page = m_pageBuf[d];
  std::memset(page, 0xFF, m_page_sz_bytes);
  std::memcpy(page, m_cxt[d][j]->cxtStatus, kCandidates);
  MakeSpareData(page, page + m_mainarea_sz_bytes, 0);
}

void BBMgr_SAMSUNG_Pocketmory::ContextPage(uint32_t d, uint32_t j) {
  uint8_t* page = m_pageBuf[d];
  std::memset(page, 0xFF, m_page_sz_bytes);
  std::memset(page, 0x00, m_mainarea_sz_bytes);
  CxtBytes(*m_cxt[d][j], page);
  MakeSpareData(page, page + m_mainarea_sz_bytes, 1);
}

void BBMgr_SAMSUNG_Pocketmory::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                           ImagePageInfo& info) {
  void (BBMgr_SAMSUNG_Pocketmory::*own)(uint32_t, uint32_t) = nullptr;
  uint32_t bank = 0;
  for (uint32_t j = 0; j < m_dwTotBankNum && !own; ++j) {
    if (block == m_logBankStart[j] && page == kStatusPage) own = &BBMgr_SAMSUNG_Pocketmory::StatusPage;
    else if (block == m_logBankStart[j] + S(5) && page == 0) own = &BBMgr_SAMSUNG_Pocketmory::ContextPage;
    bank = j;
  }
  if (own) {
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) {
      (this->*own)(d, bank);
      data[d] = m_pageBuf[d];
    }
  } else {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    if (data[0] && std::memcmp(data[0], m_blankPage, m_page_sz_bytes) == 0) {
      for (uint32_t d = 0; d < kDuts; ++d) data[d] = nullptr;
      return;
    }
  }
  if (block >= m_dev_blocks) return;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t entry = m_blockMap[d] ? m_blockMap[d][block] : kUnset;
    if (entry == kUnset || !(entry & kUnwritten)) continue;
    if (mode == DATA_MODE_GANG) {
      for (uint32_t e = 1; e < kDuts; ++e) data[e] = data[0];
      mode = DATA_MODE_SET;
    }
    data[d] = nullptr;
  }
}

BB_SCHEME_MODULE(111, "Samsung PocketMory Filesystem", BBMgr_SAMSUNG_Pocketmory::Construct)
