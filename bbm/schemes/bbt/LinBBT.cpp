#include "LinBBT.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "Imx51Bch.h"
#include "LM_Phapi.h"
#include "MeccCode.h"
#include "TablePages.h"
#include "ecc/Hamming.h"
#include "ecc/ReedSolomon.h"

namespace {

uint32_t MapBytes(const BadBlockMgr& scheme) { return (scheme.m_dev_blocks + 3) / 4; }

uint32_t HammingPlace(const BadBlockMgr& scheme) { return scheme.m_page_size >> 2; }

// Map bytes the form holds before it would run into its own descriptor.
uint32_t MapCapacity(const BadBlockMgr& scheme, const LinBBTFormat& format) {
  if (format.form == LinBBT::HAMMING_FORM) return HammingPlace(scheme);
  return LinBBT::kSectorData * format.map_sectors;
}

// The sectors, from sector 0, that hold some of the device's map.
uint32_t MapSectorsReached(const BadBlockMgr& scheme) {
  const uint32_t bytes = MapBytes(scheme);
  return bytes ? (bytes + LinBBT::kSectorData - 1) / LinBBT::kSectorData : 1;
}

uint32_t RsSectors(const BadBlockMgr& scheme, const LinBBTFormat& format) {
  return format.coded_sectors == LinBBTFormat::kMapSectors ? MapSectorsReached(scheme) : format.coded_sectors;
}

// The codes written per sector of the sector form.
bool PerSectorCode(LinBBT::CODE_E code) {
  return code == LinBBT::CODE_NFC_RS || code == LinBBT::CODE_NFC_RS_PRESET || code == LinBBT::CODE_MECC;
}

}  // namespace

bool LinBBTFormatFits(const BadBlockMgr& scheme, const LinBBTFormat& format) {
  const uint64_t page_bytes = scheme.m_page_sz_bytes;
  const bool swap_fits = format.swap == LinBBT::SWAP_NONE || page_bytes % 2 == 0;
  if (format.form == LinBBT::HAMMING_FORM) {
    // The main code covers bytes 0-511; the descriptor and both codes end at D + 11.
    const uint64_t d = HammingPlace(scheme);
    return (format.code == LinBBT::CODE_NONE || format.code == LinBBT::CODE_HAMMING) && MapBytes(scheme) <= d &&
           d + 11 <= page_bytes && page_bytes >= 512 && swap_fits;
  }
  if (format.code == LinBBT::CODE_HAMMING || format.map_sectors == 0) return false;
  if (uint64_t{MapBytes(scheme)} > uint64_t{LinBBT::kSectorData} * format.map_sectors) return false;
  uint64_t sectors = MapSectorsReached(scheme);
  if (PerSectorCode(format.code) && RsSectors(scheme, format) > sectors) sectors = RsSectors(scheme, format);
  return sectors * LinBBT::kSectorBytes <= page_bytes && swap_fits;
}

uint32_t LinBBTMapPlace(const LinBBTFormat& format, uint32_t k) {
  if (format.form == LinBBT::HAMMING_FORM) return k;
  const uint32_t sector = k / LinBBT::kSectorData;
  const uint32_t last = format.map_sectors ? format.map_sectors - 1 : 0;
  return k + (LinBBT::kSectorBytes - LinBBT::kSectorData) * (sector < last ? sector : last);
}

uint32_t LinBBTDescriptorPlace(const BadBlockMgr& scheme, const LinBBTFormat& format) {
  return format.form == LinBBT::HAMMING_FORM ? HammingPlace(scheme) : LinBBT::kSectorDescriptor;
}

void LinBBTPageBuild(BadBlockMgr& scheme, const LinBBTFormat& format, LinBBT::TABLE_E table, uint32_t dut,
                     uint8_t* page, const uint8_t* over) {
  const uint32_t page_bytes = scheme.m_page_sz_bytes;
  const uint32_t at = LinBBTDescriptorPlace(scheme, format);
  if (!over) {
    std::memset(page, 0xFF, page_bytes);
  } else {
    std::memcpy(page, over, page_bytes);
    if (format.form == LinBBT::HAMMING_FORM) std::memset(page, 0xFF, at);
    for (uint32_t s = 0; format.form == LinBBT::SECTOR_FORM && s < format.map_sectors; ++s)
      std::memset(page + LinBBT::kSectorBytes * s, 0xFF, LinBBT::kSectorData);
    std::memset(page + at, 0xFF, format.form == LinBBT::SECTOR_FORM ? 7 : LinBBT::kDescriptorBytes);
  }
  std::memcpy(page + at, LinBBT::Signature(table), 4);
  page[at + 4] = LinBBT::kVersion;
  if (format.code == LinBBT::CODE_NFC_RS_PRESET)
    std::memcpy(page + LinBBT::kSectorData + 7,
                table == LinBBT::BBT_MAIN ? LinBBT::kMainEmptyCode : LinBBT::kMirrorEmptyCode, 9);

  for (uint32_t i = 0; i < scheme.m_bad_blk_cnt[dut]; ++i) {
    const uint32_t block = scheme.m_bad_blk_list[dut][i].block;
    if (block >= scheme.m_dev_blocks) continue;
    uint32_t byte = 0;
    uint8_t mask = 0;
    LinBBT::ParseBlockNum(block, byte, mask);
    const uint32_t place = LinBBTMapPlace(format, byte);
    if (place < page_bytes) page[place] &= mask;
  }

  if (format.swap == LinBBT::SWAP_PAGE) scheme.BBMgr_SwapEndian(page, page_bytes, nullptr, 0);
  if (format.swap == LinBBT::SWAP_DESCRIPTOR && scheme.m_dev_word_size == 2)
    for (uint32_t i = 0; i < LinBBT::kDescriptorBytes; i += 2) std::swap(page[at + i], page[at + i + 1]);

  switch (format.code) {
    case LinBBT::CODE_NONE:
      break;
    case LinBBT::CODE_NFC_RS:
    case LinBBT::CODE_NFC_RS_PRESET:
      for (uint32_t s = 0; s < RsSectors(scheme, format); ++s) {
        uint8_t* sector = page + LinBBT::kSectorBytes * s;
        calc_ecc(sector, sector + LinBBT::kSectorData);
      }
      break;
    case LinBBT::CODE_MECC:
      for (uint32_t s = 0; s < RsSectors(scheme, format); ++s)
        ComputeECC_V1(page, page + LinBBT::kSectorBytes * s + LinBBT::kSectorData + 7, LinBBT::kSectorBytes * s);
      break;
    case LinBBT::CODE_HAMMING: {
      const uint32_t main_code = make_ecc_512byte(page);
      const uint32_t spare_code = make_ecc_3byte(page + at);
      for (uint32_t i = 0; i < 3; ++i) page[at + 6 + i] = static_cast<uint8_t>(main_code >> (8 * i));
      StoreLE16(page + at + 9, static_cast<uint16_t>(spare_code & 0x3FFu));
      break;
    }
    case LinBBT::CODE_IMX51_BCH4:
      ECC_Skip_iMX51_8BYTE(page, page + 520);
      break;
  }
}

LinBBTReader::~LinBBTReader() {
  if (m_memory) m_api->MemFree(m_memory);
}

int LinBBTReader::InitialHandle(BadBlockMgr& scheme) {
  const uint32_t blocks = scheme.m_dev_blocks;
  if (!m_memory) {
    const uint64_t word_bytes = 2 * uint64_t{scheme.m_page_words};
    const uint64_t bytes = uint64_t{blocks} + word_bytes + scheme.m_page_sz_bytes;
    m_api = scheme.m_prog_api_p;
    m_memory = static_cast<uint8_t*>(
        DutHostAlloc(m_api, bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes), 1, 0));
    m_table_bad_info = m_memory;
    m_words = m_memory + blocks;
    m_page = m_words + word_bytes;
  }
  std::memset(m_table_bad_info, 0, blocks);
  m_table_page_found = -1;
  m_found_mask = 0;
  for (uint32_t& block : m_table_block) block = 0;
  return 1;
}

int LinBBTReader::QueryPage(const BadBlockMgr& scheme, int index, int& block, int& page) const {
  if (index < 0 || index >= LinBBT::kReadPages || scheme.m_dev_blocks < LinBBT::kReadPages) return 0;
  block = static_cast<int>(scheme.m_dev_blocks - LinBBT::kReadPages + static_cast<uint32_t>(index));
  page = 0;
  return 1;
}

bool LinBBTReader::DescriptorTaken(const BadBlockMgr& scheme, uint32_t dut, const uint8_t* page) const {
  const uint32_t at = LinBBTDescriptorPlace(scheme, m_rule.format);
  if (uint64_t{at} + LinBBT::kDescriptorBytes > scheme.m_page_sz_bytes) return false;
  const uint8_t* d = page + at;
  if (d[4] != LinBBT::kVersion || d[5] != 0xFF) return false;
  if (std::memcmp(d, LinBBT::kMainSignature, 4) == 0) return true;
  return m_rule.mirror == LinBBTReadRule::MIRROR_UNTIL_FOUND && !Found(dut) &&
         std::memcmp(d, LinBBT::kMirrorSignature, 4) == 0;
}

int LinBBTReader::AnalyzeResult(BadBlockMgr& scheme, int index, uint16_t** pages) {
  if (!m_memory) InitialHandle(scheme);
  const uint32_t blocks = scheme.m_dev_blocks;
  const uint32_t table_block = blocks - LinBBT::kReadPages + static_cast<uint32_t>(index);
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  // Map bytes past the form's area would be the descriptor or the codes read as a map.
  uint32_t walk = MapCapacity(scheme, m_rule.format);
  if (scheme.m_mainarea_sz_bytes < walk) walk = scheme.m_mainarea_sz_bytes;

  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) {
    if (!(active & (1u << d)) || !pages || !pages[d]) continue;
    // The words in the target's order, then the bus's bytes as the chip holds them.
    for (uint32_t w = 0; w < scheme.m_page_words; ++w) StoreBE16(m_words + 2 * w, pages[d][w]);
    scheme.BBTable_Flexmemcpy(m_page, m_words, 0, 0);
    scheme.BBMgr_SwapEndian(m_page, 0, nullptr, 0);
    if (!DescriptorTaken(scheme, d, m_page)) continue;

    for (uint32_t i = 0; i < walk && uint64_t{4} * i < blocks; ++i) {
      const uint32_t offset = LinBBTMapPlace(m_rule.format, i);
      if (offset >= scheme.m_page_sz_bytes) break;
      const uint8_t byte = m_page[offset];
      if (byte == 0xFF) continue;
      for (uint32_t j = 0; j < 4; ++j) {
        const uint32_t block = 4 * i + j;
        if ((byte >> (2 * j)) & 3u || block >= blocks) continue;
        if (block == table_block) {
          if (m_rule.table_block_listed) m_rule.table_block_listed(scheme, d, block, index, offset);
          continue;
        }
        m_table_bad_info[block] |= static_cast<uint8_t>(1u << d);
      }
    }
    m_table_block[d] = table_block;
    m_found_mask |= static_cast<uint8_t>(1u << d);
    m_table_page_found = index;
  }

  if (m_rule.answer == LinBBTReadRule::ANSWER_ALL_PAGES) return 1;
  return (active & 0x0Fu & ~uint32_t{m_found_mask}) != 0;
}

int LinBBTReader::GetBadBlockInfo(BadBlockMgr& scheme, uint8_t* dst) {
  if (!dst || m_table_page_found < 0) return 0;
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) {
    if (!(active & (1u << d)) || Found(d)) continue;
    char line[64];
    std::snprintf(line, sizeof line, "Fresh and Reprogram devices are mixed %x",
                  static_cast<unsigned>(m_table_page_found));
    scheme.m_prog_api_p->EvtLogPost(line);
    scheme.m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0x4242, 1);
  }
  std::memcpy(dst, m_table_bad_info, scheme.m_dev_blocks);
  return 1;
}
