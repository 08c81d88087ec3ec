// Scheme 237, "Skip MPF KRVS": 16 partitions of the QMP model (QmpPartitions.h), in any
// order, each skipping its bad blocks, and in the first pages of block 0, per socket, a
// bad-block list page (pages 0 to 2) and a status page (page 3), each with a CRC-16 and
// the 13-byte BCH code of every 512-byte sector in the spare area. The pages are built
// in the host's work space at every power-up.
//
// Beyond the layout:
//  - a Length above End - Start + 1 and used partitions whose Start .. End meet are
//    refused too (ERR_RUNTIME "Invalid partition setting: %s"), and every setting is
//    checked before anything is withdrawn;
//  - the pages need a 2048-byte main area with room for the codes and for the whole
//    list; another geometry is refused ("Page Size is not supported");
//  - a work space smaller than the eight pages is refused as one below 0x4200;
//  - block 0, when no partition starts there, stays on physical block 0, where the
//    pages belong;
//  - a data block never takes a block past its partition's End (as the QMP model has it).
#pragma once

#include <cstdint>

#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"

class BBMgr_MPF_KRSV : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BlockNumTranslate;

  static constexpr uint32_t kMinWorkSpace = 0x4200;
  static constexpr uint32_t kMainBytes = 2048;
  static constexpr uint32_t kSectors = 4;
  static constexpr uint32_t kStatusCrcAt = 2020;

  explicit BBMgr_MPF_KRSV(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The 64 settings and their checks, block 0 and the data selected (one commit), the
  // work space, the maps.
  bool Initialize() override;
  // The maps; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  // Block 0's pages 0 to 2: each DUT's list page; page 3: its status page; otherwise the
  // image. No data for a DUT without a block.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, the maps unless the host stopped, then the pages, whatever the
  // answer; the base's answer.
  bool BadBlocksReadNotify() override;
  bool BBMDisturbBlankCheck() override { return m_parts.DataShort(); }
  ~BBMgr_MPF_KRSV() override;

  void MapBlocks();
  bool IsPartitionUsed(uint32_t n) const { return m_parts.IsPartitionUsed(n); }
  // CRC-16, polynomial 0x8005 from 0x4F4E, most significant bit first: the register with
  // its two bytes exchanged, so that storing it high byte first gives its low byte first.
  static uint16_t CalcCRC(const uint8_t* data, uint32_t bytes);
  // The BCH code of the four sectors of page into its spare area, at 4 + 14 i.
  static void CalcECC(const uint8_t* page, uint8_t* spare);
  uint8_t* ListPage(uint32_t dut) const { return m_work_space + 2 * dut * m_page_bytes; }
  uint8_t* StatusPage(uint32_t dut) const { return m_work_space + (2 * dut + 1) * m_page_bytes; }

  uint32_t m_main_bytes;
  uint32_t m_spare_bytes;
  uint32_t m_page_bytes;
  uint32_t m_block_bytes;
  QmpPartitions m_parts;
  uint32_t m_part_attribute[kQmpPartitions] = {};  // read and kept
  uint32_t* m_block_map[kDuts] = {};               // host memory, m_dev_blocks entries each
  char m_part_attribute_name[kQmpPartitions][32] = {};
  uint32_t m_work_space_size = 0;
  uint8_t* m_work_space = nullptr;

 private:
  void PartitionsValidate();
  void PagesBuild();
};
