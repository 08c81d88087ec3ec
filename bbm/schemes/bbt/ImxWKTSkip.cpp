#include "ImxWKTSkip.h"

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "ImxSupport.h"

BBMgr_ImxWKTSkip::BBMgr_ImxWKTSkip(const ImxWKTLayout& layout, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ImxSkipMap(layout.map, BB_SCHEME_CTOR_ARGS), m_wkt(layout) {}

bool BBMgr_ImxWKTSkip::DescriptorSourceLoad() {
  void* space = nullptr;
  const uint32_t bytes = m_prog_api_p->WorkSpaceGet(&space);
  if (!space || bytes < uint64_t{m_wkt.area_bytes} * (kDuts + 1)) {
    char message[100];
    std::snprintf(message, sizeof message, "%s", "Work Space not large enough, check Database !!!");
    m_prog_api_p->ExceptionThrow(ERR_WORKSPACE, __LINE__, File(), message);
  }
  m_workspace_p = static_cast<uint8_t*>(space);
  const uint64_t offset = uint64_t{m_block_bytes} * (m_dev_blocks - kTopBlocks);
  if (offset > 0xFFFFFFFFu || uint64_t{m_page_bytes} * m_wkt.copy_pages > m_wkt.area_bytes)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), kImxGeometryMessage);
  std::memset(Area(0), 0xFF, m_wkt.area_bytes);
  uint8_t* dest = Area(0);
  m_prog_api_p->ImageBufGet(static_cast<uint32_t>(offset), &dest, m_wkt.area_bytes);
  return Descriptor(0).SignatureValid();
}

void BBMgr_ImxWKTSkip::EntriesKeep() {
  const WKTDescriptor source = Descriptor(0);
  for (uint32_t n = 0; n < kEntries; ++n) {
    m_entry_word[n] = source.Get(WKTDescriptor::EntryWord(n));
    m_entry_block[n] = source.Get(WKTDescriptor::EntryBlock(n));
  }
}

void BBMgr_ImxWKTSkip::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!m_workspace_p) return;
  for (uint32_t d = 0; d < kDuts; ++d) std::memcpy(Area(d + 1), Area(0), m_wkt.area_bytes);
}

bool BBMgr_ImxWKTSkip::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  const bool refused = MapsBuild();
  if (!m_workspace_p) return refused;
  for (uint32_t d = 0; d < kDuts; ++d) {
    WKTDescriptor copy = Descriptor(d + 1);
    copy.Put(WKTDescriptor::kBlock, m_block_map[d][BodyBlocks() - kTopBlocks]);
    copy.Put(WKTDescriptor::kBadCount, m_bad_blk_cnt[d]);
    // An entry's block from the image that is no block of the device stays as it is.
    for (uint32_t n = 0; n < kEntries; ++n)
      if (m_entry_word[n] != kUnusedEntry && m_entry_block[n] < m_dev_blocks)
        copy.Put(WKTDescriptor::EntryBlock(n), m_block_map[d][m_entry_block[n]]);
    CopyFinish(Area(d + 1));
  }
  return refused;
}

bool BBMgr_ImxWKTSkip::CopyPageGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4]) const {
  if (block < TopStart() || page >= m_wkt.copy_pages || !m_workspace_p) return false;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = Area(d + 1) + std::size_t{page} * m_page_bytes;
  return true;
}
