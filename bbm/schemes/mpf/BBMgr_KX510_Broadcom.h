// Scheme 86, "BroadCom XOR Remapping": the QMP partition scheme for devices a processor
// sees through a window that XORs the flash byte address with 0x1FC00000. Partitions,
// image and skipping are in that translated numbering: each power-up's bad blocks are
// translated into it and sorted, each partition is walked in it, and every mapped block
// is translated back to the physical block it programs. No mark table, any page size,
// the DUT shortage line.
//
// With B the main-area bytes of a block: T(p) = ((p B) ^ 0x1FC00000 - offset) / B and
// P(t) = ((t B + offset) ^ 0x1FC00000) / B, offset 0x18000000 for a device of up to
// 128 MiB of main area, 0x10000000 up to 256 MiB, 0 above. A used partition whose
// translated blocks do not all stand for blocks of the device is refused.
#pragma once

#include "QmpFamily.h"

class BBMgr_KX510_Broadcom : public BBMgr_QmpFamily, private QmpNumbering {
 public:
  explicit BBMgr_KX510_Broadcom(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The lists after the maps (ERR_RUNTIME "No Enough Memory!" when refused).
  bool Initialize() override;
  // The base's checks; unless the host stopped, the lists translated and sorted and the
  // maps built in the translated numbering. The base's answer.
  bool BadBlocksReadNotify() override;
  ~BBMgr_KX510_Broadcom() override;

  // The translated number of physical block p, and the physical block of translated t;
  // kQmpNone when the geometry has no block bytes.
  uint32_t Translated(uint32_t p) const;
  uint32_t Physical(uint32_t t) const override;

  // Per DUT the listed bad blocks, translated and ascending: m_blk_bad_max + 1 entries
  // of host memory.
  uint32_t* m_xlat_bad_list[kDuts] = {};
  uint32_t m_dwStartOffset = 0;

 protected:
  // The offset and its trace; the refusal of partitions off the device.
  void PartitionSettingsRead() override;

 private:
  uint32_t BlockBytes() const { return m_page_size * m_dev_word_size * m_pages_per_blk; }
  uint32_t StartOffset() const;
  std::span<const uint32_t> BadBlocks(uint32_t dut) const override;

  uint32_t m_xlat_bad_cnt[kDuts] = {};
};
