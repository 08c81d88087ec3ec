/*
 * Reads a partition table from the special settings, programs only the blocks that hold partition
 * data, and writes a header describing the partitions into the first page of block 0. Initialize
 * loads and checks the table and sets the selection. When the bad blocks are known,
 * BadBlocksReadNotify has GenerateHead build one header per DUT from translated block numbers.
 * PageDataGet then wraps that header in a page with its spare bytes and parity.
 */
#include "BBMgr_Skip_Quell.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "DeviceHostMemory.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ecc/Bch.h"

// Entry j of the header takes its name from here and its numbers from partition slot j, so the
// order has to match the slots.
const char* const BBMgr_Skip_Quell::kEntryNames[kEntries] = {"boot1", "boot2", "ctrl",  "nvdata", "k0",
                                                              "k1",    "root0", "root1", "QuellFS"};

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

BBMgr_Skip_Quell::BBMgr_Skip_Quell(BB_SCHEME_CTOR_PARAMS) : BBMgr_Skip(BB_SCHEME_CTOR_ARGS) {
  for (uint32_t i = 0; i < kSlots; ++i) m_part_start[i] = m_part_end[i] = 0xFFFFFFFFu, m_part_length[i] = 0;
}

BadBlockMgr* BBMgr_Skip_Quell::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_Quell>(params); }

BBMgr_Skip_Quell::~BBMgr_Skip_Quell() {
  for (uint8_t*& page : m_HeadPageBuf_p) DeviceHostFree(m_prog_api_p, page);
  DeviceHostFree(m_prog_api_p, m_HeadBuf_p);
}

// Both ends are inclusive. Signed 64-bit values let an empty range, such as last = first - 1 with
// first = 0, fall through the loop without wrapping.
void BBMgr_Skip_Quell::Deselect(int64_t first, int64_t last) {
  if (first < 0) first = 0;
  if (last >= int64_t{m_dev_blocks}) last = int64_t{m_dev_blocks} - 1;
  for (int64_t b = last; b >= first; --b) m_prog_api_p->SectorSelectSet(1, static_cast<uint32_t>(b), 0);
}

bool BBMgr_Skip_Quell::Initialize() {
  // Calls the BadBlockMgr step directly, so an Initialize of BBMgr_Skip is not run.
  BadBlockMgr::Initialize();
  for (uint32_t n = 1; n <= kSlots; ++n) {
    char name[48];
    // Clears each slot before the settings are read, so values from an earlier run do not carry
    // over.
    m_part_start[n - 1] = m_part_end[n - 1] = 0xFFFFFFFFu, m_part_length[n - 1] = 0;
    std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(n));
    m_prog_api_p->SFValueGet(name, &m_part_start[n - 1]);
    std::snprintf(name, sizeof name, "QMP Partition %d End", static_cast<int>(n));
    m_prog_api_p->SFValueGet(name, &m_part_end[n - 1]);
    std::snprintf(name, sizeof name, "QMP Partition %d Length", static_cast<int>(n));
    m_prog_api_p->SFValueGet(name, &m_part_length[n - 1]);
  }
  const auto data_end = [this](uint32_t i) { return int64_t{m_part_start[i]} + m_part_length[i]; };
  for (uint32_t i = kSlots; i-- > 0;) {
    int64_t gap = 0;
    if (!Used(i)) {
      if (i > 0 && Used(i - 1)) {
        // An empty slot after a used one leaves out all blocks behind that partition's data: data
        // ending before block 900 of 1024 gives a gap of 124, blocks 900-1023.
        gap = int64_t{m_dev_blocks} - data_end(i - 1);
        Deselect(int64_t{m_dev_blocks} - gap, int64_t{m_dev_blocks} - 1);
      }
    } else {
      if (i == kSlots - 1) Deselect(data_end(i), int64_t{m_dev_blocks} - 1);
      // The first slot leaves out everything below it; a slot after an empty one has no
      // gap of its own to leave out.
      if (i == 0) gap = m_part_start[0];
      else if (Used(i - 1)) gap = int64_t{m_part_start[i]} - data_end(i - 1);
      // A partition whose data reaches past the next one's start leaves nothing out.
      if (gap > 0) Deselect(int64_t{m_part_start[i]} - gap, int64_t{m_part_start[i]} - 1);
    }
    m_part_gap[i] = gap > 0 ? static_cast<uint32_t>(gap) : 0;
    m_prog_api_p->SectorSelectCommit();
  }
  m_blocksize = m_pages_per_blk * m_mainarea_sz_bytes;
  // Block 0 carries the header page, so it stays selected even when the first partition starts
  // above it.
  m_prog_api_p->SectorSelectSet(1, 0, 1);
  m_prog_api_p->SectorSelectCommit();
  for (uint32_t i = 0; i + 1 < kSlots; ++i) {
    // The end is the partition's last block, so an end of 99 requires the next start to be 100.
    // Pairs with an empty slot are not checked.
    if (!Used(i) || !Used(i + 1) || m_part_start[i + 1] - 1 == m_part_end[i]) continue;
    m_prog_api_p->EvtLogPost("BBMgr_Skip_Quell::Initialize===> Partition table check failed!");
    char text[128];
    std::snprintf(text, sizeof text, "Partition %d start %d not contiguous with Parition %d end %d\n",
                  static_cast<int>(i + 1), static_cast<int>(m_part_start[i + 1]), static_cast<int>(i),
                  static_cast<int>(m_part_end[i]));
    m_prog_api_p->EvtLogPost(text);
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
  if (!m_HeadBuf_p) m_HeadBuf_p = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, kDuts * kHeaderBytes, 0x00, __LINE__, THIS_MODULE));
  for (uint32_t d = 0; d < kDuts; ++d)
    if (!m_HeadPageBuf_p[d]) m_HeadPageBuf_p[d] = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, m_page_sz_bytes, 0xFF, __LINE__, THIS_MODULE));
  return true;
}

void BBMgr_Skip_Quell::SwapEndianBuff_4BYTE(uint8_t* buffer, uint32_t bytes) {
  // Works on whole 4-byte groups; up to three bytes left at the end stay as they are.
  for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
    std::swap(buffer[i], buffer[i + 3]);
    std::swap(buffer[i + 1], buffer[i + 2]);
  }
}

// Needs the partition table and the bad-block data behind BlockNumTranslate. Only the first offset
// is translated; each later one is the previous offset plus its size, so the entries follow each
// other without a hole.
void BBMgr_Skip_Quell::GenerateHead() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* head = m_HeadBuf_p + std::size_t{kHeaderBytes} * d;
    std::memset(head, 0, kHeaderBytes);
    PutLe32(head, kMagic);
    PutLe32(head + 4, kEntries);
    uint32_t offset = 0, size = 0;
    for (uint32_t j = 0; j < kEntries; ++j) {
      uint32_t phys[4];
      if (j == 0) {
        BlockNumTranslate(m_part_start[0], phys);
        offset = m_blocksize * phys[d];
      } else {
        offset += size;
      }
      BlockNumTranslate(m_part_end[j], phys);
      // The size runs to the physical last block and so includes skipped bad blocks. With offset 0
      // and the last block translated to 2, it is 2 - 0 + 1 = 3 blocks, and the next entry starts
      // at block 3.
      size = m_blocksize * (phys[d] - (m_blocksize ? offset / m_blocksize : 0) + 1);
      uint8_t* entry = head + 8 + 28 * j;
      PutLe32(entry, offset);
      // This is the configured length without skipped blocks, so it can be smaller than the size
      // beside it.
      PutLe32(entry + 4, m_blocksize * m_part_length[j]);
      PutLe32(entry + 8, size);
      std::strncpy(reinterpret_cast<char*>(entry + 12), kEntryNames[j], 16);
    }
  }
}

bool BBMgr_Skip_Quell::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  // Runs only when the base lets the job go on, since translation depends on the bad blocks just
  // read.
  GenerateHead();
  return false;
}

int BBMgr_Skip_Quell::bch_ecc(const uint8_t* data, int data_bytes, uint8_t* parity, int parity_bytes, int t) {
  // With 512 data and 13 parity bytes only t = 8 passes: (104 + 4096 - 104) / 8 = 512. Other
  // combinations return -1 and leave parity untouched.
  if (data_bytes != (8 * parity_bytes + 4096 - 13 * t) / 8 || data_bytes != 512 || parity_bytes != 13) return -1;
  BCH_KRVS_ParityGet(data, parity);
  return 0;
}

void BBMgr_Skip_Quell::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                   ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_GANG;
  if (block != 0 || page != 0 || !m_HeadBuf_p) return;
  mode = DATA_MODE_SET;
  // Main and spare are cut into four slices. For 2048 + 64 bytes these are 512 and 16, and each
  // 13-byte parity starts at byte 3 of its slice and ends exactly with it.
  const uint32_t main_quarter = m_mainarea_sz_bytes / 4, spare_quarter = m_spare_sz_bytes / 4;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* p = m_HeadPageBuf_p[d];
    // The page is rebuilt for each request, so bytes not set below read as erased.
    std::memset(p, 0xFF, m_page_sz_bytes);
    std::memcpy(p, m_HeadBuf_p + std::size_t{kHeaderBytes} * d,
                kHeaderBytes < m_mainarea_sz_bytes ? kHeaderBytes : m_mainarea_sz_bytes);
    uint8_t* spare = p + m_mainarea_sz_bytes;
    if (m_spare_sz_bytes >= 3) spare[1] = 0x85, spare[2] = 0x19;
    // Only quarters that hold a whole sector and its parity are coded.
    if (main_quarter >= 512 && spare_quarter >= 16)
      for (uint32_t q = 0; q < 4; ++q) bch_ecc(p + main_quarter * q, 512, spare + spare_quarter * q + 3, 13, 8);
    data[d] = p;
  }
}

BB_SCHEME_MODULE(267, "Skip Quell", BBMgr_Skip_Quell::Construct)
