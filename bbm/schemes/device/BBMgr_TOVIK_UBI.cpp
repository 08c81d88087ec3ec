#include "BBMgr_TOVIK_UBI.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "Bch4Gf14.h"
#include "DeviceHostMemory.h"
#include "ErrorCodes.h"
#include "ProgAPI.h"
#include "Raise.h"
#include "ecc/Crc32.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr uint32_t kEcHeaderBytes = 64;
constexpr uint32_t kCrcBytes = 60;

uint32_t GetLe32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void PutBe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

BBMgr_TOVIKUBI::BBMgr_TOVIKUBI(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_TOVIKUBI::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_TOVIKUBI>(params); }

BBMgr_TOVIKUBI::~BBMgr_TOVIKUBI() {
  for (uint32_t*& map : m_dwBlockMap) DeviceHostFree(m_prog_api_p, map);
  for (uint8_t*& page : m_EcPageBuf_p) DeviceHostFree(m_prog_api_p, page);
  DeviceHostFree(m_prog_api_p, m_BlankPageBuf_p);
}

uint32_t BBMgr_TOVIKUBI::crc32(uint32_t crc, const uint8_t* bytes, uint32_t length) {
  return Crc32Update(crc, bytes, length);
}

void BBMgr_TOVIKUBI::SwapEndianBuff(uint8_t* buffer, uint32_t bytes) {
  for (uint32_t i = 0; i + 2 <= bytes; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

void BBMgr_TOVIKUBI::SwapBuff(uint8_t* buffer, uint32_t bytes) {
  for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
    std::swap(buffer[i], buffer[i + 3]);
    std::swap(buffer[i + 1], buffer[i + 2]);
  }
}

void BBMgr_TOVIKUBI::CalculateECC(const uint8_t* data, uint8_t* parity, int m, int n, int k, int t, int data_bytes,
                                  int parity_bytes) {
  Bch4Gf14Encode(data, parity, m, n, k, t, data_bytes, parity_bytes);
}

void BBMgr_TOVIKUBI::CalculateSpareData(uint8_t* page, uint8_t* spare) {
  (void)spare;
  Bch4Gf14SpareFill(page, m_page_size * m_dev_word_size, m_spare_sz_bytes, false);
}

void BBMgr_TOVIKUBI::EcPageBuild(uint32_t i) {
  const uint32_t page_bytes = (m_page_size + m_spare_size) * m_dev_word_size;
  uint8_t seq[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t* dest = seq;
  m_prog_api_p->ImageBufGet((m_PartInfo[i].LStart + 1) * m_pages_per_blk * page_bytes + 24, &dest, 4);
  if (m_EcPageBuf_p[i]) return;
  uint8_t* page = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, m_page_sz_bytes, 0xFF, __LINE__, THIS_MODULE));
  m_EcPageBuf_p[i] = page;
  // The header in its published order: big-endian fields.
  uint8_t header[kEcHeaderBytes] = {};
  std::memcpy(header, "UBI#", 4);
  header[4] = 1;
  PutBe32(header + 16, 2048);
  PutBe32(header + 20, 4096);
  // The sequence bytes lie in the page as in the image, so the published field is reversed.
  for (uint32_t b = 0; b < 4; ++b) header[24 + b] = seq[3 - b];
  PutBe32(header + kCrcBytes, crc32(0xFFFFFFFFu, header, kCrcBytes));
  // The page holds every 32-bit word of the header byte-reversed.
  SwapBuff(header, kEcHeaderBytes);
  std::memcpy(page, header, kEcHeaderBytes);
  CalculateSpareData(page, page + m_mainarea_sz_bytes);
  if (m_dev_word_size == 2) SwapEndianBuff(page, m_page_sz_bytes);
}

bool BBMgr_TOVIKUBI::Initialize() {
  BadBlockMgr::Initialize();
  std::memset(m_Blank_info, 0, sizeof m_Blank_info);
  blankdatacheck = currentblocknum = 0;
  uint8_t count[4] = {};
  uint8_t records[kMaxPartitions * 16];
  std::memset(records, 0, sizeof records);
  uint8_t* dest = count;
  m_prog_api_p->ImageBufGet(4, &dest, 4);
  dest = records;
  m_prog_api_p->ImageBufGet(512, &dest, sizeof records);
  dest = IsUBIFS;
  m_prog_api_p->ImageBufGet(752, &dest, kMaxPartitions);
  m_num_partitions = GetLe32(count);
  if (m_dev_word_size == 2) SwapEndianBuff(records, sizeof records);
  for (uint32_t i = 0; i < kMaxPartitions; ++i) {
    const uint8_t* r = records + 16 * i;
    m_PartInfo[i] = {GetLe32(r), GetLe32(r + 4), GetLe32(r + 8), GetLe32(r + 12)};
  }
  m_dwHeaderBlks = 1;
  m_tot_img_blks = 1;
  for (uint32_t i = 0; i < Partitions() && m_PartInfo[i].LSize != 0; ++i) m_tot_img_blks += m_PartInfo[i].LSize;
  if (m_num_partitions == 0) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image Error: Number of Partitions set to 0.");
  m_tot_real_img_blks = m_tot_img_blks;

  m_prog_api_p->SectorSelectSet(1, 0, 0);
  m_prog_api_p->SectorSelectCommit();
  for (uint32_t i = 0; i < Partitions(); ++i) {
    if (!Ubi(i)) continue;
    const PartInfo& p = m_PartInfo[i];
    for (uint32_t b = p.LStart + 1; b <= p.LStart + p.LSize && b < m_img_blocks; ++b)
      m_prog_api_p->SectorSelectSet(1, b, 1);
    m_prog_api_p->SectorSelectCommit();
    const uint32_t start = m_tot_img_blks, end = start + BlankCount(i);
    if (start >= m_img_blocks) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: dwSt < m_img_blocks");
    if (end >= m_img_blocks) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: dwEnd < m_img_blocks");
    m_Blank_info[i] = {start, end};
    for (uint32_t b = start; b < end; ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
    m_prog_api_p->SectorSelectCommit();
    m_tot_img_blks = end;
  }
  for (uint32_t b = m_tot_img_blks; b < m_img_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  for (uint32_t*& map : m_dwBlockMap)
    if (!map) map = static_cast<uint32_t*>(DeviceHostAlloc(m_prog_api_p, m_img_blocks * 4, 0xFF, __LINE__, THIS_MODULE));
  for (uint32_t i = 0; i < Partitions(); ++i)
    if (IsUBIFS[i] == 1) EcPageBuild(i);
  if (!m_BlankPageBuf_p) m_BlankPageBuf_p = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, m_page_sz_bytes, 0xFF, __LINE__, THIS_MODULE));
  return true;
}

void BBMgr_TOVIKUBI::MapBlocks() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t* map = m_dwBlockMap[d];
    std::memset(map, 0xFF, std::size_t{m_img_blocks} * 4);
    for (uint32_t i = 0; i < Partitions(); ++i) {
      const PartInfo& p = m_PartInfo[i];
      if (p.LSize == 0) continue;
      if (p.PSize && ListedBetween(d, p.PStart, p.PStart + p.PSize - 1) > p.PSize - p.LSize) {
        char text[64];
        std::snprintf(text, sizeof text, "Not enough blocks in partition %d on SKT %d \n", static_cast<int>(i),
                      static_cast<int>(4 - d));
        m_prog_api_p->EvtLogPost(text);
        m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1);
      }
      if (uint64_t{p.LStart} + p.LSize + 1 >= m_dev_blocks)
        HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: endPart<m_dev_blocks");
      uint32_t phys = p.PStart;
      for (uint32_t b = p.LStart + 1; b <= p.LStart + p.LSize && b < m_img_blocks; ++b) {
        while (phys < m_dev_blocks && ListedBetween(d, phys, phys)) ++phys;
        // A range that runs out of the device leaves the rest unmapped.
        if (phys >= m_dev_blocks) break;
        map[b] = phys++;
      }
    }
    for (uint32_t i = 0; i < Partitions(); ++i) {
      if (!Ubi(i)) continue;
      const PartInfo& p = m_PartInfo[i];
      for (uint32_t k = 0; m_Blank_info[i].start + k < m_Blank_info[i].end; ++k) {
        uint32_t x = p.PStart + p.LSize + k, low = p.PStart;
        for (;;) {
          const uint32_t n = ListedBetween(d, low, x);
          if (n == 0 || x >= p.PStart + p.PSize) break;
          low = x + 1;
          x += n;
        }
        if (x < p.PStart + p.PSize && x < m_dev_blocks) map[m_Blank_info[i].start + k] = x;
      }
    }
  }
}

bool BBMgr_TOVIKUBI::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) MapBlocks();
  blankdatacheck = currentblocknum = 0;
  return stop;
}

void BBMgr_TOVIKUBI::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_img_blocks || !m_dwBlockMap[0]) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_dwBlockMap[d][logical];
}

bool BBMgr_TOVIKUBI::Erased(const uint8_t* page) const {
  for (uint32_t i = 0; i < m_page_sz_bytes; ++i)
    if (page[i] != 0xFF) return false;
  return true;
}

void BBMgr_TOVIKUBI::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                 ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const auto unmapped_out = [&] {
    for (uint32_t d = 0; d < kDuts; ++d) {
      if (m_dwBlockMap[d][block] != kAllOnes) continue;
      if (mode == DATA_MODE_GANG)
        for (uint32_t k = 1; k < kDuts; ++k) data[k] = data[0];
      mode = DATA_MODE_SET;
      data[d] = nullptr;
      dbgprintf("BBMgr_TOVIKUBI: block %d not mapped on DUT%d\n", static_cast<int>(block), static_cast<int>(d));
    }
  };
  for (uint32_t i = 0; i < Partitions(); ++i) {
    if (!Ubi(i)) continue;
    const PartInfo& p = m_PartInfo[i];
    if (block < m_tot_real_img_blks && block >= p.LStart + 1 && block <= p.LStart + p.LSize) {
      if (currentblocknum != block) blankdatacheck = currentblocknum = 0;
      if (page == 0 && Erased(data[0])) {
        for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_EcPageBuf_p[i];
        blankdatacheck = 1;
        currentblocknum = block;
      } else if (blankdatacheck == 1 && currentblocknum == block) {
        for (uint32_t d = 0; d < kDuts; ++d) data[d] = nullptr;
      }
      return unmapped_out();
    }
    if (block >= m_Blank_info[i].start && block < m_Blank_info[i].end) {
      const bool header = page == 0 && Erased(data[0]);
      for (uint32_t d = 0; d < kDuts; ++d) data[d] = header ? m_EcPageBuf_p[i] : nullptr;
      if (header) unmapped_out();
      return;
    }
  }
}

BB_SCHEME_MODULE(250, "TOVIK UBI Style", BBMgr_TOVIKUBI::Construct)
