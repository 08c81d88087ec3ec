/*
 * Maps three fixed block areas around the bad blocks of each DUT and builds the system pages that
 * tell the target which blocks were skipped. Initialize reads the area sizes and sets the
 * selection; once the bad blocks are read, BadBlocksReadNotify builds maps and pages for each DUT.
 * BlockNumTranslate then answers from the maps, and PageDataGet puts the system pages in place of
 * the first image pages. The maps and the records come out of the same pass, so they agree on what
 * was skipped.
 */
#include "BBMgr_MirtekQ4_Skip.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "DeviceHostMemory.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ecc/ReedSolomon.h"

const char* const BBMgr_MirtekQ4_Skip::m_sBootDMSSSize = "Mirtek_Skip: Boot and DMSS Size (in blocks)";
const char* const BBMgr_MirtekQ4_Skip::m_sData1Size = "Mirtek_Skip: Data 1 Size (in blocks)";
const char* const BBMgr_MirtekQ4_Skip::m_sData2Size = "Mirtek_Skip: Data 2 Size (in blocks)";
const char* const BBMgr_MirtekQ4_Skip::m_nand_nfs_id = "ULVFS1S0";
const char* const BBMgr_MirtekQ4_Skip::m_ULVFS_SYS_VER = "ULVFS_SYS_FAT_100S";

namespace {

// GF(2^10) of x^10 + x^3 + 1, roots α^0 .. α^5.
using MirtekRS = rs::RSCode<10, 0x409, 0, 6>;
// Pins the generator at compile time, so a changed code parameter fails the build. Its constant
// term is the product of the six roots: 0 + 1 + 2 + 3 + 4 + 5 = 15.
static_assert(MirtekRS::kGenerator[5] == MirtekRS::Alpha(966) && MirtekRS::kGenerator[0] == MirtekRS::Alpha(15));

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
// Record p starts at 0xA00 + 0x800 * p. Its closing id at 0x7F8 takes the last 8 bytes of the
// 0x800, so the records lie end to end.
constexpr uint32_t kRecord = 0xA00, kRecordStep = 0x800, kRecordEnd = 0x7F8;

void PutLe32(uint8_t* p, uint32_t v) {
  for (uint32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLe32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t Reverse8(uint32_t b) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < 8; ++i) r |= (b >> i & 1u) << (7 - i);
  return r;
}

}  // namespace

BBMgr_MirtekQ4_Skip::BBMgr_MirtekQ4_Skip(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MirtekQ4_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_MirtekQ4_Skip>(params);
}

BBMgr_MirtekQ4_Skip::~BBMgr_MirtekQ4_Skip() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    DeviceHostFree(m_prog_api_p, m_SysData_p[d]);
    DeviceHostFree(m_prog_api_p, m_SysPage_p[d]);
    DeviceHostFree(m_prog_api_p, m_dwBlockMap[d]);
  }
}

bool BBMgr_MirtekQ4_Skip::Initialize() {
  // The system block is eight pages of four 528-byte sectors.
  if (m_page_sz_bytes != kSysPageBytes || m_pages_per_blk < kSysPages)
    HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Device geometry not supported by this scheme");
  m_dwBootDMSSSize = m_dwData1Size = m_dwData2Size = 0;
  m_prog_api_p->SFValueGet(m_sBootDMSSSize, &m_dwBootDMSSSize);
  m_prog_api_p->SFValueGet(m_sData1Size, &m_dwData1Size);
  m_prog_api_p->SFValueGet(m_sData2Size, &m_dwData2Size);
  // Each limit is the room of its area: 384 blocks from 0, 1024 - 384 = 640 from 384, and 2047 -
  // 1024 = 1023 from 1024.
  if (m_dwBootDMSSSize > 384) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Too many bytes in Boot and DMSS Code");
  if (m_dwData1Size > 640) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Data 1 Size too large");
  if (m_dwData2Size > 1023) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Data 2 Size too large");
  m_dwData1Start = 384, m_dwData2Start = 1024, m_dwData2End = 2047;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (!m_dwBlockMap[d]) m_dwBlockMap[d] = static_cast<uint32_t*>(DeviceHostAlloc(m_prog_api_p, m_dev_blocks * 4, 0xFF, __LINE__, THIS_MODULE));
  // Only blocks of the device take part in the selection.
  const auto deselect = [this](uint32_t first, uint32_t end) {
    for (uint32_t b = first; b < end && b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  };
  // Leaves out the unused tail of each area. Sizes of 100, 200 and 300 deselect blocks 100-383,
  // 584-1023 and 1324-2046.
  deselect(m_dwBootDMSSSize, m_dwData1Start);
  deselect(m_dwData1Start + m_dwData1Size, m_dwData2Start);
  deselect(m_dwData2Start + m_dwData2Size, m_dwData2End);
  // Block 0 carries the system pages, so it must be programmed even when a boot size of 0 has just
  // deselected it.
  m_prog_api_p->SectorSelectSet(1, 0, 1);
  m_prog_api_p->SectorSelectCommit();
  return BadBlockMgr::Initialize();
}

void BBMgr_MirtekQ4_Skip::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_dev_blocks || !m_dwBlockMap[0]) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = m_dwBlockMap[d][logical];
    // All ones marks a logical block without a physical one: a gap between areas, or a place
    // pushed past the end of the device.
    if (phys[d] == kAllOnes)
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "A bad block (unused) padding sector is being translated.");
  }
}

// Appends to the record of the current DUT, so fill_q4_system_parameters must have set
// m_CurSysData_p and zeroed the count at offset 8. Entries start at offset 12, which leaves room
// for (0x7F8 - 12) / 4 = 507; further blocks are dropped silently.
void BBMgr_MirtekQ4_Skip::add_bad_block(int area, int block) {
  uint8_t* record = m_CurSysData_p + kRecord + kRecordStep * static_cast<uint32_t>(area);
  const uint32_t n = GetLe32(record + 8);
  // The record ends where its closing id starts.
  if (12 + 4 * (n + 1) > kRecordEnd) return;
  PutLe32(record + 12 + 4 * n, static_cast<uint32_t>(block) * 16);
  PutLe32(record + 8, n + 1);
}

// Walks logical and physical numbers together, and only the physical one advances over a bad
// block. With block 1 bad, logical 0-3 from 0 map to 0, 2, 3, 4 and the result is 5. A bad block
// beyond the last one mapped is not recorded.
uint32_t BBMgr_MirtekQ4_Skip::MapArea(uint32_t dut, uint32_t first, uint32_t end, uint32_t from) {
  uint32_t* map = m_dwBlockMap[dut];
  uint32_t j = from;
  for (uint32_t i = first; i < end && i < m_dev_blocks; ++i) {
    while (j < m_dev_blocks && ListedBetween(dut, j, j)) {
      add_bad_block(getLogicalPartion(static_cast<int>(j)), static_cast<int>(j));
      ++j;
    }
    // Past the device nothing is mapped.
    map[i] = j < m_dev_blocks ? j : kAllOnes;
    ++j;
  }
  return j;
}

void BBMgr_MirtekQ4_Skip::MapBlocks(int dut) {
  const uint32_t d = static_cast<uint32_t>(dut);
  uint32_t* map = m_dwBlockMap[d];
  for (uint32_t b = 0; b < m_dev_blocks; ++b) map[b] = kAllOnes;
  // The result is one past the last block used, so exactly 384 still fits: block 383 was the last.
  // Anything above would run into the next area.
  if (MapArea(d, 0, m_dwBootDMSSSize, 0) > m_dwData1Start)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Device Block in block map exceeds device FS start.");
  if (MapArea(d, m_dwData1Start, m_dwData1Start + m_dwData1Size, m_dwData1Start) > m_dwData2Start)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Device Block in block map exceeds device FS start.");
  // The last area has no neighbour to run into; what does not fit on the device stays unmapped and
  // raises when translated.
  MapArea(d, m_dwData2Start, NumBlocksProgGet(), m_dwData2Start);
}

void BBMgr_MirtekQ4_Skip::init_system_block(int dut) {
  if (!m_SysData_p[dut] && !m_SysPage_p[dut]) {
    m_SysData_p[dut] = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, kSysDataBytes, 0xFF, __LINE__, THIS_MODULE));
    m_SysPage_p[dut] = static_cast<uint8_t*>(DeviceHostAlloc(m_prog_api_p, kSysPages * kSysPageBytes, 0xFF, __LINE__, THIS_MODULE));
  }
  // Buffers are kept between runs, so both are reset here; otherwise records of an earlier chip
  // would survive.
  std::memset(m_SysData_p[dut], 0xFF, kSysDataBytes);
  std::memset(m_SysPage_p[dut], 0xFF, kSysPages * kSysPageBytes);
}

void BBMgr_MirtekQ4_Skip::fill_q4_system_parameters(int dut) {
  uint8_t* s = m_CurSysData_p = m_SysData_p[dut];
  // The 19 bytes are the 18 characters and their terminator; the 8-byte ids below are copied
  // without one.
  std::memcpy(s, m_ULVFS_SYS_VER, 19);
  std::memcpy(s + 0x3E00, m_ULVFS_SYS_VER, 19);
  const uint32_t words[][2] = {{0x200, 3},      {0x204, 13},         {0x208, 11},     {0x210, 0x00010001},
                               {0x214, 16},     {0x218, 0x17F0},     {0x2B4, 0x00010001}, {0x2B8, 0x1800},
                               {0x2BC, 0x2800}, {0x358, 0x00010001}, {0x35C, 0x4000}, {0x360, 0x4000}};
  for (const auto& [at, v] : words) PutLe32(s + at, v);
  for (uint32_t p = 0; p < 3; ++p) {
    uint8_t* record = s + kRecord + kRecordStep * p;
    std::memcpy(record, m_nand_nfs_id, 8);
    PutLe32(record + 8, 0);
    std::memcpy(record + kRecordEnd, m_nand_nfs_id, 8);
  }
}

void BBMgr_MirtekQ4_Skip::ecc_gen_ecc(const uint8_t* written, uint8_t* parity) {
  MirtekRS::Remainder r;
  // Each byte becomes a 10-bit symbol, bit-reversed into the upper eight bits with the lower two
  // zero: 0x01 gives 0x80 << 2 = 0x200.
  for (uint32_t i = 0; i < 520; ++i) r.Feed(Reverse8(written[i]) << 2);
  // Four zero bits, then p5 .. p0, each from its bit 0 up; bytes filled from bit 7.
  std::memset(parity, 0, 8);
  // Four padding bits and six 10-bit coefficients make exactly 64 bits. Bit 0 of p5 therefore
  // lands in parity[0] as 0x08.
  uint32_t bit = 4;
  for (int k = 5; k >= 0; --k)
    for (uint32_t i = 0; i < 10; ++i, ++bit)
      if (r.Coefficient(static_cast<unsigned>(k)) >> i & 1u) parity[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
}

// The parity is taken over the reordered bytes, so the swap has to come first. Source bytes 0, 1,
// 2, 3 are written as 3, 2, 1, 0, and destination needs room for 528 bytes.
void BBMgr_MirtekQ4_Skip::shm_gen_ecc520(const uint8_t* source, uint8_t* destination) {
  for (uint32_t i = 0; i < 520; i += 4)
    for (uint32_t k = 0; k < 4; ++k) destination[i + k] = source[i + 3 - k];
  ecc_gen_ecc(destination, destination + 520);
}

void BBMgr_MirtekQ4_Skip::gen_nand_system_block_image(int dut) {
  const uint8_t* s = m_SysData_p[dut];
  for (uint32_t k = 0; k < kSysPages; ++k)
    for (uint32_t sector = 0; sector < 4; ++sector) {
      uint8_t input[520];
      std::memcpy(input, s + 2048 * k + 512 * sector, 512);
      std::memset(input + 512, 0xFF, 8);
      // Only the first sector of pages 0 and 1 carries data in its 8 extra bytes: four bytes from
      // offset 2000 of the same page. The rest stay 0xFF.
      if (sector == 0 && k <= 1) std::memcpy(input + 512, s + 2048 * k + 2000, 4);
      shm_gen_ecc520(input, m_SysPage_p[dut] + kSysPageBytes * k + kSectorBytes * sector);
    }
}

// The order matters: the reset clears old data, the fixed fields open empty records, mapping
// appends the bad blocks to them, and only then can the pages be encoded.
void BBMgr_MirtekQ4_Skip::BMPBufferGenerate() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    const int dut = static_cast<int>(d);
    init_system_block(dut);
    fill_q4_system_parameters(dut);
    MapBlocks(dut);
    gen_nand_system_block_image(dut);
  }
}

bool BBMgr_MirtekQ4_Skip::BadBlocksReadNotify() {
  const bool stop = BadBlockMgr::BadBlocksReadNotify();
  if (!stop) BMPBufferGenerate();
  return stop;
}

void BBMgr_MirtekQ4_Skip::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                      ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  if ((uint64_t{block} * m_pages_per_blk + page >= uint64_t{m_img_blocks} * m_pages_per_blk) ||
      block > NumBlocksProgGet() || page > m_pages_per_blk)
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  // The base supplies the image page first, and its pointers are replaced only for the system
  // pages. Each DUT then has its own data, which is why the mode changes from gang to set.
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != 0 || page >= kSysPages || !m_SysPage_p[0]) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_SysPage_p[d] + std::size_t{kSysPageBytes} * page;
}

BB_SCHEME_MODULE(118, "Mirtek Bad Block Management", BBMgr_MirtekQ4_Skip::Construct)
