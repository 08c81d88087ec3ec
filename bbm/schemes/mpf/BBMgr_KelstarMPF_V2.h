// Scheme 221, "Kelstar Multiple Partition V2 style": scheme 190's layout, and from
// partition 5 on a valid page count per partition ("QMP Partition %d validpagecnt"):
// the pages of a partition's last data block past that count are not programmed. A
// Read still returns every page of the image.
#pragma once

#include "QmpFamily.h"

class BBMgr_KelstarMPF_V2 : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_KelstarMPF_V2(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // No data for a page past the valid count; otherwise the family's page.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;

  // Partition n's valid pages, for partitions 5 .. m_part_count (n = 4 ..).
  uint32_t m_part_valid_pages[kQmpPartitions] = {};
  // Used partitions from partition 1 up to the first unused one.
  uint32_t m_part_count = 0;

 protected:
  // The count, then the required valid page counts of partitions 5 .. m_part_count.
  void PartitionSettingsRead() override;
};
