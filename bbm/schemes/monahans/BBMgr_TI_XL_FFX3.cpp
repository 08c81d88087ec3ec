/*
 * Divides the chip into two boot images with padding behind each and a file system area managed by
 * the base class. Initialize reads the layout and allocates one boot map per socket;
 * BadBlocksReadNotify checks the bad blocks against the padding, fills those maps and generates
 * the file system's maps. BlockNumTranslate then picks the boot map or the base class by comparing
 * the block with m_fs_start, so its boot results depend on both earlier calls.
 */
#include "schemes/monahans/BBMgr_TI_XL_FFX3.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

BBMgr_TI_XL_FFX3::BBMgr_TI_XL_FFX3(BB_SCHEME_CTOR_PARAMS)
    : DatalightMapScheme(THIS_MODULE, BB_SCHEME_CTOR_ARGS),
      m_boot_map{},
      m_pad1_blocks(0),
      m_pad2_blocks(0),
      m_img1_start(0),
      m_img2_start(53),
      m_fs_start(165),
      m_img1_blocks(52),
      m_img2_blocks(56),
      m_img1_start_name("TI Parition: 1st Image Start Block"),
      m_img2_start_name("TI Partition: 2nd Image Start Block"),
      m_fs_start_name("TI Partition: FS Image Start Block"),
      m_img1_blocks_name("TI Partition: 1st Image Code Size (blocks)"),
      m_img2_blocks_name("TI Partition: 2nd Image Code Size (blocks)") {}

BadBlockMgr* BBMgr_TI_XL_FFX3::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_TI_XL_FFX3>(params); }

BBMgr_TI_XL_FFX3::~BBMgr_TI_XL_FFX3() {
  dbgprintf("BBMgr_TI_XL_FFX3: dtor\n");
  for (uint32_t*& map : m_boot_map) {
    if (map) m_prog_api_p->MemFree(map);
    map = nullptr;
  }
}

bool BBMgr_TI_XL_FFX3::Initialize() {
  BadBlockMgr::Initialize();
  FlashProgAPI* api = m_prog_api_p;
  // Defaults are restored on each run, so a setting that is no longer present does not leave its
  // old value behind.
  m_img1_start = 0, m_img2_start = 53, m_fs_start = 165, m_img1_blocks = 52, m_img2_blocks = 56;
  api->SFValueGet(m_img1_start_name, &m_img1_start);
  api->SFValueGet(m_img2_start_name, &m_img2_start);
  api->SFValueGet(m_fs_start_name, &m_fs_start);
  api->SFValueGet(m_img1_blocks_name, &m_img1_blocks);
  api->SFValueGet(m_img2_blocks_name, &m_img2_blocks);
  char line[80];
  std::snprintf(line, sizeof line, "1st ptn, start at blk #%d, total #%d blks\n", static_cast<int>(m_img1_start),
                static_cast<int>(m_img1_blocks));
  api->EvtLogPost(line);
  std::snprintf(line, sizeof line, "2nd ptn, start at blk #%d, total #%d blks\n", static_cast<int>(m_img2_start),
                static_cast<int>(m_img2_blocks));
  api->EvtLogPost(line);
  std::snprintf(line, sizeof line, "FFX ptn, start at blk #%d\n", static_cast<int>(m_fs_start));
  api->EvtLogPost(line);
  // The partition must lie on the chip too: its map entries count from its start.
  if (!(m_img1_start < m_img2_start && m_img2_start < m_fs_start && m_fs_start < m_dev_blocks))
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Image 1 followed by 2 then File System");
  // An image longer than its stretch has no padding at all.
  const uint64_t end1 = uint64_t{m_img1_start} + m_img1_blocks, end2 = uint64_t{m_img2_start} + m_img2_blocks;
  // With the defaults, image 1 ends at 52 and image 2 starts at 53, which leaves 1 padding block;
  // image 2 ends at 109 and the file system starts at 165, which leaves 56.
  m_pad1_blocks = end1 < m_img2_start ? static_cast<uint32_t>(m_img2_start - end1) : 0;
  m_pad2_blocks = end2 < m_fs_start ? static_cast<uint32_t>(m_fs_start - end2) : 0;
  for (uint32_t*& map : m_boot_map) {
    // One 32-bit entry per chip block. A repeated Initialize reuses the memory and only clears it.
    if (!map) map = static_cast<uint32_t*>(api->MemAlloc(4 * m_dev_blocks));
    if (!map) api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Malloc is not successful.");
    std::memset(map, 0, 4 * std::size_t{m_dev_blocks});
  }
  // Takes the padding out of the selection: with the defaults, block 52 here and blocks 109 to 164
  // in the next loop.
  for (uint64_t b = end1; b < m_img2_start; ++b) api->SectorSelectSet(1, static_cast<uint32_t>(b), 0);
  for (uint64_t b = end2; b < m_fs_start; ++b) api->SectorSelectSet(1, static_cast<uint32_t>(b), 0);
  MapAreaSet(m_blk_bad_max);
  return true;
}

bool BBMgr_TI_XL_FFX3::BadBlocksReadNotify() {
  if (BadBlockMgr::BadBlocksReadNotify()) return true;
  bool refused = false;
  char line[128];
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t bad1 = 0, bad2 = 0;
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      const uint32_t b = m_bad_blk_list[d][i].block;
      if (b <= m_img2_start) ++bad1;
      else if (b <= m_fs_start) ++bad2;
    }
    // Messages number the sockets the other way round: index 0 is DUT4 and index 3 is DUT1.
    const int socket = static_cast<int>(4 - d);
    if (bad1 > m_pad1_blocks)
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in Image 1 on the device need:%d blocks of padding on DUT%d \n",
                    static_cast<int>(bad1), socket);
    else if (bad2 > m_pad2_blocks)
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks in Image 2 on the device need:%d blocks of padding on DUT%d \n",
                    static_cast<int>(bad2), socket);
    else
      continue;
    m_prog_api_p->EvtLogPost(line);
    // The loop goes on after a failure so that every socket gets its own report. Just a report
    // answered with false makes the whole call refuse.
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) refused = true;
  }
  // Leaves before any map is built; the boot maps keep what they held.
  if (refused) return true;
  // Boot maps are filled first, then the file system maps, whose result becomes the answer.
  MapBlocks();
  return BMPBufferGenerate();
}

void BBMgr_TI_XL_FFX3::MapBlocks() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t* map = m_boot_map[d];
    const BadBlkTable* list = m_bad_blk_list[d];
    const uint32_t n = m_bad_blk_cnt[d];
    uint32_t j = 0;
    // Padding blocks belong to none of the walks below, so their entries stay 0.
    std::memset(map, 0, 4 * std::size_t{m_dev_blocks});
    // Gives consecutive logical blocks the next good chip blocks. With image 1 at 0 and block 3
    // bad, logical 2 stays at 2, logical 3 goes to 4 and logical 51 to 52, so each bad block uses
    // up one block of padding.
    const auto walk = [&](uint32_t first_logical, uint32_t count, uint32_t candidate) {
      for (uint32_t logical = first_logical; logical < uint64_t{first_logical} + count; ++logical) {
        while (j < n && list[j].block == candidate) ++candidate, ++j;
        // An image size reaching past the chip must not write beyond the map.
        if (logical < m_dev_blocks) map[logical] = candidate;
        ++candidate;
      }
    };
    // Blocks in front of image 1 are mapped as well; with the default start of 0 there are none.
    walk(0, m_img1_start, 0);
    walk(m_img1_start, m_img1_blocks, m_img1_start);
    walk(m_img2_start, m_img2_blocks, m_img2_start);
  }
}

bool BBMgr_TI_XL_FFX3::BMPBufferGenerate() {
  const uint32_t fs_blocks = m_dev_blocks - m_fs_start;
  // Sets aside 3/128 of the area, rounded down. On a 2048-block chip with the file system at 165,
  // that is 1883 * 3 >> 7 = 44 blocks, leaving 1839 for use.
  const uint32_t fs_reserved = fs_blocks * 3 >> 7;
  return SequentialMapsGenerate({fs_blocks - fs_reserved, (m_main_size * m_pages_per_blk) & 0xFFFF, fs_reserved},
                                m_fs_start, true);
}

void BBMgr_TI_XL_FFX3::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  if (logical >= m_fs_start) return DatalightMapScheme::BlockNumTranslate(logical, phys);
  // Reads the maps directly, so Initialize must have allocated them, and until BadBlocksReadNotify
  // has filled them every entry is 0.
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = m_boot_map[d][logical];
}

BB_SCHEME_MODULE(141, "TI X-Loader and FFX3.0", BBMgr_TI_XL_FFX3::Construct)
