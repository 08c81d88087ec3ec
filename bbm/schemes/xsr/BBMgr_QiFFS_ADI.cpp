#include "BBMgr_QiFFS_ADI.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "QiFFSMapBlock.h"
#include "Raise.h"
#include "XsrCodes.h"
#include "XsrFamily.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kSpareBytes = 16;

// A heap buffer of count elements with every byte 0xFF; a resized one is given back first.
template <class T>
void Refill(FlashProgAPI* api, T*& buffer, uint32_t count, bool resized) {
  if (buffer && resized) {
    heap_free(buffer);
    buffer = nullptr;
  }
  const uint64_t bytes = uint64_t{count} * sizeof(T);
  if (!buffer && bytes <= 0xFFFFFFFFu) buffer = static_cast<T*>(heap_alloc(static_cast<uint32_t>(bytes)));
  if (!buffer) HOST_RAISE(api, ERR_RUNTIME, "No Enough Memory!");
  std::memset(buffer, 0xFF, static_cast<size_t>(bytes));
}

}  // namespace

BBMgr_ADI_QiFFS::BBMgr_ADI_QiFFS(BB_SCHEME_CTOR_PARAMS) : BadBlockMgr(BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_ADI_QiFFS::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_ADI_QiFFS>(params); }

BBMgr_ADI_QiFFS::~BBMgr_ADI_QiFFS() {
  dbgprintf("BBMgr_ADI_QiFFS: dtor\n");
  for (uint32_t d = 0; d < kDuts; ++d) {
    heap_free(m_MapTable_p[d]);
    heap_free(m_MapPage_p[d]);
    heap_free(m_BootMap_p[d]);
    heap_free(m_MapBlk_p[d]);
  }
  heap_free(m_BlankPage_p);
}

void BBMgr_ADI_QiFFS::MakeECC(const uint8_t* data, uint8_t* code) { AdiCode3(data, code); }

uint32_t BBMgr_ADI_QiFFS::MapPagesPerBlock() const { return (m_SlotCount + kQiffsSlots - 1) / kQiffsSlots; }

bool BBMgr_ADI_QiFFS::Initialize() {
  dbgprintf("BBMgr_ADI_QiFFS::Initialize\n");
  BadBlockMgr::Initialize();
  const uint32_t old_slots = m_SlotCount, old_maps = m_MapBlkNum;
  uint32_t version = 0;
  SFValueGetPrivate(kVersionName, &version, __LINE__, THIS_MODULE);
  SFValueGetPrivate(AdiBootArea::kSizeName, &m_dwBootLoaderBlks, __LINE__, THIS_MODULE);
  m_BootAreaBlks = AdiBootArea::kBlocks;
  // The checks come before the buffers, which they size.
  if (m_img_blocks > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks exceed device blks");
  const uint64_t region = uint64_t{m_blk_bad_max} + (version ? version : 2);
  if (region > m_dev_blocks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "RBA area exceeds device size.");
  if (m_dwBootLoaderBlks > m_BootAreaBlks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "bootloader block size overlaps with XSR area");
  // The map blocks follow the boot area in the logical numbering.
  if (m_img_blocks < region + m_BootAreaBlks) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Image blks do not cover RBA area");
  if (m_mainarea_sz_bytes < kQiffsMapBytes || m_spare_sz_bytes < kSpareBytes)
    HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Page too small for the QiFFS map page");
  m_MapBlkNum = version ? version : 2;
  m_ResBlks = m_SlotCount = static_cast<uint32_t>(region);
  if (MapPagesPerBlock() > m_pages_per_blk) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Map table exceeds map block");
  m_PCBPageBytes = m_full_page_sz_bytes;
  for (uint32_t d = 0; d < kDuts; ++d) {
    Refill(m_prog_api_p, m_MapTable_p[d], m_SlotCount, m_SlotCount != old_slots);
    Refill(m_prog_api_p, m_BootMap_p[d], m_BootAreaBlks, false);
    Refill(m_prog_api_p, m_MapPage_p[d], m_PCBPageBytes, false);
    Refill(m_prog_api_p, m_MapBlk_p[d], m_MapBlkNum, m_MapBlkNum != old_maps);
  }
  Refill(m_prog_api_p, m_BlankPage_p, m_PCBPageBytes, false);
  m_ResStartBlk = m_dev_blocks - m_ResBlks;
  m_ImageAreaBlks = m_img_blocks - m_ResBlks;
  for (uint32_t b = m_dwBootLoaderBlks; b < m_BootAreaBlks; ++b) m_prog_api_p->SectorSelectSet(1, b, 0);
  m_prog_api_p->SectorSelectCommit();
  for (uint32_t b = m_ImageAreaBlks; b < m_ImageAreaBlks + m_MapBlkNum; ++b) {
    m_prog_api_p->SectorSelectSet(1, b, 1);
    m_prog_api_p->SectorSelectSet(0, b, 1);
    dbgprintf("%d block of Map Blocks sets enabled for program\n", static_cast<int>(b));
  }
  m_prog_api_p->SectorSelectCommit();
  return true;
}

uint32_t BBMgr_ADI_QiFFS::NumWordsProgPerPageGet(uint32_t block, uint32_t page) {
  if (block < m_ImageAreaBlks) return BadBlockMgr::NumWordsProgPerPageGet(block, page);
  return m_page_size + m_spare_size;
}

bool BBMgr_ADI_QiFFS::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const uint32_t padding = m_BootAreaBlks - m_dwBootLoaderBlks;
  if (AdiBootArea::Check(*this, m_dwBootLoaderBlks,
                         "There are too many bad blocks in boot partition on the device need:%d blocks of padding on "
                         "DUT%d \n",
                         static_cast<int>(padding)))
    return true;
  BootLoaderBlockMapGenerate();
  return BMPBufferGenerate();
}

void BBMgr_ADI_QiFFS::BootLoaderBlockMapGenerate() {
  dbgprintf("BBMgr_ADI_QiFFS::BootLoaderBlockMapGenerate()\n");
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t b = 0; b < m_BootAreaBlks; ++b) m_BootMap_p[d][b] = AdiBootArea::Block(*this, d, b, true);
}

bool BBMgr_ADI_QiFFS::BMPBufferGenerate() {
  dbgprintf("BBMgr_ADI_QiFFS::BMPBufferGenerate()\n");
  // Map block m: the m-th good block of the region.
  for (uint32_t m = 0; m < m_MapBlkNum; ++m) {
    uint32_t phys[4];
    BlockNumTranslate_Skip(m_ResStartBlk + m, phys, m_ResStartBlk);
    for (uint32_t d = 0; d < kDuts; ++d) m_MapBlk_p[d][m] = phys[d];
  }
  for (uint32_t d = 0; d < kDuts; ++d)
    QiFFSMapBlock::RegionMap(m_bad_blk_list[d], m_bad_blk_cnt[d], m_dev_blocks, m_ResStartBlk, m_BootAreaBlks,
                             m_MapBlk_p[d], m_MapBlkNum, m_MapTable_p[d]);
  return false;
}

void BBMgr_ADI_QiFFS::SetSpareAreaValues(const uint8_t* page, uint8_t* spare) {
  std::memset(spare, 0xFF, kSpareBytes);
  MakeECC(page, spare + 8);
  // Bytes 11, 12 and 14: the spare code of spare bytes 2-7, which stay erased, so its
  // parity reads FF FF and its count of zero bits 0.
  spare[14] = 0x00;
}

void BBMgr_ADI_QiFFS::MapPageBuild(uint32_t d, uint32_t copy, uint32_t page) {
  uint8_t* out = m_MapPage_p[d];
  std::memset(out, 0xFF, m_PCBPageBytes);
  uint8_t header[8];
  StoreLE32(header, page + copy * MapPagesPerBlock());
  StoreLE32(header + 4, page);
  const uint32_t first = page * kQiffsSlots;
  const uint32_t slots = m_SlotCount - first < kQiffsSlots ? m_SlotCount - first : kQiffsSlots;
  QiFFSMapBlock::Start(out, header, slots);
  for (uint32_t i = 0; i < slots; ++i) QiFFSMapBlock::SlotSet(out, i, m_MapTable_p[d][first + i]);
  QiFFSMapBlock::Finish(out);
  SetSpareAreaValues(out, out + m_page_size * m_dev_word_size);
  if (m_dev_word_size == 2 && !m_prog_api_p->OptionGet(8)) BBMgr_SwapEndian(out, m_PCBPageBytes, nullptr, 16);
}

void BBMgr_ADI_QiFFS::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  if (block < m_ImageAreaBlks) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const uint32_t copy = block - m_ImageAreaBlks;
  if (copy >= m_MapBlkNum)
    HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0");
  if (uint64_t{page} * kQiffsSlots >= m_SlotCount) {
    mode = DATA_MODE_GANG;
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = m_BlankPage_p;
    return;
  }
  dbgprintf("map blk = %d, dwSequence = %d\n", static_cast<int>(block),
            static_cast<int>(page + copy * MapPagesPerBlock()));
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    MapPageBuild(d, copy, page);
    data[d] = m_MapPage_p[d];
  }
}

void BBMgr_ADI_QiFFS::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical < m_BootAreaBlks) {
    for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_BootMap_p[d][logical];
    return;
  }
  if (logical >= m_ImageAreaBlks && logical - m_ImageAreaBlks < m_MapBlkNum) {
    for (uint32_t d = 0; d < kDuts; ++d) {
      phys[d] = m_MapBlk_p[d][logical - m_ImageAreaBlks];
      dbgprintf("map blk = %d, translated_block_nums = %d\n", static_cast<int>(logical), static_cast<int>(phys[d]));
    }
    return;
  }
  for (uint32_t d = 0; d < kDuts; ++d) {
    phys[d] = QiFFSMapBlock::Replaced(m_bad_blk_list[d], m_bad_blk_cnt[d], logical);
    if (phys[d] != logical)
      dbgprintf("skt : %d bad blk = %d, translated_block_nums = %d\n", static_cast<int>(4 - d),
                static_cast<int>(logical), static_cast<int>(phys[d]));
  }
}

BB_SCHEME_MODULE(163, "ADI With QiFFS System", BBMgr_ADI_QiFFS::Construct)
