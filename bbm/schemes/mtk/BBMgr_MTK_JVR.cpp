#include "BBMgr_MTK_JVR.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kRegionHeaderBytes = 48;
constexpr uint32_t kRegionHeaderWords = 12;
constexpr uint32_t kGroups = 256;

}  // namespace

BBMgr_MTK_JVR::BBMgr_MTK_JVR(BB_SCHEME_CTOR_PARAMS) : BBMgr_MtkFdm(MTK_SPARE_FAMILY_B, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgr_MTK_JVR::~BBMgr_MTK_JVR() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_dwBlockIndexMap[d]) m_prog_api_p->MemFree(m_dwBlockIndexMap[d]);
    if (m_dwReMapIndex[d]) m_prog_api_p->MemFree(m_dwReMapIndex[d]);
    heap_free(m_ex_header_buf[d]);
    m_dwBlockIndexMap[d] = nullptr;
    m_dwReMapIndex[d] = nullptr;
    m_ex_header_buf[d] = nullptr;
  }
  if (m_logical_remap_blk) m_prog_api_p->MemFree(m_logical_remap_blk);
  heap_free(m_pattern_data);
  m_logical_remap_blk = nullptr;
  m_pattern_data = nullptr;
}

BadBlockMgr* BBMgr_MTK_JVR::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_MTK_JVR>(params); }

MtkPartitionView BBMgr_MTK_JVR::View(uint32_t dut, bool block_map) const {
  const uint32_t* map = block_map || !Fdm5() ? m_dwBlockMap[dut] : m_dwBlockIndexMap[dut];
  return {map, map ? m_dev_blocks : 0, m_dwPartitionStartBlock, m_dwPartitionSize, m_dwPartitionMaxblocks,
          m_partition_count};
}

uint32_t BBMgr_MTK_JVR::RawWord(uint32_t offset) {
  uint8_t w[4];
  ImageRead(offset, w, 4);
  if (PageSwap()) SwapBuff(w, 4);
  return FotaSuperBlockHeader::Get32(w);
}

void BBMgr_MTK_JVR::MainRead(uint32_t main_offset, uint8_t* buffer, uint32_t bytes) {
  const uint32_t m = m_mainarea_sz_bytes;
  uint32_t done = 0;
  while (done < bytes) {
    const uint32_t at = main_offset + done;
    const uint32_t in_page = m - at % m;
    const uint32_t n = bytes - done < in_page ? bytes - done : in_page;
    ImageRead(at / m * m_page_sz_bytes + at % m, buffer + done, n);
    done += n;
  }
  if (PageSwap()) SwapBuff(buffer, bytes);
}

uint32_t BBMgr_MTK_JVR::GetBlkDataInFile(uint32_t main_offset) {
  uint8_t w[4];
  MainRead(main_offset, w, 4);
  return FotaSuperBlockHeader::Get32(w);
}

bool BBMgr_MTK_JVR::Initialize() {
  BBMgr_Qualcomm::Initialize();
  PageSizeCheck();
  FlashProgAPI* api = m_prog_api_p;
  api->SFValueGet("FMD Version", &m_fmd_version);
  api->SFValueGet("ECC Version", &m_ecc_version);
  api->SFValueGet("Feature set", &m_Feature);
  api->SFValueGet("Map Table Offset", &m_map_table_offset);
  if (FeatureMode() == 1) {
    uint32_t blocks = 0;
    api->SFValueGet("Ex-Header Block", &blocks);
    m_ex_header0 = static_cast<uint16_t>(blocks);
    m_ex_header1 = static_cast<uint16_t>(blocks >> 16);
    api->SFValueGet("Ex-Header Addr", &m_ex_addr);
    m_fs_present = 0;
    m_FS_Start_L = m_dev_blocks;
  } else {
    api->SFValueGet("FielSystem Start Block", &m_FS_Start_L);
    if (m_FS_Start_L == kUnset) {
      m_fs_present = 0;
      m_FS_Start_L = m_dev_blocks;
    } else {
      m_fs_present = 1;
      m_logical_blk_num = RawWord(m_map_table_offset);
      api->SFValueGet("FielSystem Start Physical Block", &m_FS_Start_P);
      api->SFValueGet("FileSystem Physical number of Blocks", &m_fs_phys_blocks);
      m_region_num = static_cast<uint16_t>(m_fs_phys_blocks >> 8);
    }
  }
  uint32_t count = 0;
  api->SFValueGet("Max Partitions", &count);
  if (count == 0) api->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Image Error: Number of Partitions set to 0.");
  // The partition table has sixteen entries.
  if (count > kPartitions)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Image Error: Number of Partitions exceeds 16.");
  m_partition_count = count;
  m_num_code_partitions = count;
  bool fs_named = false;
  for (uint32_t i = 0; i < count; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "MTK Partition %u Start", static_cast<unsigned>(i));
    api->SFValueGet(name, &m_dwPartitionStartBlock[i]);
    std::snprintf(name, sizeof name, "MTK Partition %u Size", static_cast<unsigned>(i));
    api->SFValueGet(name, &m_dwPartitionSize[i]);
    std::snprintf(name, sizeof name, "MTK Partition %u Attribute", static_cast<unsigned>(i));
    api->SFValueGet(name, &m_dwPartitionAttribute[i]);
    std::snprintf(name, sizeof name, "MTK Partition %u Max Blks", static_cast<unsigned>(i));
    api->SFValueGet(name, &m_dwPartitionMaxblocks[i]);
    if (m_dwPartitionStartBlock[i] > m_dev_blocks && m_dwPartitionStartBlock[i] != kUnset)
      api->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Partition Address exceeds device size.");
    if (FeatureMode() == 1 && !fs_named && (m_dwPartitionAttribute[i] & ATTR_FS_FIRST)) {
      fs_named = true;
      m_num_code_partitions = i;
      m_fs_present = 1;
    }
  }
  // The file-system table is read per block of it: more blocks than the device has is no image of it.
  if (m_fs_present && FeatureMode() != 1 && m_logical_blk_num > m_dev_blocks)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "Image Error: File system blocks exceed device size.");
  m_header_blk = m_dwPartitionStartBlock[0];
  m_num_fs_partitions = count - m_num_code_partitions;

  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_dwBlockMap[d]) m_dwBlockMap[d] = HostWords(m_dev_blocks, 0xFF);
    if (!m_page_buf[d]) m_page_buf[d] = HeapBytes(m_full_page_sz_bytes, 0xFF);
    if (Fdm5() && !m_dwBlockIndexMap[d]) m_dwBlockIndexMap[d] = HostWords(m_dev_blocks, 0xFF);
  }
  if (!Fdm5() && !m_pattern_data) {
    m_pattern_data = HeapBytes(m_full_page_sz_bytes, 0xFF);
    // The pattern page lies just before the block table; an offset inside the first page has none.
    if (m_map_table_offset >= m_page_sz_bytes)
      ImageRead(m_map_table_offset - m_page_sz_bytes, m_pattern_data, m_page_sz_bytes);
  }
  SelectRange(0, m_header_blk, false);

  if (m_fs_present) {
    if (Fdm5()) {
      if (FeatureMode() == 1) m_FS_Start_L = Start(m_num_code_partitions);
      MakeFSData();
      for (uint32_t d = 0; d < kDuts; ++d)
        if (!m_dwReMapIndex[d])
          m_dwReMapIndex[d] = reinterpret_cast<ReMapRecord*>(
              HostWords((m_blk_bad_max * sizeof(ReMapRecord) + 3) / 4, 0xFF));
    } else {
      const uint32_t pattern = m_FS_Start_L + m_logical_blk_num;
      for (uint32_t k = 0; k < m_region_num; ++k)
        if (pattern + k < m_dev_blocks) api->SectorSelectSet(1, pattern + k, 1);
      api->SectorSelectCommit();
      SelectRange(pattern + m_region_num, m_dev_blocks, false);
      for (uint32_t d = 0; d < kDuts; ++d)
        if (!m_BadBlksInRegion[d]) m_BadBlksInRegion[d] = reinterpret_cast<uint32_t*>(HeapBytes(4 * (m_region_num + 1u), 0));
    }
  }
  const uint32_t n = m_num_code_partitions;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t start = m_dwPartitionStartBlock[i];
    if (start >= m_dev_blocks) continue;
    api->SectorSelectSet(1, start, 1);
    const uint32_t next = i + 1 < n ? m_dwPartitionStartBlock[i + 1] : m_FS_Start_L;
    SelectRange(start + m_dwPartitionSize[i], next, false);
  }
  if (FeatureMode() == 1) {
    for (uint32_t d = 0; d < kDuts && ExHeadersAtPowerUp(); ++d)
      if (!m_ex_header_buf[d]) m_ex_header_buf[d] = HeapBytes(FotaSuperBlockHeader::kExHeaderBytes, 0);
    CodeImagesCheck();
  }
  return true;
}

void BBMgr_MTK_JVR::CodeImagesCheck() {
  for (uint32_t i = 0; i + 1 < m_num_code_partitions; ++i)
    if (m_dwPartitionAttribute[i] & ATTR_U_IMAGE)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "U-Image is not the last code image");
}

template <class Visit>
void BBMgr_MTK_JVR::Fdm5Regions(Visit visit) {
  const uint32_t block_bytes = m_page_sz_bytes * m_pages_per_blk;
  const uint32_t disks = FeatureMode() == 1 ? m_num_fs_partitions : 1;
  for (uint32_t disk = 0; disk < disks; ++disk) {
    const uint32_t start = FeatureMode() == 1 ? Start(m_num_code_partitions + disk) : m_FS_Start_L;
    const uint32_t size = FeatureMode() == 1 ? Size(m_num_code_partitions + disk) : m_logical_blk_num;
    for (uint64_t offset = 0; offset < size;) {
      const uint64_t h = start + offset;
      if (h >= m_dev_blocks) break;
      uint8_t bytes[kRegionHeaderBytes];
      ImageRead(static_cast<uint32_t>(h) * block_bytes, bytes, kRegionHeaderBytes);
      if (PageSwap()) SwapBuff(bytes, kRegionHeaderBytes);
      uint32_t w[kRegionHeaderWords];
      for (uint32_t i = 0; i < kRegionHeaderWords; ++i) w[i] = FotaSuperBlockHeader::Get32(bytes + 4 * i);
      visit(disk, static_cast<uint32_t>(h), w);
      offset += uint64_t{w[0]} + w[3] + 1;
    }
  }
}

void BBMgr_MTK_JVR::MakeFSData() {
  uint32_t regions = 0;
  Fdm5Regions([&](uint32_t, uint32_t h, const uint32_t* w) {
    SelectRange(h, h + w[0], false);
    if (h + w[0] < m_dev_blocks) m_prog_api_p->SectorSelectSet(1, h + w[0], 1);
    m_prog_api_p->SectorSelectCommit();
    ++regions;
  });
  m_region_num = static_cast<uint16_t>(regions);
  if (m_logical_remap_blk) m_prog_api_p->MemFree(m_logical_remap_blk);
  m_logical_remap_blk = reinterpret_cast<LogicalRemapBlk*>(HostWords(2 * regions, 0xFF));
  uint32_t r = 0;
  Fdm5Regions([&](uint32_t, uint32_t h, const uint32_t* w) {
    if (r < regions) m_logical_remap_blk[r++] = {h + w[0], w[7]};
  });
}

bool BBMgr_MTK_JVR::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    bool found = false;
    if (BadBlockFindings(d, m_fs_present && FeatureMode() != 1, m_FS_Start_P, m_region_num, m_logical_blk_num, found))
      stop = true;
  }
  if (stop) return true;
  if (Fdm5() ? FMD5MapBlocks() : FMD4MapBlocks()) return true;
  if (FeatureMode() == 1 && ExHeadersAtPowerUp())
    for (uint32_t d = 0; d < kDuts; ++d)
      if (m_ex_header_buf[d]) MakeExHeaderPage(m_ex_header_buf[d], d);
  return false;
}

bool BBMgr_MTK_JVR::FMD4MapBlocks() {
  const uint32_t n = m_num_code_partitions;
  const uint32_t mode = FeatureMode();
  const auto limit = [&](uint32_t i) { return i < n ? Start(i) : m_FS_Start_L; };
  // The file-system positions, read once for every socket.
  uint8_t* table = nullptr;
  if (m_fs_present && m_logical_blk_num) {
    table = HeapBytes(4 * m_logical_blk_num, 0xFF);
    ImageRead(m_map_table_offset + 4, table, 4 * m_logical_blk_num);
    if (PageSwap()) SwapBuff(table, 4 * m_logical_blk_num);
  }
  bool stop = false;
  for (uint32_t d = 0; d < kDuts && !stop; ++d) {
    std::memset(m_dwBlockMap[d], 0xFF, 4 * m_dev_blocks);
    if (mode == 1 || mode == 2) {
      const uint32_t from = mode == 1 ? 4 : 2;
      uint32_t f = from;
      while (f < n && m_dwPartitionMaxblocks[f] == 0) ++f;
      if (f > n) f = n;
      if (mode == 2) {
        SkipPlace(d, m_header_blk, limit(f), 0);
      } else {
        const uint32_t plain_end = limit(3) < limit(f) ? limit(3) : limit(f);
        SkipPlace(d, m_header_blk, plain_end, 0);
        if (f > 3 && n > 3) SkipPlace(d, Start(3), limit(f), Start(3) - m_header_blk + 5);
      }
      BudgetChain(d, f, n, m_dwPartitionStartBlock, m_dwPartitionSize, m_dwPartitionMaxblocks);
    } else {
      SkipPlace(d, m_header_blk, m_FS_Start_L, 0);
    }
    if (!m_fs_present) continue;
    const int socket = static_cast<int>(SocketNumChange(d + 1));
    uint32_t last = kUnset;
    for (uint32_t l = m_FS_Start_L < m_dev_blocks ? m_FS_Start_L : m_dev_blocks; l-- > m_header_blk;)
      if ((last = MapGet(d, l)) != kUnset) break;
    if (last != kUnset && m_FS_Start_P < last) {
      stop = Finding(d, "FS Image start after %d, on DUT%d, currently %d \n", static_cast<int>(m_FS_Start_P), socket,
                     static_cast<int>(last)) || stop;
      continue;
    }
    if (mode == 1) {
      stop = Finding(d, "Format 3 does not use FMD4x \n") || stop;
      break;
    }
    const Fdm4Area area{m_FS_Start_P, m_FS_Start_L, m_FS_Start_L + m_logical_blk_num, m_region_num, m_logical_blk_num,
                        table};
    if (table && Fdm4Place(d, area)) stop = true;
  }
  heap_free(table);
  return stop;
}

bool BBMgr_MTK_JVR::FMD5MapBlocks() {
  // The image's block table, read once for every socket.
  uint32_t entries = GetBlkDataInFile(m_map_table_offset);
  if (entries > m_dev_blocks) entries = m_dev_blocks;
  auto* bytes = HeapBytes(4 * entries, 0xFF);
  MainRead(m_map_table_offset + 4, bytes, 4 * entries);
  auto* table = reinterpret_cast<uint32_t*>(HeapBytes(4 * entries, 0xFF));
  for (uint32_t k = 0; k < entries; ++k) table[k] = FotaSuperBlockHeader::Get32(bytes + 4 * k);
  heap_free(bytes);
  bool stop = false;
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memset(m_dwBlockMap[d], 0xFF, 4 * m_dev_blocks);
    std::memset(m_dwBlockIndexMap[d], 0xFF, 4 * m_dev_blocks);
    if (FMD5MapCode(d, table, entries)) stop = true;
    if (m_fs_present && FMD5MapFS(d)) stop = true;
  }
  heap_free(table);
  return stop;
}

bool BBMgr_MTK_JVR::FMD5MapCode(uint32_t dut, const uint32_t* table, uint32_t entries) {
  const int socket = static_cast<int>(SocketNumChange(dut + 1));
  for (uint32_t i = 0; i < Size(0); ++i) MapSet(dut, Start(0) + i, GoodBlock(dut, 0, i));
  const uint32_t last0 = MapGet(dut, Start(0) + Size(0) - 1);
  uint32_t r = 0;
  while (r < entries && table[r] != last0) ++r;
  if (r >= entries)
    return Finding(dut, "Block table holds no block %d, on DUT%d \n", static_cast<int>(last0), socket);
  ++r;
  const uint32_t n = m_num_code_partitions;
  for (uint32_t i = 1; i < n; ++i) {
    if (i >= 2) {
      if (m_dwPartitionMaxblocks[i - 1]) {
        const uint32_t prev = Start(i - 1) < m_dev_blocks ? m_dwBlockIndexMap[dut][Start(i - 1)] : kUnset;
        if (prev != kUnset) r = prev + m_dwPartitionMaxblocks[i - 1];
      }
      if (n > 3 && Start(3) == Start(i - 1) + Size(i - 1)) r += 5;
    }
    for (uint32_t b = 0; b < Size(i); ++b) {
      while (r < entries && Listed(dut, table[r])) ++r;
      if (r >= entries) return Finding(dut, "Block table exhausted at partition %d, on DUT%d \n", static_cast<int>(i), socket);
      const uint32_t logical = Start(i) + b;
      MapSet(dut, logical, table[r]);
      if (logical < m_dev_blocks) m_dwBlockIndexMap[dut][logical] = r;
      ++r;
    }
    PartitionPlaced(dut, i);
  }
  return false;
}

bool BBMgr_MTK_JVR::FMD5MapFS(uint32_t dut) {
  const int socket = static_cast<int>(SocketNumChange(dut + 1));
  const uint32_t block_bytes = m_page_sz_bytes * m_pages_per_blk;
  ReMapRecord* records = m_dwReMapIndex[dut];
  std::memset(records, 0xFF, m_blk_bad_max * sizeof(ReMapRecord));
  uint32_t q = 0, n = 0;
  bool stop = false;
  Fdm5Regions([&](uint32_t disk, uint32_t h, const uint32_t* w) {
    const uint32_t groups = w[1], slots = w[2] < m_dev_blocks ? w[2] : m_dev_blocks, data = w[3];
    const uint32_t base = h + w[0];
    uint8_t* bytes = HeapBytes(4 * slots, 0xFF);
    ImageRead(h * block_bytes + kRegionHeaderBytes, bytes, 4 * slots);
    if (PageSwap()) SwapBuff(bytes, 4 * slots);
    const auto entry = [&](uint32_t k) { return FotaSuperBlockHeader::Get32(bytes + 4 * k); };
    const auto per_group = [&](uint32_t x) { return groups ? x / groups : 0; };
    uint32_t next[kGroups];
    for (uint32_t g = 0; g < kGroups; ++g) next[g] = w[5];
    for (uint32_t j = 0; j < data; ++j) {
      if (j >= slots) {
        stop = Finding(dut, "FS region %d has no entry for data block %d, on DUT%d \n", static_cast<int>(n),
                       static_cast<int>(j), socket) || stop;
        break;
      }
      uint32_t block = entry(j) >> 8;
      const uint32_t g = entry(j) & 0xFF;
      bool lost = false;
      while (Listed(dut, block)) {
        uint32_t x = next[g];
        while (x < slots && (entry(x) & 0xFF) != g) ++x;
        if (x >= slots) {
          stop = Finding(dut, "Found too many bad blocks on DUT%d, no reserve block in group %d \n", socket,
                         static_cast<int>(g)) || stop;
          lost = true;
          break;
        }
        block = entry(x) >> 8;
        if (q < m_blk_bad_max)
          records[q++] = {static_cast<uint8_t>(n), 0xFF, static_cast<uint16_t>(j), static_cast<uint8_t>(g), 0xFF,
                          static_cast<uint16_t>(per_group(x) + 1), static_cast<uint16_t>(per_group(x))};
        next[g] = x + 1;
      }
      if (lost) break;
      MapSet(dut, base + 1 + j, block);
      if (disk == 0 && j == 0 && block < m_FS_Start_P)
        stop = Finding(dut, "FS Image start after %d, on DUT%d, currently %d \n", static_cast<int>(m_FS_Start_P), socket,
                       static_cast<int>(block)) || stop;
    }
    // The mapping block: the highest good entry of group 0 above the group's reserve cursor.
    bool placed = false;
    for (int64_t x = int64_t{slots} - 1; x > int64_t{next[0]}; --x) {
      const uint32_t e = entry(static_cast<uint32_t>(x));
      if ((e & 0xFF) == 0 && !Listed(dut, e >> 8)) {
        MapSet(dut, base, e >> 8);
        placed = true;
        break;
      }
    }
    if (!placed)
      stop = Finding(dut, "Found too many bad blocks on DUT%d, Can not allocate FS remap block \n", socket) || stop;
    heap_free(bytes);
    ++n;
  });
  return stop;
}

void BBMgr_MTK_JVR::GetExtBlkData(uint8_t* buffer) {
  const uint32_t m = m_mainarea_sz_bytes;
  const uint32_t page = m_ex_addr / m, off = m_ex_addr % m;
  const uint32_t first = m - off < FotaSuperBlockHeader::kExHeaderBytes ? m - off : FotaSuperBlockHeader::kExHeaderBytes;
  const uint32_t at = (m_ex_header0 * m_pages_per_blk + page) * m_page_sz_bytes + off;
  ImageRead(at, buffer, first);
  if (first < FotaSuperBlockHeader::kExHeaderBytes)
    ImageRead(at - off + m_page_sz_bytes, buffer + first, FotaSuperBlockHeader::kExHeaderBytes - first);
  if (PageSwap()) SwapBuff(buffer, FotaSuperBlockHeader::kExHeaderBytes);
}

void BBMgr_MTK_JVR::MakeExHeaderPage(uint8_t* buffer, uint32_t dut) {
  GetExtBlkData(buffer);
  if (m_partition_count < 2 || Size(1) == 0) return;
  const uint32_t b0 = m_ex_header0 ? Start(1) : 0;
  FotaSuperBlockHeader::ExHeaderPatch(buffer, View(dut, false), b0, Start(1) + Size(1) - 1);
}

void BBMgr_MTK_JVR::ListPlanGet(ListPlan& plan) const {
  const uint32_t n = m_num_code_partitions;
  plan.list_untouched = plan.space_excluded = -1;
  plan.list_zero_first = plan.list_count16 = false;
  switch (FeatureMode()) {
    case 3:
      plan.list_first = 1, plan.list_end = n, plan.list_count = n - 1;
      break;
    case 2:
      plan.list_first = plan.space_first = 2;
      plan.list_end = plan.space_end = n;
      plan.list_count = plan.space_count = n - 2;
      break;
    default: {
      const bool u_last = n > 0 && (Attr(n - 1) & ATTR_U_IMAGE);
      plan.list_first = 2, plan.space_first = 3;
      plan.list_zero_first = true;
      plan.list_end = plan.space_end = u_last ? n - 1 : n;
      plan.list_count = u_last ? n - 3 : n - 2;
      plan.space_count = u_last ? n - 4 : n - 3;
      break;
    }
  }
}

const char* BBMgr_MTK_JVR::ListTag(uint32_t i) const {
  if (Attr(i) & ATTR_ENFB) return "ENFB";
  if (Attr(i) & ATTR_RESB) return "RESB";
  return nullptr;
}

void BBMgr_MTK_JVR::SpaceExtraGet(uint32_t dut, uint8_t extra[16]) const {
  BBMgr_MtkFdm::SpaceExtraGet(dut, extra);
  const uint32_t n = m_num_code_partitions;
  if (FeatureMode() == 1 && n > 0 && (Attr(n - 1) & ATTR_U_IMAGE))
    FotaSuperBlockHeader::SlotEnds(ListView(dut), n - 1, extra);
}

bool BBMgr_MTK_JVR::ExHeaderPageBuild(uint32_t page, const uint8_t* image) {
  const uint64_t m = m_mainarea_sz_bytes;
  const uint64_t first = m_ex_addr, end = first + FotaSuperBlockHeader::kExHeaderBytes;
  const uint64_t lo = page * m, hi = lo + m;
  if (end <= lo || first >= hi) return false;
  const uint64_t from = first > lo ? first : lo, to = end < hi ? end : hi;
  PagesBuild(image, SPARE_CODE, [&](uint32_t d, uint8_t* buf) {
    const uint8_t* ex = ExHeaderFor(d);
    if (ex) std::memcpy(buf + (from - lo), ex + (from - first), static_cast<size_t>(to - from));
    return 0u;
  });
  return true;
}

bool BBMgr_MTK_JVR::CodePageBuild(uint32_t block, uint32_t page, const uint8_t* image) {
  const uint32_t n = m_num_code_partitions;
  const uint32_t mode = FeatureMode();
  ListPlan plan;
  ListPlanGet(plan);
  // The FOTA block's first three pages: header, space page, list page.
  const auto fota = [&](uint32_t fota_block) {
    if (block != fota_block || page > 2) return false;
    FotaPagesBuild(page, image, plan);
    return true;
  };
  const auto block_lists = [&](uint32_t from, bool page1_flag) {
    for (uint32_t i = from; i < n; ++i) {
      if (block != Start(i) || !(Attr(i) & ATTR_ENFB)) continue;
      const uint32_t entries = m_mainarea_sz_bytes / 4;
      if (page1_flag && (Attr(i) & ATTR_LIST_PAGE1)) return page > 0 && BlockListBuild(i, page - 1, entries, image);
      return BlockListBuild(i, page, entries, image);
    }
    return false;
  };
  switch (mode) {
    case 3:
      if (n > 1 && block == Start(1) && page == m_pages_per_blk - 1) {
        PagesBuild(image, SPARE_CODE, [&](uint32_t d, uint8_t* buf) {
          MakeListPage(d, buf, plan);
          return 0u;
        });
        return true;
      }
      return block_lists(2, false);
    case 2:
      if (n > 1 && fota(Start(1))) return true;
      return block_lists(3, false);
    case 1:
      if ((block == m_ex_header0 || block == m_ex_header1) && ExHeaderPageBuild(page, image)) return true;
      if (n > 2 && fota(Start(2))) return true;
      return block_lists(4, true);
    default:
      return false;
  }
}

void BBMgr_MTK_JVR::MakeMappingTablePage(uint8_t* page, uint32_t dut, uint32_t page_index, uint32_t region) {
  const ReMapRecord* records = m_dwReMapIndex[dut];
  if (!records || !m_logical_remap_blk) return;
  const uint64_t m = m_mainarea_sz_bytes, lo = page_index * m, hi = lo + m;
  const uint32_t size = m_logical_remap_blk[region].mapping_table_size;
  const bool tail_here = size >= 16 && lo <= size - 16u && size - 16u < hi;
  const uint32_t count = m_bad_blk_cnt[dut] < m_blk_bad_max ? m_bad_blk_cnt[dut] : m_blk_bad_max;
  const auto put16 = [&](uint64_t at, uint16_t v) {
    if (at < lo || at + 2 > hi) return;
    page[at - lo] = static_cast<uint8_t>(v);
    page[at - lo + 1] = static_cast<uint8_t>(v >> 8);
  };
  for (uint32_t i = 0; i < count; ++i) {
    const ReMapRecord& r = records[i];
    if (r.region != static_cast<uint8_t>(region)) continue;
    put16(2u * r.index, r.lower);
    if (tail_here) put16((size - 16u + 2u * r.group) & 0xFFFFu, r.upper);
  }
}

bool BBMgr_MTK_JVR::FsPageBuild(uint32_t block, uint32_t page, const uint8_t* image) {
  if (!m_fs_present) return false;
  if (Fdm5()) {
    for (uint32_t r = 0; r < m_region_num && m_logical_remap_blk; ++r) {
      if (m_logical_remap_blk[r].log_blk_num != block) continue;
      if (uint64_t{page} * m_mainarea_sz_bytes >= m_logical_remap_blk[r].mapping_table_size) return false;
      PagesBuild(image, SPARE_PATTERN, [&](uint32_t d, uint8_t* buf) {
        MakeMappingTablePage(buf, d, page, r);
        return 0u;
      });
      return true;
    }
    return false;
  }
  const uint32_t pattern = m_FS_Start_L + m_logical_blk_num;
  if (page != 0 || block < pattern || block - pattern >= m_region_num || !m_pattern_data) return false;
  const uint32_t k = block - pattern;
  PagesBuild(m_pattern_data, SPARE_PATTERN, [&](uint32_t d, uint8_t* buf) {
    const uint32_t v = (m_BadBlksInRegion[d] ? m_BadBlksInRegion[d][k] : 0) + kPatternBias;
    FotaSuperBlockHeader::PatternPageWrite(buf, v);
    return v;
  });
  return true;
}

void BBMgr_MTK_JVR::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const uint8_t* image = data[0];
  mode = DATA_MODE_GANG;
  bool built = false;
  if (block == m_header_blk && page == 0) {
    const uint32_t limit = m_partition_count > 1 ? Start(1) : m_FS_Start_L;
    PagesBuild(image, SPARE_CODE, [&](uint32_t d, uint8_t* buf) {
      FotaSuperBlockHeader::BootHeaderPatch(buf, View(d, true), Start(0), limit);
      if (FeatureMode() == 1) {
        const uint8_t* ex = ExHeaderFor(d);
        if (ex) FotaSuperBlockHeader::BootHeaderXor(buf, FotaSuperBlockHeader::ExHeaderXor(ex));
      }
      return 0u;
    });
    built = true;
  } else if (block < m_FS_Start_L) {
    built = CodePageBuild(block, page, image);
  } else {
    built = FsPageBuild(block, page, image);
  }
  if (built) AnswerSet(mode, data);
}

BB_SCHEME_MODULE(178, "MTK JVR/TQ7/RM3 Style", BBMgr_MTK_JVR::Construct)
