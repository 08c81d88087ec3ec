/*
 * Places an image's boot, code and file-system partitions around each socket's bad blocks and
 * rewrites the control pages that depend on that placement. Initialize checks the image header
 * against the device, loads the partition tables and region maps and selects the blocks to
 * program. BadBlocksReadNotify then fills m_usedBlk and runs the table steps in a fixed order,
 * each going on from what the earlier ones took. BlockNumTranslate answers from the resulting
 * m_phyBlk, while PageDataGet patches pages from the remap records and m_virtIdx. Logical block 0
 * is a dummy block carrying a remark, by which BB_GetBadBlockInfo recognizes parts that were
 * programmed before.
 */
#include "BBMgr_MTK_JVR_V310.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "LM_Phapi.h"
#include "MTK4BitBCH.h"
#include "ose/dbgprintf.h"

namespace {

// Twelve 32-bit words; a region's map entries begin right behind them.
constexpr uint32_t kHeaderBytes = 48;
// Four 32-bit words per table entry. ValuesGet fills tImage as one run of words from startBlock
// on, so its fields must stay consecutive and in image order.
constexpr uint32_t kImageBytes = 16;
constexpr uint32_t kFeatureSet = 0, kFdmVer = 0x500, kEccVer = 3, kImexVer = 1;
// A slot is the low byte of a map entry, so 256 cursors cover every value it can have.
constexpr uint32_t kSlots = 256;

// The sum is formed in 64 bits. A divisor of zero answers 0; 2049 bytes in pages of 2048 give 2.
uint32_t CeilDiv(uint64_t a, uint64_t b) { return b ? static_cast<uint32_t>((a + b - 1) / b) : 0; }

}  // namespace

// Both indicators are looked for at the same byte offset; they differ only in the value expected
// there.
const uint32_t BBMgr_MTK_JVR_V310::BI_OFFSET[2] = {0x200, 0x200};
// Entry 0 is the erased value, entry 1 the remark value. The array is not const because Initialize
// may replace entry 1, and being static it holds that value for every instance.
uint16_t BBMgr_MTK_JVR_V310::GOOD_BI[2] = {0xFFFF, 0x1234};
const char BBMgr_MTK_JVR_V310::REMARK_PATTERN[15] = "REMARKED BLOCK";

BBMgr_MTK_JVR_V310::BBMgr_MTK_JVR_V310(BB_SCHEME_CTOR_PARAMS) : BBMgr_Qualcomm(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_MTK_JVR_V310::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_MTK_JVR_V310>(params);
}

// Each pointer is tested before it is released, so an object whose Initialize stopped halfway can
// be destroyed as well.
BBMgr_MTK_JVR_V310::~BBMgr_MTK_JVR_V310() {
  FlashProgAPI* api = m_prog_api_p;
  const auto free = [api](auto*& p) {
    if (p) api->MemFree(p);
    p = nullptr;
  };
  const uint32_t fs = m_fsImageCnt;
  for (uint32_t d = 0; d < kDuts; ++d) {
    free(m_phyBlk[d]), free(m_virtIdx[d]), free(m_usedBlk[d]), free(m_outPage[d]);
    free(m_bootRemap[d]), free(m_codeRemap[d]), free(m_fsBytes[d]);
    if (m_regionData[d]) {
      for (uint32_t i = 0; i < fs; ++i) {
        if (!m_regionData[d][i]) continue;
        for (uint32_t r = 0; m_regionCnt && r < m_regionCnt[i]; ++r) free(m_regionData[d][i][r]);
        free(m_regionData[d][i]);
      }
      free(m_regionData[d]);
    }
  }
  if (m_regionMap) {
    for (uint32_t i = 0; i < fs; ++i) {
      if (!m_regionMap[i]) continue;
      for (uint32_t r = 0; m_regionCnt && r < m_regionCnt[i]; ++r) free(m_regionMap[i][r]);
      free(m_regionMap[i]);
    }
    free(m_regionMap);
  }
  if (m_regionHdr) {
    for (uint32_t i = 0; i < fs; ++i) free(m_regionHdr[i]);
    free(m_regionHdr);
  }
  // Released only now, because the loops above take their region counts from it.
  free(m_regionCnt);
  free(m_biCheck[0]), free(m_biCheck[1]);
  free(m_workPage), free(m_imagePage), free(m_bootImage), free(mImage), free(m_ctrlInfo.phyBlkIdx);
  // A text the host gave stays the host's.
  if (m_remark_own) free(m_remarkPattern);
  m_remarkPattern = nullptr;
}

// At least one byte is requested, so a count of zero still yields a real pointer. A fill of 0xFF
// turns every entry of a uint32_t table into 0xFFFFFFFF, the state the block maps treat as unset.
void* BBMgr_MTK_JVR_V310::Host(uint32_t bytes, uint8_t fill) {
  void* p = m_prog_api_p->MemAlloc(bytes ? bytes : 1);
  if (!p) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "No Enough Memory!");
  std::memset(p, fill, bytes ? bytes : 1);
  return p;
}

// Applying it twice restores the buffer, which PageDataGet uses around the ECC step. An odd last
// byte stays where it is.
void BBMgr_MTK_JVR_V310::SwapBuff(uint8_t* buffer, uint32_t bytes) {
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    const uint8_t t = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = t;
  }
}

// The range excludes end and is clipped to the device. The change shows in SectorSelectGet only
// after SectorSelectCommit.
void BBMgr_MTK_JVR_V310::DisableBlocks(uint32_t first, uint32_t end) {
  for (uint32_t b = first; b < end && b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
}

void BBMgr_MTK_JVR_V310::EnableBlocks(uint32_t first, uint32_t end) {
  for (uint32_t b = first; b < end && b < m_dev_blocks; ++b) m_prog_api_p->SectorSelectSet(1, b, 1);
}

// The offset counts raw image bytes, spare areas included, even when mainOnly is set; mainOnly
// only makes the copy leave out the spare bytes it meets on the way.
bool BBMgr_MTK_JVR_V310::GetImageData(uint32_t offset, uint8_t* buffer, uint32_t bytes, bool mainOnly, bool wordSwap,
                                      bool pairSwap) {
  const uint64_t s = m_page_sz_bytes, m = m_mainarea_sz_bytes;
  if (uint64_t{offset} >= uint64_t{m_dev_blocks} * m_pages_per_blk * s || !buffer || bytes == 0) {
    dbgprintf("offset %d pbuf 0x%X size %d\n", static_cast<int>(offset), 0u, static_cast<int>(bytes));
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Invalid parameter for GetImageData.\n");
  }
  if (mainOnly) {
    uint64_t at = offset;
    uint32_t done = 0;
    while (done < bytes) {
      // Main-area bytes left in the current page; zero or negative when the position lies in the
      // spare area, in which case nothing is copied.
      const int64_t e = static_cast<int64_t>(m) - static_cast<int64_t>(at % s);
      if (e > 0) {
        const uint32_t n = static_cast<uint32_t>(bytes - done < static_cast<uint64_t>(e) ? bytes - done : e);
        uint8_t* dest = buffer + done;
        if (m_prog_api_p->ImageBufGet(static_cast<uint32_t>(at), &dest, n) < n)
          m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Size unmatch.\n");
        // ImageBufGet may have pointed dest at another buffer, so the bytes are moved to where the
        // caller wants them.
        if (dest != buffer + done) std::memmove(buffer + done, dest, n);
        done += n;
      }
      // Lands on the start of the next page from either area. With 2048 + 64 byte pages, a 16-byte
      // read at 2040 takes 8 bytes and goes on at 2040 + 8 + 64 = 2112; from 2100 in the spare
      // area e is -52 and the sum is again 2112.
      at = static_cast<uint64_t>(static_cast<int64_t>(at) + e + static_cast<int64_t>(s - m));
    }
  } else {
    uint8_t* dest = buffer;
    if (m_prog_api_p->ImageBufGet(offset, &dest, bytes) < bytes)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Size unmatch.\n");
    if (dest != buffer) std::memmove(buffer, dest, bytes);
  }
  if (m_bus_width == 16 && pairSwap) SwapBuff(buffer, bytes);
  (void)wordSwap;  // values are decoded little-endian by ValuesGet, on every build
  return true;
}

// The words are assembled byte by byte, so the result does not depend on the byte order of the
// machine running this.
void BBMgr_MTK_JVR_V310::ValuesGet(uint32_t offset, uint32_t* values, uint32_t count, bool mainOnly) {
  auto* bytes = static_cast<uint8_t*>(Host(4 * count, 0));
  GetImageData(offset, bytes, 4 * count, mainOnly, true, true);
  for (uint32_t i = 0; i < count; ++i)
    values[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
  m_prog_api_p->MemFree(bytes);
}

// The counterpart of ValuesGet: on a 16-bit bus the bytes of each pair trade places. 0x11223344 is
// stored as 44 33 22 11 on an 8-bit bus and as 33 44 11 22 on a 16-bit one.
void BBMgr_MTK_JVR_V310::ValuePut(uint8_t* at, uint32_t v) const {
  for (uint32_t i = 0; i < 4; ++i) at[m_bus_width == 16 ? i ^ 1u : i] = static_cast<uint8_t>(v >> 8 * i);
}

// The tables are built behind null checks, so a repeated call keeps those that exist and goes
// through the header checks again.
bool BBMgr_MTK_JVR_V310::Initialize() {
  BBMgr_Qualcomm::Initialize();
  FlashProgAPI* api = m_prog_api_p;
  for (uint8_t*& check : m_biCheck)
    if (!check) check = static_cast<uint8_t*>(Host(m_dev_blocks, 0));
  // Everything is deselected first; only ranges that an image really fills are selected again
  // further on.
  DisableBlocks(0, NumBlocksProgGet());
  ValuesGet(0, m_header, 12, true);
  // The upper half is the block size in KB. 64 pages of 2048 bytes make 128, so such a device
  // expects 0x00800800 here.
  const uint32_t page_size = m_header[0] & 0xFFFF, block_size = m_header[0] >> 16;
  const uint32_t io_width = m_header[2] & 0xFF, feature = m_header[2] >> 8;
  const uint32_t fdm = m_header[3] & 0xFFFF, ecc = m_header[3] >> 16, imex = m_header[4];
  dbgprintf("BBMgr_MTK_JVR_V310::Initialize() pageSize %d fdmVer %d \n", static_cast<int>(page_size), static_cast<int>(fdm));
  if (feature != kFeatureSet || fdm != kFdmVer || ecc != kEccVer || imex != kImexVer) {
    dbgprintf("IM File is not supported. FeatureSet 0x%X FDMVer 0x%X ECCVer 0x%X IMEXVer 0x%X\n", feature, fdm, ecc, imex);
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File is not supported");
  }
  // The written page is whole 528-byte sector units: a spare of 16 bytes per 512.
  const bool units = m_mainarea_sz_bytes % 512 == 0 && m_page_sz_bytes == Sectors() * 528 && Sectors() > 0;
  if (block_size != (m_pages_per_blk * m_mainarea_sz_bytes) >> 10 || page_size != m_mainarea_sz_bytes ||
      io_width != m_bus_width || !units) {
    dbgprintf("IM File is unmatch with device. blockSize 0x%X pageSize 0x%X ioWidth 0x%X\n", block_size, page_size, io_width);
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File is unmatch with device");
  }
  const uint32_t boot_cnt = BootImageCnt(), image_cnt = ImageCnt();
  if (!m_bootImage) {
    m_bootImage = static_cast<tImage*>(Host(kImageBytes * (boot_cnt ? boot_cnt : 1), 0));
    ValuesGet(m_header[8], &m_bootImage[0].startBlock, 4 * boot_cnt, true);
  }
  if (!mImage) {
    mImage = static_cast<tImage*>(Host(kImageBytes * (image_cnt ? image_cnt : 1), 0));
    ValuesGet(m_header[9], &mImage[0].startBlock, 4 * image_cnt, true);
    // The first image flagged IMG_FS_FIRST splits the table: those before it are code, it and all
    // after it are file system. Without the flag every image counts as code and m_firstFsImage
    // stays null.
    m_codeImageCnt = 0;
    while (m_codeImageCnt < image_cnt && !(mImage[m_codeImageCnt].flags & IMG_FS_FIRST)) ++m_codeImageCnt;
    m_firstFsImage = m_codeImageCnt < image_cnt ? &mImage[m_codeImageCnt] : nullptr;
    m_fsImageCnt = image_cnt - m_codeImageCnt;
    dbgprintf("code images %d fs images %d\n", static_cast<int>(m_codeImageCnt), static_cast<int>(m_fsImageCnt));
    for (uint32_t i = 0; i < boot_cnt + image_cnt; ++i) {
      const tImage& im = i < boot_cnt ? m_bootImage[i] : mImage[i - boot_cnt];
      // The sum is taken in 64 bits so that a huge start or count cannot wrap round and pass. An
      // image may end exactly at the device's end.
      if (uint64_t{im.startBlock} + im.blockCnt > m_dev_blocks)
        api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File Error.\n");
    }
  }
  // This guard also holds InitCodeData to one run. A second run would take the blockCnt it had
  // already replaced for the reserve of mImage[0].
  if (!m_ctrlInfo.phyBlkIdx) {
    // One count word, followed by that many physical block numbers. The position in this list is
    // the virtual index that the remap tables and control pages work with.
    ValuesGet(m_header[10], &m_ctrlInfo.size, 1, true);
    m_ctrlInfo.phyBlkIdx = static_cast<uint32_t*>(Host(4 * (m_ctrlInfo.size ? m_ctrlInfo.size : 1), 0));
    ValuesGet(m_header[10] + 4, m_ctrlInfo.phyBlkIdx, m_ctrlInfo.size, true);
    dbgprintf("ctrl info size %d phyBlkIdx[0] %d\n", static_cast<int>(m_ctrlInfo.size),
              static_cast<int>(m_ctrlInfo.phyBlkIdx[0]));
    // A physical block outside the device is no block of it.
    for (uint32_t i = 0; i < m_ctrlInfo.size; ++i)
      if (m_ctrlInfo.phyBlkIdx[i] >= m_dev_blocks)
        api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File Error.\n");
    if (m_codeImageCnt) InitCodeData(m_codeImageCnt);
    if (m_fsImageCnt) InitFSData(m_fsImageCnt);
  }
  for (uint32_t d = 0; d < kDuts; ++d) {
    // m_phyBlk also serves as the sign that a socket's buffers exist; the notify handlers and
    // BlockNumTranslate test it alone.
    if (m_phyBlk[d]) continue;
    m_phyBlk[d] = static_cast<uint32_t*>(Host(4 * m_dev_blocks, 0xFF));
    m_virtIdx[d] = static_cast<uint32_t*>(Host(4 * m_dev_blocks, 0xFF));
    // One page per socket, because PageDataGet returns pointers for all sockets at the same time.
    m_outPage[d] = static_cast<uint8_t*>(Host(m_page_sz_bytes, 0xFF));
    m_usedBlk[d] = static_cast<uint8_t*>(Host(m_dev_blocks, 0));
    m_bootRemap[d] = static_cast<tRemapRecord*>(Host(sizeof(tRemapRecord) * (boot_cnt ? boot_cnt : 1), 0));
    m_codeRemap[d] = static_cast<tRemapRecord*>(Host(sizeof(tRemapRecord) * (m_codeImageCnt ? m_codeImageCnt : 1), 0));
    m_fsBytes[d] = static_cast<uint32_t*>(Host(4 * m_dev_blocks, 0));
  }
  for (uint32_t i = 0; i < boot_cnt; ++i) EnableBlocks(m_bootImage[i].startBlock, m_bootImage[i].startBlock + m_bootImage[i].blockCnt);
  // InitCodeData has already changed mImage[0].blockCnt, so of that image only 2 *
  // m_normalCBRBlockCount blocks are selected. File-system blocks are selected in InitFSData.
  for (uint32_t i = 0; i < m_codeImageCnt; ++i) EnableBlocks(mImage[i].startBlock, mImage[i].startBlock + mImage[i].blockCnt);
  // The selection answers from what is committed.
  api->SectorSelectCommit();
  // Logical block 0 is reserved for the dummy block, so no image may have selected it. It is
  // switched on only after this test, which is why two commits are needed.
  if (api->SectorSelectGet(1, 0))
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "DummyBlk shouldn't be programmed!");
  EnableBlocks(0, 1);
  api->SectorSelectCommit();
  if (!m_workPage) m_workPage = static_cast<uint8_t*>(Host(m_page_sz_bytes, 0xFF));
  if (!m_imagePage) m_imagePage = static_cast<uint8_t*>(Host(m_page_sz_bytes, 0xFF));
  if (!m_remarkPattern) {
    char* text = nullptr;
    if (api->SFStringGet("MTK: Rmark pattern", &text) && text) {
      m_remarkPattern = text;
      dbgprintf("MTK: Rmark pattern: %s\n", text);
    } else {
      m_remarkPattern = static_cast<char*>(Host(sizeof REMARK_PATTERN, 0));
      std::memcpy(m_remarkPattern, REMARK_PATTERN, sizeof REMARK_PATTERN);
      // Tells the destructor that this copy came from Host and has to be released there.
      m_remark_own = true;
    }
  }
  uint32_t bi = 0;
  if (api->SFValueGet("MTK: Rmark pattern BI", &bi)) {
    // Only the low 16 bits are kept. The mark query and the dummy page both read GOOD_BI[1], so
    // what is written and what is searched for stay the same.
    GOOD_BI[1] = static_cast<uint16_t>(bi);
    dbgprintf("MTK: Rmark pattern BI: 0x%X\n", bi);
  }
  return true;
}

// A B-image must be the last code image, and a U-image is accepted only when the last one is a
// B-image. m_uImageIdx stays -1 without a U-image; with several, the last one found wins.
void BBMgr_MTK_JVR_V310::InitCodeData(uint32_t count) {
  m_uImageIdx = -1;
  for (uint32_t i = 0; i < count; ++i) {
    if ((mImage[i].flags & IMG_B) && i != count - 1)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "B-Image is not the last code image");
    if (!(mImage[i].flags & IMG_U)) continue;
    if (!(mImage[count - 1].flags & IMG_B))
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "U-Image is not the last code image");
    m_uImageIdx = static_cast<int32_t>(i);
  }
  // The count is the sixth word on the first page of code image 0.
  ValuesGet(mImage[0].startBlock * m_pages_per_blk * m_page_sz_bytes + 20, &m_normalCBRBlockCount, 1, true);
  dbgprintf("BBMgr_MTK_JVR_V310::InitCodeData() m_normalCBRBlockCount %d\n", static_cast<int>(m_normalCBRBlockCount));
  // The reserve has to be saved before blockCnt is overwritten. With 20 blocks in the table and a
  // normal count of 4, the reserve becomes 20 and blockCnt 8.
  mImage[0].reserveBlockCnt = mImage[0].blockCnt;
  mImage[0].blockCnt = 2 * m_normalCBRBlockCount;
}

// Only main-area bytes count. For 300000 data bytes and 64 pages of 2048 bytes (131072 per block)
// this gives 3 blocks, and DataPages gives 147.
uint32_t BBMgr_MTK_JVR_V310::DataBlocks(const tRegionHeader& h) const {
  return CeilDiv(h.dataBytes(), uint64_t{m_pages_per_blk} * m_mainarea_sz_bytes);
}
uint32_t BBMgr_MTK_JVR_V310::DataPages(const tRegionHeader& h) const { return CeilDiv(h.dataBytes(), m_mainarea_sz_bytes); }

// Walks each image's regions twice: first to check, select and count them, then to read headers
// and maps into arrays of the size just found.
void BBMgr_MTK_JVR_V310::InitFSData(uint32_t count) {
  dbgprintf("BBMgr_MTK_JVR_V310::InitFSData() Start\n");
  if (count == 0 || !m_firstFsImage)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "There is no need to make FS.\n");
  const uint32_t block_bytes = m_pages_per_blk * m_page_sz_bytes;
  m_regionCnt = static_cast<uint32_t*>(Host(4 * count, 0));
  m_regionHdr = static_cast<tRegionHeader**>(Host(sizeof(void*) * count, 0));
  m_regionMap = static_cast<uint32_t***>(Host(sizeof(void*) * count, 0));
  for (uint32_t i = 0; i < count; ++i) {
    const tImage& im = m_firstFsImage[i];
    const uint64_t end = uint64_t{im.startBlock} + im.blockCnt;
    uint32_t regions = 0;
    for (uint64_t h = im.startBlock; h < end;) {
      tRegionHeader hdr;
      ValuesGet(static_cast<uint32_t>(h) * block_bytes, hdr.w, 12, false);
      // A region is its header part, the data blocks, then the spare entries. With h = 100, a data
      // offset of 1, 3 data blocks and 20 spare entries, e is 101 and the next region starts at
      // 124.
      const uint64_t e = h + hdr.dataOffset(), n = DataBlocks(hdr);
      const uint64_t next = e + n + hdr.spareEntryCnt();
      // A region must move on, and end inside its image.
      if (next > end || next <= h) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File Error.\n");
      // Selection starts at the data blocks; the blocks from h up to e are only read here, not
      // selected.
      EnableBlocks(static_cast<uint32_t>(e), static_cast<uint32_t>(next));
      ++regions;
      h = next;
    }
    m_regionCnt[i] = regions;
    m_regionHdr[i] = static_cast<tRegionHeader*>(Host(sizeof(tRegionHeader) * (regions ? regions : 1), 0));
    m_regionMap[i] = static_cast<uint32_t**>(Host(sizeof(void*) * (regions ? regions : 1), 0));
    uint64_t h = im.startBlock;
    for (uint32_t r = 0; r < regions; ++r) {
      tRegionHeader& hdr = m_regionHdr[i][r];
      ValuesGet(static_cast<uint32_t>(h) * block_bytes, hdr.w, 12, false);
      const uint32_t entries = hdr.mapEntryCnt();
      // Header and map together have to fit in one raw block: 64 pages of 2112 bytes leave room
      // for (135168 - 48) / 4 = 33780 entries.
      if (uint64_t{entries} * 4 + kHeaderBytes > block_bytes)
        m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File Error.\n");
      m_regionMap[i][r] = static_cast<uint32_t*>(Host(4 * (entries ? entries : 1), 0));
      // An empty map is skipped because GetImageData throws on a length of zero.
      if (entries) ValuesGet(static_cast<uint32_t>(h) * block_bytes + kHeaderBytes, m_regionMap[i][r], entries, false);
      // An entry holds the physical block in its upper 24 bits and the slot in the low byte.
      // MakeFSRemapTable uses the block as an index into m_usedBlk, so it is checked here once for
      // all.
      for (uint32_t k = 0; k < entries; ++k)
        if ((m_regionMap[i][r][k] >> 8) >= m_dev_blocks)
          m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "IM File Error.\n");
      h += uint64_t{hdr.dataOffset()} + DataBlocks(hdr) + hdr.spareEntryCnt();
    }
  }
  // Each socket gets its own copy of the region data, since the replacement records written into
  // it depend on that socket's bad blocks.
  for (uint32_t d = 0; d < kDuts; ++d) {
    m_regionData[d] = static_cast<uint8_t***>(Host(sizeof(void*) * count, 0));
    for (uint32_t i = 0; i < count; ++i) {
      m_regionData[d][i] = static_cast<uint8_t**>(Host(sizeof(void*) * (m_regionCnt[i] ? m_regionCnt[i] : 1), 0));
      for (uint32_t r = 0; r < m_regionCnt[i]; ++r)
        m_regionData[d][i][r] = static_cast<uint8_t*>(Host(DataPages(m_regionHdr[i][r]) * m_page_sz_bytes, 0));
    }
  }
}

// Returns the maps to unset and the blocks to unused. Without this the bad blocks and placements
// of the previous parts would count against the new ones.
void BBMgr_MTK_JVR_V310::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_phyBlk[d]) continue;
    std::memset(m_phyBlk[d], 0xFF, 4 * m_dev_blocks);
    std::memset(m_virtIdx[d], 0xFF, 4 * m_dev_blocks);
    std::memset(m_outPage[d], 0xFF, m_page_sz_bytes);
    std::memset(m_usedBlk[d], 0, m_dev_blocks);
  }
}

// An unmapped logical block is logged and answered with the device's last block, so the caller
// gets a number inside the device in either case.
void BBMgr_MTK_JVR_V310::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d) {
    const uint32_t p = m_phyBlk[d] && logical < m_dev_blocks ? m_phyBlk[d][logical] : kUnset;
    if (p == kUnset) dbgprintf("unused %d blk has called\n", static_cast<int>(logical));
    phys[d] = p == kUnset ? m_dev_blocks - 1 : p;
  }
}

// The answer is the host's: true lets the run go on with this socket short, false stops it. Index
// 0 is socket 4, so the printed number runs opposite to the bit in the mask.
bool BBMgr_MTK_JVR_V310::Short(int dut, bool message) {
  if (message) {
    char text[48];
    std::snprintf(text, sizeof text, "Not enough blocks on SKT %d \n", 4 - dut);
    m_prog_api_p->EvtLogPost(text);
  }
  return m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1);
}

// Counts the used blocks whose numbers fall in the image's own range. A reserve of 0 means no
// limit; with a reserve of 10, ten used blocks pass and eleven do not.
bool BBMgr_MTK_JVR_V310::BadBlockOverNum(int dut, const tImage* image) {
  if (!image->reserveBlockCnt) return false;
  uint32_t used = 0;
  for (uint32_t b = image->startBlock; b < image->startBlock + image->blockCnt && b < m_dev_blocks; ++b)
    used += m_usedBlk[dut][b] ? 1 : 0;
  return used > image->reserveBlockCnt;
}

// Each step answers 1 when it ran through or the host let a short socket go on, 0 when the
// host stopped.
uint8_t BBMgr_MTK_JVR_V310::MakeLastGoodBlockTable(int dut, uint32_t* table) {
  // Logical block 0 gets the highest good block. Marking it used keeps the later steps from
  // handing it out again, so this step must run first.
  for (uint32_t b = m_dev_blocks; b-- > 0;) {
    if (m_usedBlk[dut][b]) continue;
    m_usedBlk[dut][b] = 1;
    table[0] = b;
    return 1;
  }
  return Short(dut, false);
}

// The first boot image takes good blocks directly by device number. The later ones take them
// through the control list, so j changes from a block number to a virtual index after the first
// image.
uint8_t BBMgr_MTK_JVR_V310::MakeBootRemapTable(int dut, uint32_t* table) {
  const uint8_t* used = m_usedBlk[dut];
  const uint32_t* v = m_ctrlInfo.phyBlkIdx;
  const uint32_t vn = m_ctrlInfo.size;
  uint32_t j = 0;
  const uint32_t count = BootImageCnt();
  for (uint32_t i = 0; i < count; ++i) {
    const tImage& im = m_bootImage[i];
    if (BadBlockOverNum(dut, &im)) return Short(dut, true);
    for (uint32_t k = im.startBlock; k < im.startBlock + im.blockCnt; ++k) {
      uint32_t physical;
      if (i == 0) {
        while (j < m_dev_blocks && used[j]) ++j;
        if (j >= m_dev_blocks) return Short(dut, true);
        physical = j;
      } else {
        while (j < vn && used[v[j]]) ++j;
        if (j >= vn) return Short(dut, true);
        physical = v[j];
      }
      table[k] = physical;
      m_virtIdx[dut][k] = j;
      ++j;
    }
    tRemapRecord& r = m_bootRemap[dut][i];
    const uint32_t p = m_pages_per_blk;
    if (i == 0) {
      if (vn && im.blockCnt) {
        // The list position of the first image's last block tells where the next image goes on. If
        // that block is not listed, j keeps its value.
        const uint32_t last = table[im.startBlock + im.blockCnt - 1];
        for (uint32_t l = 0; l < vn; ++l)
          if (v[l] == last) {
            j = l + 1;
            break;
          }
      }
      r.startPage = im.startBlock * p;
    } else {
      r.startPage = m_virtIdx[dut][im.startBlock] * p;
    }
    r.lastPage = j * p - 1;
    // The end page is exclusive here. Starting at index 5 with three good blocks, 64 pages per
    // block and a reserve of 10, startPage is 320, lastPage 511 and endPage 960, so the next image
    // starts at index 15. Without a reserve endPage is 512 and the next index 8.
    r.endPage = im.reserveBlockCnt ? r.startPage + im.reserveBlockCnt * p : j * p;
    j = r.endPage / p;
  }
  m_brlytFirst[dut] = count > 1 ? m_bootRemap[dut][1].startPage : 0;
  m_brlytEnd[dut] = count ? m_bootRemap[dut][count - 1].endPage : 0;
  return 1;
}

// Starts at the index where the boot images ended, so m_brlytEnd must have been set for this
// socket before.
uint8_t BBMgr_MTK_JVR_V310::MakeCodeRemapTable(int dut, uint32_t* table) {
  const uint8_t* used = m_usedBlk[dut];
  const uint32_t* v = m_ctrlInfo.phyBlkIdx;
  const uint32_t vn = m_ctrlInfo.size;
  const uint32_t p = m_pages_per_blk;
  const uint32_t b = m_brlytEnd[dut] / p;
  m_cbrPrev[dut] = b - 1;
  m_cbrFirst[dut] = b;
  // An inclusive end: with b = 15 and a reserve of 20 the area runs from 15 to 34, and m_cbrPrev
  // is 14.
  m_cbrLast[dut] = b + mImage[0].reserveBlockCnt - 1;
  if (!mImage[0].reserveBlockCnt || !mImage[0].blockCnt)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Invalid mImage[0] blocks");
  uint32_t i = b;
  for (uint32_t j = 0; j < m_codeImageCnt; ++j) {
    const tImage& im = mImage[j];
    if (BadBlockOverNum(dut, &im)) return Short(dut, true);
    // Replacements for image 0 are drawn from behind its 2 * m_normalCBRBlockCount positions. The
    // later images do not use this value.
    uint32_t a = i + 2 * m_normalCBRBlockCount;
    for (uint32_t k = im.startBlock; k < im.startBlock + im.blockCnt; ++k) {
      uint32_t physical;
      if (j == 0) {
        if (i >= vn) return Short(dut, true);
        // Image 0 keeps its positions: a bad block is replaced but its virtual index stays. With b
        // = 15 and a normal count of 4, indices 15 to 22 are in use; if v[17] is bad, that logical
        // block gets v[23], is still recorded as 17, and a moves to 24.
        if (!used[v[i]]) {
          physical = v[i];
        } else {
          while (a < vn && used[v[a]]) ++a;
          if (a >= vn) return Short(dut, true);
          physical = v[a++];
        }
      } else {
        while (i < vn && used[v[i]]) ++i;
        if (i >= vn) return Short(dut, true);
        physical = v[i];
      }
      table[k] = physical;
      m_virtIdx[dut][k] = i;
      ++i;
      // Swapping after each placement leaves the last block placed at the head and moves the rest
      // up by one. Blocks 30, 31, 32 end as 32, 30, 31 for the three logical blocks, and the
      // virtual indices follow.
      if ((im.flags & IMG_HEAD_LAST) && k > im.startBlock) {
        std::swap(table[im.startBlock], table[k]);
        std::swap(m_virtIdx[dut][im.startBlock], m_virtIdx[dut][k]);
      }
    }
    tRemapRecord& r = m_codeRemap[dut][j];
    if (j == 0) {
      r.startPage = m_cbrFirst[dut] * p;
      // Replacement blocks count as occupied, so lastPage below covers them too.
      i = a;
    } else {
      r.startPage = m_codeRemap[dut][j - 1].endPage + 1;
    }
    r.lastPage = i * p - 1;
    // Unlike in the boot records this end page is inclusive, hence the + 1 wherever the next start
    // is formed. From start page 960 with 64 pages per block and a reserve of 20 it is 2239, and
    // the next image starts at index 35.
    r.endPage = im.reserveBlockCnt ? r.startPage + im.reserveBlockCnt * p - 1 : i * p - 1;
    i = (r.endPage + 1) / p;
  }
  return 1;
}

// In each region, bad spare entries are replaced from the front of the map upwards and data blocks
// are then taken from its end downwards. The socket is short when the two searches meet.
uint8_t BBMgr_MTK_JVR_V310::MakeFSRemapTable(int dut, uint32_t* table) {
  dbgprintf("BBMgr_MTK_JVR_V310::MakeFSRemapTable() dut %d Start...\n", dut);
  if (m_bus_width != 8 && m_bus_width != 16)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Unsupported data width.\n");
  const uint8_t* used = m_usedBlk[dut];
  const uint32_t p = m_pages_per_blk, m = m_mainarea_sz_bytes, s = m_page_sz_bytes;
  for (uint32_t i = 0; i < m_fsImageCnt; ++i) {
    uint64_t h = m_firstFsImage[i].startBlock;
    for (uint32_t r = 0; r < m_regionCnt[i]; ++r) {
      const tRegionHeader& hdr = m_regionHdr[i][r];
      const uint32_t* e_map = m_regionMap[i][r];
      const uint32_t entries = hdr.mapEntryCnt(), n = DataBlocks(hdr), g = DataPages(hdr);
      const uint32_t e = static_cast<uint32_t>(h + hdr.dataOffset());
      const uint32_t slot_cnt = hdr.slotCnt();
      uint32_t cursor[kSlots];
      for (uint32_t& c : cursor) c = hdr.slotStart();
      uint8_t* data = m_regionData[dut][i][r];
      // Loaded raw from the image on every run, without exchanging pairs, so records written for
      // earlier parts are gone.
      if (g) GetImageData(e * p * s, data, g * s, false, false, false);
      const uint32_t data_bytes = g * s;
      // Takes a main-area offset and turns it into a raw one: with 2048 + 64 byte pages, 2050
      // becomes 2114. The value is written in the image's byte order, and a write outside the
      // region data is dropped.
      const auto put16 = [&](int64_t x, uint32_t v) {
        if (x < 0) return;
        const uint64_t at = uint64_t(x) / m * s + uint64_t(x) % m;
        if (at + 2 > data_bytes) return;
        data[at] = static_cast<uint8_t>(m_bus_width == 16 ? v >> 8 : v);
        data[at + 1] = static_cast<uint8_t>(m_bus_width == 16 ? v : v >> 8);
      };
      bool replaced = false;
      for (uint32_t k = 0; k < hdr.spareEntryCnt() && k < entries; ++k) {
        const uint32_t t = e_map[k], block = t >> 8;
        const uint8_t slot = static_cast<uint8_t>(t);
        // A good block stays with its own entry and needs no record.
        if (!used[block]) {
          table[e + n + k] = block;
          continue;
        }
        // A replacement must have the same slot as the bad entry. The search goes on behind the
        // last one taken for that slot, so no entry is given out twice.
        uint32_t x = cursor[slot];
        while (x < entries && (static_cast<uint8_t>(e_map[x]) != slot || used[e_map[x] >> 8])) ++x;
        if (x >= entries) return Short(dut, true);
        table[e + n + k] = e_map[x] >> 8;
        // With a slotCnt of 4, if entry 6 (slot 2) is bad and entry 42 is the replacement, v is
        // 10. It goes to byte 12 of the region data, and 11 goes to slot 2's place in the last 16
        // bytes.
        const uint32_t v = slot_cnt ? x / slot_cnt : 0;
        put16(2 * int64_t{k}, v);
        put16(int64_t{hdr.dataBytes()} - 16 + 2 * int64_t{static_cast<int8_t>(slot)}, v + 1);
        cursor[slot] = x + 1;
        replaced = true;
      }
      // A nonzero length tells PageDataGet to use the socket's copy instead of the image page. For
      // 300000 data bytes in blocks of 131072 the three lengths are 131072, 131072 and 37856.
      // Regions without a replacement set nothing.
      if (replaced)
        for (uint32_t l = 0; l < n; ++l)
          m_fsBytes[dut][e + l] = l + 1 < n ? p * m : hdr.dataBytes() - (n - 1) * p * m;
      // Data blocks come from good slot 0 entries, and the limit cursor[0] keeps them clear of the
      // replacements chosen above. This loop therefore has to follow that one.
      int64_t idx = int64_t{entries} - 1;
      for (uint32_t l = 0; l < n; ++l) {
        while (idx >= int64_t{cursor[0]} && (static_cast<uint8_t>(e_map[idx]) != 0 || used[e_map[idx] >> 8])) --idx;
        if (idx < int64_t{cursor[0]}) return Short(dut, true);
        table[e + l] = e_map[idx] >> 8;
        --idx;
      }
      h += uint64_t{hdr.dataOffset()} + n + hdr.spareEntryCnt();
    }
  }
  return 1;
}

// True stops the run. The order of the steps is fixed: the dummy block must be reserved first, and
// the code images start where the boot images end.
bool BBMgr_MTK_JVR_V310::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  for (int d = 0; d < static_cast<int>(kDuts); ++d) {
    if (!m_phyBlk[d]) continue;
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i)
      if (m_bad_blk_list[d][i].block < m_dev_blocks) m_usedBlk[d][m_bad_blk_list[d][i].block] = 1;
    if (!MakeLastGoodBlockTable(d, m_phyBlk[d])) return true;
    if (BootImageCnt() && !MakeBootRemapTable(d, m_phyBlk[d])) return true;
    if (m_codeImageCnt && !MakeCodeRemapTable(d, m_phyBlk[d])) return true;
    if (m_fsImageCnt && !MakeFSRemapTable(d, m_phyBlk[d])) return true;
  }
  return false;
}

// Each page is asked for twice, once per indicator value: indices 0 and 1 read page 0, indices 2
// and 3 read page 1.
int BBMgr_MTK_JVR_V310::BB_MarkQueryPage(int index, int block, int& page, uint16_t* values, uint16_t* masks) {
  (void)block;
  page = index / 2;
  const int w = index % 2;
  // The byte offset 0x200 becomes a device word index, 512 with 1-byte words and 256 with 2-byte
  // words.
  const uint32_t q = BI_OFFSET[w] / m_dev_word_size;
  if (m_bus_width == 8) {
    values[q] = GOOD_BI[w] & 0xFF;
    values[q + 1] = GOOD_BI[w] >> 8;
    // Only the low byte carries data on an 8-bit bus, so the upper byte is left out of the
    // comparison and the indicator is spread over two words.
    masks[q] = masks[q + 1] = 0xFF00;
  } else if (m_bus_width == 16) {
    values[q] = GOOD_BI[w];
    masks[q] = 0;
  } else {
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Unsupported data width");
  }
  return 0;
}

// A set bit stands for a socket whose indicator did not match. On an 8-bit bus the AND leaves it
// set only if both bytes mismatched.
int BBMgr_MTK_JVR_V310::BB_MarkAnalyzePageResult(int index, int block, uint16_t* results) {
  if (block < 0 || static_cast<uint32_t>(block) >= m_dev_blocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Parament Error");
  const int w = index % 2;
  const uint32_t q = BI_OFFSET[w] / m_dev_word_size;
  uint16_t r = 0;
  if (m_bus_width == 8)
    r = results[q] & results[q + 1];
  else if (m_bus_width == 16)
    r = results[q];
  else
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Unsupported data width");
  m_biCheck[w][block] = static_cast<uint8_t>(r);
  return r;
}

// Finds out for each active socket whether its part is fresh or carries the remark. Returns 1 with
// the table filled only if every active socket is remarked; otherwise it returns 0 and leaves the
// table alone.
int BBMgr_MTK_JVR_V310::BB_GetBadBlockInfo(uint8_t* table) {
  uint8_t active = 0, remarked = 0, fresh = 0;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_prog_api_p->SocketStateGet(static_cast<uint16_t>(4 - d)) != 1) {
      dbgprintf("Socket %d is not active !\n", static_cast<int>(4 - d));
      continue;
    }
    active |= 1u << d;
    bool decided = false;
    // The scan goes down from the top because MakeLastGoodBlockTable puts the dummy block in the
    // highest good block. If block 1023 matches neither value and 1022 matches the remark, 1023 is
    // passed over and 1022 decides.
    for (uint32_t b = m_dev_blocks; b-- > 0 && !decided;) {
      const bool differs0 = m_biCheck[0][b] >> d & 1u, differs1 = m_biCheck[1][b] >> d & 1u;
      if (!differs0) {
        fresh |= 1u << d;
        decided = true;
      } else if (!differs1) {
        // The remark itself mismatches the erased value, so the bit is cleared to keep the dummy
        // block from being listed as bad.
        m_biCheck[0][b] &= static_cast<uint8_t>(~(1u << d));
        remarked |= 1u << d;
        decided = true;
      }
    }
    // The socket stays in active but not in remarked, so the table is not handed over in this
    // case.
    if (!decided) {
      char text[112];
      std::snprintf(text, sizeof text, "BBMgr_MTK_JVR_V310::BB_GetBadBlockInfo BI != 0xFFFF && BI != 0x1234 on socket %d\n",
                    static_cast<int>(4 - d));
      m_prog_api_p->EvtLogPost(text);
      dbgprintf("we are exception here,Exception of disable re-program socket %d\n", static_cast<int>(d));
    }
  }
  if (active && remarked == active) {
    std::memcpy(table, m_biCheck[0], m_dev_blocks);
    return 1;
  }
  // The two kinds cannot be run together, so the remarked sockets are reported as failed and the
  // fresh ones go on. With bits 0 and 1 active and only bit 0 remarked, socket 4 is reported.
  if (fresh && remarked) {
    char text[64];
    std::snprintf(text, sizeof text, "BYTE %d will to disable re-program ones\n", static_cast<int>(remarked));
    m_prog_api_p->EvtLogPost(text);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::PROGRAM, remarked, 0, 1)) dbgprintf("Exception\n ");
  }
  return 0;
}

void BBMgr_MTK_JVR_V310::MakeBRLYTPage(uint8_t* page, int dut) {
  ValuePut(page + 12, m_brlytFirst[dut]);
  ValuePut(page + 16, m_brlytEnd[dut]);
  // The first boot image has no record here. Records are 20 bytes apart: image 1 goes to offsets
  // 28 and 32, image 2 to 48 and 52. The end page is the exclusive one.
  for (uint32_t j = 1; j < BootImageCnt(); ++j) {
    if (32 + 20 * (j - 1) + 4 > m_mainarea_sz_bytes) break;
    ValuePut(page + 28 + 20 * (j - 1), m_bootRemap[dut][j].startPage);
    ValuePut(page + 32 + 20 * (j - 1), m_bootRemap[dut][j].endPage);
  }
}

void BBMgr_MTK_JVR_V310::MakeCBRPage(uint8_t* page, int dut) { ValuePut(page + 64, m_cbrFirst[dut]); }

// The three leading words are block indices, while the records behind them hold page numbers with
// an inclusive end.
void BBMgr_MTK_JVR_V310::MakeListPage(uint8_t* page, int dut) {
  ValuePut(page + 20, m_cbrPrev[dut]);
  ValuePut(page + 24, m_cbrFirst[dut]);
  ValuePut(page + 28, m_cbrLast[dut]);
  const uint32_t k = m_codeImageCnt - (m_codeImageCnt && (mImage[m_codeImageCnt - 1].flags & IMG_B) ? 1 : 0);
  for (uint32_t j = 1; j < k; ++j) {
    // The U-image's record keeps the image's bytes, and its position is not closed up. A trailing
    // B-image is already cut off by k.
    if (mImage[j].flags & IMG_U) continue;
    if (40 + 16 * j + 4 > m_mainarea_sz_bytes) break;
    ValuePut(page + 36 + 16 * j, m_codeRemap[dut][j].startPage);
    ValuePut(page + 40 + 16 * j, m_codeRemap[dut][j].endPage);
  }
}

void BBMgr_MTK_JVR_V310::MakeSpacePage(uint8_t* page, int dut) {
  const uint32_t p = m_pages_per_blk;
  const auto word_at = [&](uint32_t w) { return page + 4 * w; };
  // Writes the first block, the last occupied block and the last reserved block. Start page 2240
  // with 64 pages per block and a reserve of 20 gives 35 and 54 for the first and third. For a
  // missing, U or B image the words stay as they are in the image.
  const auto triple = [&](uint32_t t, uint32_t w) {
    if (t >= m_codeImageCnt || (mImage[t].flags & (IMG_U | IMG_B))) return;
    const tRemapRecord& r = m_codeRemap[dut][t];
    ValuePut(word_at(w), r.startPage / p);
    ValuePut(word_at(w + 1), r.lastPage / p);
    ValuePut(word_at(w + 2), mImage[t].reserveBlockCnt ? r.startPage / p + mImage[t].reserveBlockCnt - 1 : r.lastPage / p);
  };
  // Images 1 to 10 fill words 2 to 31 and images 11 to 20 words 36 to 65, because words 32 to 35
  // in between belong to the U-image and the B-image.
  for (uint32_t t = 1; t <= 10; ++t) triple(t, 3 * t - 1);
  for (uint32_t t = 11; t <= 20; ++t) triple(t, 36 + 3 * (t - 11));
  const bool u = m_uImageIdx >= 0 && static_cast<uint32_t>(m_uImageIdx) < m_codeImageCnt;
  ValuePut(word_at(32), u ? m_codeRemap[dut][m_uImageIdx].startPage / p : kUnset);
  ValuePut(word_at(33), u ? m_codeRemap[dut][m_uImageIdx].lastPage / p : kUnset);
  const bool b = m_codeImageCnt && (mImage[m_codeImageCnt - 1].flags & IMG_B);
  ValuePut(word_at(34), b ? m_codeRemap[dut][m_codeImageCnt - 1].startPage / p : kUnset);
  ValuePut(word_at(35), b ? m_codeRemap[dut][m_codeImageCnt - 1].lastPage / p : kUnset);
  // The checksum is the 32-bit sum of words 0 to 66 as they now stand, so it has to come after
  // every other change to the page.
  uint32_t sum = 0;
  for (uint32_t w = 0; w < 67; ++w) {
    uint8_t v[4];
    for (uint32_t i = 0; i < 4; ++i) v[m_bus_width == 16 ? i ^ 1u : i] = word_at(w)[i];
    sum += static_cast<uint32_t>(v[0]) | static_cast<uint32_t>(v[1]) << 8 | static_cast<uint32_t>(v[2]) << 16 |
           static_cast<uint32_t>(v[3]) << 24;
  }
  ValuePut(word_at(67), sum);
}

bool BBMgr_MTK_JVR_V310::MakeMappingTablePage(uint8_t* page, int dut, int image, int pageIndex) {
  const tImage& im = mImage[image];
  // With IMG_MAP_FROM_PAGE1 the caller must not ask for page 0, as the subtraction would wrap
  // round.
  const uint32_t q = (im.flags & IMG_MAP_FROM_PAGE1) ? static_cast<uint32_t>(pageIndex) - 1 : static_cast<uint32_t>(pageIndex);
  const uint32_t per_page = m_mainarea_sz_bytes / 4;
  const uint64_t f = uint64_t{q} * per_page;
  // A page behind the table reports false and stays the image's. With 2048-byte pages and 600
  // blocks, page 0 takes 512 entries, page 1 takes 88 and page 2 none.
  if (f >= im.blockCnt) return false;
  const uint32_t n = static_cast<uint32_t>(im.blockCnt - f < per_page ? im.blockCnt - f : per_page);
  for (uint32_t i = 0; i < n; ++i) {
    // The table begins with the block after the partition's first one and holds virtual indices,
    // not physical blocks.
    const uint64_t logical = im.startBlock + f + i + 1;
    ValuePut(page + 4 * i, logical < m_dev_blocks ? m_virtIdx[dut][logical] : kUnset);
  }
  return true;
}

// Turns the main area followed by all spares into 512 + 16 byte units. With a 2048-byte main area,
// sector 1 goes to 528 and its spare moves from 2064 to 1040. The two buffers must not overlap.
void BBMgr_MTK_JVR_V310::ConvertFormat(uint8_t* out, const uint8_t* in) {
  const uint32_t m = m_mainarea_sz_bytes;
  for (uint32_t i = 0; i < Sectors(); ++i) {
    std::memcpy(out + 528 * i, in + 512 * i, 512);
    std::memcpy(out + 528 * i + 512, in + m + 16 * i, 16);
  }
}

// Repeats the region walk of InitFSData to find the region whose data blocks contain this logical
// block; header and spare blocks answer false.
bool BBMgr_MTK_JVR_V310::RegionOf(uint32_t block, uint32_t& image, uint32_t& region, uint32_t& data_start) const {
  for (uint32_t i = 0; i < m_fsImageCnt; ++i) {
    const tImage& im = m_firstFsImage[i];
    if (!(im.startBlock < block && block < im.startBlock + im.blockCnt)) continue;
    uint64_t h = im.startBlock;
    for (uint32_t r = 0; r < m_regionCnt[i]; ++r) {
      const tRegionHeader& hdr = m_regionHdr[i][r];
      const uint64_t e = h + hdr.dataOffset(), n = DataBlocks(hdr);
      if (e <= block && block < e + n) {
        image = i, region = r, data_start = static_cast<uint32_t>(e);
        dbgprintf("PageDataGet disk %d region %d\n", static_cast<int>(i), static_cast<int>(r));
        return true;
      }
      h = e + n + hdr.spareEntryCnt();
    }
  }
  return false;
}

void BBMgr_MTK_JVR_V310::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  // data[0] is replaced inside the loop, so the image pointer is kept here for the sockets that
  // follow.
  const uint8_t* image = data[0];
  ConvertFormat(m_imagePage, image);
  bool any = false;
  uint32_t fs_image = 0, region = 0, data_start = 0;
  const bool in_region = m_fsImageCnt && RegionOf(block, fs_image, region, data_start);
  for (uint32_t d = 0; d < kDuts; ++d) {
    bool built = false, copied = false;
    // The work page starts from the image once per socket, so several patches can add up on it
    // without carrying over from the socket before.
    const auto copy = [&] {
      if (!copied) std::memcpy(m_workPage, image, m_page_sz_bytes);
      copied = true;
    };
    if (BootImageCnt() && block == m_bootImage[0].startBlock && m_bootImage[0].blockCnt && page == 1) {
      copy();
      MakeBRLYTPage(m_workPage, static_cast<int>(d));
      built = true;
    } else if (m_codeImageCnt && block == mImage[0].startBlock && mImage[0].blockCnt) {
      copy();
      if (page == 0) MakeCBRPage(m_workPage, static_cast<int>(d)), built = true;
      if (page == 2) MakeListPage(m_workPage, static_cast<int>(d)), built = true;
      if (page == 3) MakeSpacePage(m_workPage, static_cast<int>(d)), built = true;
    }
    for (uint32_t j = 1; j < m_codeImageCnt; ++j) {
      if (!(mImage[j].flags & (IMG_MAPPED | IMG_HEAD_LAST)) || mImage[j].startBlock != block) continue;
      // Keeps page 0 away from MakeMappingTablePage when the table starts on page 1.
      if (page == 0 && (mImage[j].flags & IMG_MAP_FROM_PAGE1)) continue;
      copy();
      if (MakeMappingTablePage(m_workPage, static_cast<int>(d), static_cast<int>(j), static_cast<int>(page))) built = true;
    }
    if (in_region && m_fsBytes[d][block] &&
        uint64_t{page} * m_mainarea_sz_bytes < m_fsBytes[d][block]) {
      const uint8_t* region_data = m_regionData[d][fs_image][region];
      if (!region_data) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, THIS_MODULE, "Algo logic error!.\n");
      // The region copy holds whole raw pages, so this replaces the work page completely,
      // including any patch made above.
      std::memcpy(m_workPage, region_data + (uint64_t{block - data_start} * m_pages_per_blk + page) * m_page_sz_bytes,
                  m_page_sz_bytes);
      copied = built = true;
    }
    if (built) {
      uint8_t* out = m_outPage[d];
      std::memcpy(out, m_workPage, m_page_sz_bytes);
      ConvertFormat(out, m_workPage);
      // The ECC is computed per 528-byte unit with the pairs exchanged, and the second exchange
      // brings the page back to bus order.
      if (m_bus_width == 16) SwapBuff(out, m_page_sz_bytes);
      for (uint32_t i = 0; i < Sectors(); ++i) make_ecc_512_4bit_v31(out + 528 * i);
      if (m_bus_width == 16) SwapBuff(out, m_page_sz_bytes);
      data[d] = out;
      any = true;
    } else {
      data[d] = m_imagePage;
    }
  }
  // Sockets without a patch share the converted image page. If no socket has one, a single gang
  // page is enough.
  mode = any ? DATA_MODE_SET : DATA_MODE_GANG;
  if (block != 0) return;
  // The dummy block: erased but for page 0's remark text and indicator.
  uint8_t* dummy = m_imagePage;
  std::memset(dummy, 0xFF, m_page_sz_bytes);
  if (page == 0 && m_remarkPattern) {
    const uint32_t len = static_cast<uint32_t>(std::strlen(m_remarkPattern));
    // The text is cut at 512 bytes so that it cannot run into the indicator behind it.
    const uint32_t n = len < 512 ? len : 512;
    std::memcpy(dummy, m_remarkPattern, n);
    // An odd length takes in one more byte, still 0xFF, so that the last character is exchanged
    // too.
    if (m_bus_width == 16) SwapBuff(dummy, n + (n & 1u));
    // Offset 512 is the 0x200 that BB_MarkQueryPage reads. With the default 0x1234 the bytes are
    // 34 12 on an 8-bit bus and 12 34 on a 16-bit one.
    dummy[512] = static_cast<uint8_t>(m_bus_width == 16 ? GOOD_BI[1] >> 8 : GOOD_BI[1]);
    dummy[513] = static_cast<uint8_t>(m_bus_width == 16 ? GOOD_BI[1] : GOOD_BI[1] >> 8);
  }
  mode = DATA_MODE_GANG;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = dummy;
}

BB_SCHEME_MODULE(232, "MTK JVR/TQ7/RM3 Style V310", BBMgr_MTK_JVR_V310::Construct)
