#include "IceraLayout.h"

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "ProgAPI.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

const char* const IceraLayout::SPNAMEs_FILESYSTEMPRTs_START_BLK[kPartitions] = {
    "ICERA: Filesystem Start Block", "ICERA: Filesystem 2nd Partition Start Block",
    "ICERA: Filesystem 3rd Partition Start Block", "ICERA: Filesystem 4th Partition Start Block",
    "ICERA: Filesystem 5th Partition Start Block"};
const char* const IceraLayout::SPNAMEs_FILESYSTEMPRTs_DATABLKs[kPartitions] = {
    "ICERA: Filesystem 1st Partition Blocks", "ICERA: Filesystem 2nd Partition Blocks",
    "ICERA: Filesystem 3rd Partition Blocks", "ICERA: Filesystem 4th Partition Blocks",
    "ICERA: Filesystem 5th Partition Blocks"};

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

IceraLayout::IceraLayout(BB_SCHEME_CTOR_PARAMS, const char* class_name)
    : BadBlockMgr(BB_SCHEME_CTOR_ARGS), m_class_name(class_name) {}

IceraLayout::~IceraLayout() {
  dbgprintf("%s: dtor\n", m_class_name);
  m_pages.Release();
  if (m_BadBlockInfo_p) m_prog_api_p->MemFree(m_BadBlockInfo_p);
  m_BadBlockInfo_p = nullptr;
}

bool IceraLayout::PartitionInUse(uint32_t i) const {
  return m_dwFSPartStart[i] < SkipNumBlocks() && m_dwFSPartBlocks[i] != 0;
}

int IceraLayout::FindFSPartition(int block) const {
  const uint32_t b = static_cast<uint32_t>(block);
  for (uint32_t i = 0; i < kPartitions; ++i)
    if (PartitionInUse(i) && m_dwFSPartStart[i] <= b && b - m_dwFSPartStart[i] < m_dwFSPartBlocks[i])
      return static_cast<int>(i);
  return -1;
}

bool IceraLayout::Initialize() {
  dbgprintf("%s::Initialize ()\n", m_class_name);
  dbgprintf("m_mainarea_sz_bytes = #%d, m_spare_sz_bytes = #%d, m_page_sz_bytes = #%d\n",
            static_cast<int>(m_mainarea_sz_bytes), static_cast<int>(m_spare_sz_bytes),
            static_cast<int>(m_page_sz_bytes));
  BadBlockMgr::Initialize();
  m_dwNumHeaderCpy = 4, m_dwBootCodeBlocks = 1, m_dwBootCodeCopies = 4, m_dwImageFSStartBlock = 16;
  m_dwMaxBBallowedWithinHeaderArea = 0;
  m_prog_api_p->SFValueGet("ICERA: Header Copies", &m_dwNumHeaderCpy);
  m_prog_api_p->SFValueGet("ICERA: Boot Code Blocks", &m_dwBootCodeBlocks);
  m_prog_api_p->SFValueGet("ICERA: Boot Code Copies", &m_dwBootCodeCopies);
  m_prog_api_p->SFValueGet("ICERA: Filesystem Start Block", &m_dwImageFSStartBlock);
  m_prog_api_p->SFValueGet("ICERA: Max BB in Header Area", &m_dwMaxBBallowedWithinHeaderArea);
  const uint32_t n = NumBlocksProgGet();
  uint32_t found_start[kPartitions] = {}, found_blocks[kPartitions] = {};
  bool has_start[kPartitions] = {}, has_blocks[kPartitions] = {};
  for (uint32_t i = 0; i < kPartitions; ++i) {
    if (i > 0) has_start[i] = m_prog_api_p->SFValueGet(SPNAMEs_FILESYSTEMPRTs_START_BLK[i], &found_start[i]);
    has_blocks[i] = m_prog_api_p->SFValueGet(SPNAMEs_FILESYSTEMPRTs_DATABLKs[i], &found_blocks[i]);
  }
  const uint32_t h = m_dwNumHeaderCpy;
  if (m_dwMaxBBallowedWithinHeaderArea >= h - 1)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Too many BB allowed in header area!");

  for (uint32_t i = 0; i < kPartitions; ++i) {
    uint32_t start = m_dwImageFSStartBlock;
    if (i > 0) {
      start = n;
      if (has_start[i] && m_dwFSPartStart[i - 1] < found_start[i] && found_start[i] < n) start = found_start[i];
    }
    // A start at or past the end has no room: the partition is not in use.
    const uint32_t room = start < n ? n - start : 0;
    m_dwFSPartStart[i] = start;
    m_dwFSPartBlocks[i] = has_blocks[i] && found_blocks[i] != 0 && found_blocks[i] < room ? found_blocks[i] : room;
  }
  for (uint32_t j = 0; j < kPartitions; ++j) {
    m_iFSPartMaxBB[j] = static_cast<int32_t>(m_blk_bad_max);
    if (!PartitionInUse(j)) continue;
    for (uint32_t k = 0; k < kPartitions; ++k) {
      if (!(m_dwFSPartStart[k] < n && m_dwFSPartStart[k] > m_dwFSPartStart[j])) continue;
      const int64_t budget = int64_t{m_dwFSPartStart[k]} - (int64_t{m_dwFSPartStart[j]} + m_dwFSPartBlocks[j]);
      if (budget < 0) {
        dbgprintf("ERROR, current FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n",
                  static_cast<int>(j), static_cast<int>(m_dwFSPartStart[j]), static_cast<int>(m_dwFSPartBlocks[j]),
                  static_cast<int>(budget));
        dbgprintf("ERROR, next FS partition[#%d], start blok = #%d\n", static_cast<int>(k),
                  static_cast<int>(m_dwFSPartStart[k]));
        HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "FS partition settings overlapped!");
      }
      m_iFSPartMaxBB[j] = static_cast<int32_t>(budget);
      break;
    }
  }
  const uint64_t boot_end = uint64_t{h} + uint64_t{m_dwBootCodeBlocks} * m_dwBootCodeCopies;
  if (m_dwImageFSStartBlock < boot_end) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Filesystem start block error");
  m_dwBootSpareBlocks = m_dwImageFSStartBlock - static_cast<uint32_t>(boot_end);

  uint8_t* pages = m_pages.Allocate(m_prog_api_p, uint64_t{m_page_sz_bytes} * 3 * kDuts, 0xFF,
                                    "Unable to allocate page memory", __LINE__, THIS_MODULE);
  for (uint32_t d = 0; d < kDuts; ++d) {
    m_HeaderBuf_p[d] = pages + std::size_t{m_page_sz_bytes} * (3 * d);
    m_BBTBuf_p[d] = m_HeaderBuf_p[d] + m_page_sz_bytes;
    m_EccBuf_p[d] = m_BBTBuf_p[d] + m_page_sz_bytes;
  }

  const uint32_t f = m_dwImageFSStartBlock;
  for (uint32_t b = f - m_dwBootSpareBlocks; b < f && b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  for (uint32_t b = f; b < n; ++b)
    if (FindFSPartition(static_cast<int>(b)) < 0) m_prog_api_p->SectorSelectSet(1, b, 0);

  for (uint32_t d = 0; d < kDuts; ++d) m_bad_blk_cnt[d] = 0;
  m_dwRBAStart = m_dev_blocks - m_blk_bad_max;
  m_dwRBASize = m_blk_bad_max;
  m_dwUBAStart = 0;
  if (m_img_blocks > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks exceed device blks");
  if (m_dwUBAStart >= m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "UBA area exceeds device size.");
  if (m_dwRBAStart + m_dwRBASize > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "RBA area exceeds device size.");
  if (m_dwUBAStart >= m_dwRBAStart && m_dwRBAStart + m_dwRBASize >= m_dwUBAStart)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "UBA start block is in RBA area.");
  m_dwUBASize = m_dwRBAStart > m_dwUBAStart ? m_img_blocks - (m_dwRBASize + m_dwUBAStart) : m_img_blocks - m_dwUBAStart;
  m_prog_api_p->SectorSelectCommit();

  if (!m_BadBlockInfo_p) {
    m_BadBlockInfo_p = m_dev_blocks ? static_cast<uint8_t*>(m_prog_api_p->MemAlloc(m_dev_blocks)) : nullptr;
    if (!m_BadBlockInfo_p) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: m_BadBlockInfo_p");
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  }

  dbgprintf("%s:\n", m_class_name);
  dbgprintf("m_dwNumHeaderCpy = #%d, m_dwMaxBBallowedWithinHeaderArea = #%d\n", static_cast<int>(h),
            static_cast<int>(m_dwMaxBBallowedWithinHeaderArea));
  dbgprintf("m_dwBootCodeBlocks = #%d, m_dwBootCodeCopies = #%d, m_dwImageFSStartBlock = #%d\n",
            static_cast<int>(m_dwBootCodeBlocks), static_cast<int>(m_dwBootCodeCopies), static_cast<int>(f));
  for (uint32_t i = 0; i < kPartitions; ++i)
    if (PartitionInUse(i))
      dbgprintf("FS partition[#%d], start blok = #%d, used data blocks = #%d, bb max = #%d\n", static_cast<int>(i),
                static_cast<int>(m_dwFSPartStart[i]), static_cast<int>(m_dwFSPartBlocks[i]),
                static_cast<int>(m_iFSPartMaxBB[i]));
  return true;
}

void IceraLayout::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
  if (logical < m_dwNumHeaderCpy) return;
  if (logical < m_dwImageFSStartBlock) return BlockNumTranslate_Skip(logical, phys, m_dwNumHeaderCpy);
  const int i = FindFSPartition(static_cast<int>(logical));
  BlockNumTranslate_Skip(logical, phys, i < 0 ? m_dwImageFSStartBlock : m_dwFSPartStart[i]);
}

uint32_t IceraLayout::CalculateChecksumI4(const uint8_t* data, int bytes) {
  uint32_t sum = 0;
  for (int i = 0; i + 4 <= bytes; i += 4) sum += uint32_t{data[i + 1]} * 65536 + uint32_t{data[i]} * 256 + data[i + 2];
  while (sum >> 16) sum = (sum & 0xFFFF) | (sum >> 16);
  return ~sum;
}

void IceraLayout::HeaderBuild(uint32_t dut, uint32_t block, const uint8_t* image, const uint32_t boot_first[4][4]) {
  uint8_t* page = m_HeaderBuf_p[dut];
  std::memcpy(page, image, m_page_sz_bytes);
  BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 0);
  PutLe32(page + 16, m_dev_blocks);
  PutLe32(page + 20, block & 0xFF);
  for (uint32_t c = 0; c < 4; ++c) PutLe32(page + 24 + 4 * c, boot_first[c][dut]);
  HeaderFieldsPut(page, dut);
  PutLe32(page, CalculateChecksumI4(page + 4, 56));
}

void IceraLayout::BitmapBuild(uint32_t dut) {
  uint8_t* page = m_BBTBuf_p[dut];
  std::memset(page, 0x00, m_mainarea_sz_bytes);
  std::memset(page + m_mainarea_sz_bytes, 0xFF, m_page_sz_bytes - m_mainarea_sz_bytes);
  // Blocks beyond what the main area can hold are not recorded.
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i) {
    const uint32_t b = m_bad_blk_list[dut][i].block;
    if (b / 8 < m_mainarea_sz_bytes) page[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
  }
}

void IceraLayout::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const uint32_t h = m_dwNumHeaderCpy;
  if (block >= h) return;
  if (page <= 1 && m_EccBuf_p[0]) {
    const uint8_t* image = data[0];
    uint32_t boot_first[4][4] = {};
    if (page == 0)
      for (uint32_t c = 0; c < 4; ++c) BlockNumTranslate_Skip(h + c * m_dwBootCodeBlocks, boot_first[c], h);
    mode = DATA_MODE_SET;
    for (uint32_t d = 0; d < kDuts; ++d) {
      const uint8_t* built = m_BBTBuf_p[d];
      if (page == 0) {
        HeaderBuild(d, block, image, boot_first);
        built = m_HeaderBuf_p[d];
      } else {
        BitmapBuild(d);
      }
      uint8_t* coded = m_EccBuf_p[d];
      std::memcpy(coded, built, m_page_sz_bytes);
      PageCodesPut(coded);
      BBMgr_SwapEndian(coded, m_page_sz_bytes, nullptr, 0);
      data[d] = coded;
    }
  }
  if (m_dwMaxBBallowedWithinHeaderArea == 0) return;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (ListedBetween(d, block, block) == 0) continue;
    if (mode == DATA_MODE_GANG)
      for (uint32_t k = 1; k < kDuts; ++k) data[k] = data[0];
    mode = DATA_MODE_SET;
    data[d] = nullptr;
  }
}

bool IceraLayout::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  char text[160];
  const uint32_t h = m_dwNumHeaderCpy, f = m_dwImageFSStartBlock;
  for (uint32_t d = 0; d < kDuts && !stop; ++d) {
    uint32_t header_bad = 0, boot_bad = 0;
    int64_t part_bad[kPartitions] = {};
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      const uint32_t b = m_bad_blk_list[d][i].block;
      if (b < h) ++header_bad;
      if (b >= h && b < f) ++boot_bad;
      for (uint32_t k = 0; k < kPartitions; ++k)
        if (PartitionInUse(k) && b >= m_dwFSPartStart[k] &&
            int64_t{b} < int64_t{m_dwFSPartStart[k]} + m_dwFSPartBlocks[k] + m_iFSPartMaxBB[k])
          ++part_bad[k];
    }
    const int socket = static_cast<int>(4 - d);
    const auto fail = [&] {
      m_prog_api_p->EvtLogPost(text);
      if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) stop = true;
    };
    if (header_bad > m_dwMaxBBallowedWithinHeaderArea) {
      std::snprintf(text, sizeof text,
                    "There are too many bad blocks(%d) within header copy area on DUT%d, only #%d BB allowed\n",
                    static_cast<int>(header_bad), socket, static_cast<int>(m_dwMaxBBallowedWithinHeaderArea));
      fail();
    } else if (boot_bad > m_dwBootSpareBlocks) {
      std::snprintf(text, sizeof text,
                    "There are too many bad blocks(%d) within boot code copy area on DUT%d, only #%d BB allowed\n",
                    static_cast<int>(boot_bad), socket, static_cast<int>(m_dwBootSpareBlocks));
      fail();
    } else {
      for (uint32_t k = 0; k < kPartitions && !stop; ++k) {
        if (!PartitionInUse(k) || part_bad[k] <= m_iFSPartMaxBB[k]) continue;
        std::snprintf(text, sizeof text,
                      "There are too many bad blocks(%d) within FS partition(%d) on DUT%d, only #%d BB allowed\n",
                      static_cast<int>(part_bad[k]), static_cast<int>(k), socket, static_cast<int>(m_iFSPartMaxBB[k]));
        fail();
      }
    }
  }
  return stop;
}

int IceraLayout::BB_InitialHandleBBMark() {
  m_iLastTablePage = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int IceraLayout::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_dwNumHeaderCpy) return 0;
  block = index;
  page = 1;
  return 1;
}

void IceraLayout::ReadPageToDeviceOrder(uint32_t dut, uint16_t* read) {
  uint8_t* buffer = m_EccBuf_p[dut];
  std::memset(buffer, 0xFF, m_page_sz_bytes);
  BBTable_Flexmemcpy(buffer, reinterpret_cast<uint8_t*>(read), m_page_size + m_spare_size, 0);
  BBMgr_SwapEndian(buffer, m_page_sz_bytes, nullptr, 0);
}

int IceraLayout::BB_TableAnalyzeResult(int index, uint16_t** pages) {
  if (index < 0 || static_cast<uint32_t>(index) >= m_dwNumHeaderCpy || !m_EccBuf_p[0] || !m_BadBlockInfo_p) return 0;
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  const uint32_t active = LM_Phapi::ActiveDUTMaskGet();
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(active >> d & 1u) || !pages[d]) continue;
    ReadPageToDeviceOrder(d, pages[d]);
    if (!PageCodesIntact(index, d, m_EccBuf_p[d])) {
      m_prog_api_p->EvtLogPost("BB_TableAnalyzeResult ECC mismatch!\n");
      return 0;
    }
    ReadPageToDeviceOrder(d, pages[d]);
    const uint8_t* bitmap = m_EccBuf_p[d];
    for (uint32_t j = 0; j < m_mainarea_sz_bytes && 8 * j < m_dev_blocks; ++j)
      for (uint32_t k = 0; k < 8; ++k)
        if ((bitmap[j] >> k & 1u) && 8 * j + k < m_dev_blocks) m_BadBlockInfo_p[8 * j + k] |= static_cast<uint8_t>(1u << d);
  }
  m_iLastTablePage = index;
  return 1;
}

int IceraLayout::BB_GetBadBlockInfo(uint8_t* table) {
  if (!table || !m_BadBlockInfo_p || m_iLastTablePage != static_cast<int32_t>(m_dwNumHeaderCpy) - 1) return 0;
  std::memcpy(table, m_BadBlockInfo_p, m_dev_blocks);
  return 1;
}
