// This build's device: record layouts on the target and the records' agreement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>

#include "DeviceDef.h"
#include "ImagePageInfo.h"

namespace {

using namespace DeviceDef;

#if UINTPTR_MAX == 0xFFFFFFFFu
// Checked only where pointers have 32 bits, since records that hold pointers are larger elsewhere.
static_assert(sizeof(DEVPARMS) == 84 && sizeof(StdNandParamsPins) == 72 && sizeof(DEVPINS) == 768 &&
              sizeof(TDeviceIdTable) == 24 && sizeof(TDeviceIdArray) == 24 && sizeof(ImagePageInfo) == 48 &&
              sizeof(NAND_API_PARMS) == 24 && sizeof(NandDieInfo) == 32);
#endif

TEST(DeviceDefTest, GeometryAgreesAcrossRecords) {
  // All sizes count words, with main and spare area together, so the block and device totals
  // include the spare.
  const uint32_t page_words = alg_params.main_words + alg_params.spare_words;
  const uint32_t block_words = alg_params.pages_per_block * page_words;
  EXPECT_EQ(_parms.dev_size_words, alg_params.dev_blocks * block_words);
  EXPECT_EQ(_parms.dev_size_words, 69206016u);
  EXPECT_EQ(_parms.num_sectors, alg_params.dev_blocks);
  EXPECT_EQ(_parms.num_pins, kDevPinCount);
  // Stops here if the table has another length, as the lines below index both entries.
  ASSERT_EQ(kSectEntries, 2u);
  // The sector table names block 0 and the last block.
  EXPECT_EQ(_sects[0].first, 0u);
  EXPECT_EQ(_sects[0].last, block_words - 1);
  EXPECT_EQ(_sects[1].first, (alg_params.dev_blocks - 1) * block_words);
  EXPECT_EQ(_sects[1].last, _parms.dev_size_words - 1);
  // 69138432 in decimal, one block of 67584 words below the device size of 69206016.
  EXPECT_EQ(_sects[1].first, 0x41EF800u);
}

TEST(DeviceDefTest, PinMapCarriesTheEngineControlPins) {
  // A multiset, so a control signal mapped to two pins shows up as a difference instead of
  // vanishing.
  std::multiset<uint32_t> control;
  int used = 0;
  for (const auto& entry : _pins.pin) {
    if (entry.kind == 0) {
      // An entry of kind 0 is free and must not name a signal.
      EXPECT_EQ(entry.signal, PIN_UNUSED);
      continue;
    }
    ++used;
    if (entry.kind == 1) control.insert(entry.signal);
  }
  // Of the 29 pins in use, 7 are control pins of kind 1; the other 22 have other kinds.
  EXPECT_EQ(used, 29);
  const std::multiset<uint32_t> expected{alg_params.pin_we, alg_params.pin_oe, alg_params.pin_ale,
                                         alg_params.pin_cle, alg_params.pin_ce, PIN_WP, 15};
  EXPECT_EQ(control, expected);
  EXPECT_EQ(alg_params.pin_se, PIN_NONE);
  EXPECT_EQ(alg_params.bbtype_param_name, nullptr);
}

TEST(DeviceDefTest, IdentificationSetsAndTheFiller) {
  // Guards the loop: tried has three entries and is indexed up to count.
  ASSERT_EQ(tDevIDArray.count, 3u);
  const TDeviceIdTable* tried[] = {&tMTI_IdTable, &tSAM_IdTable, &tYARV_IdTable};
  for (uint32_t i = 0; i < tDevIDArray.count; ++i) {
    EXPECT_EQ(tDevIDArray.sets[i], tried[i]) << i;
    // All three sets share this device id, so it cannot tell them apart. They must also agree with
    // alg_params and _parms on address style and mark position.
    EXPECT_EQ(tried[i]->device_id, 0xB1) << i;
    EXPECT_EQ(tried[i]->ale_style, alg_params.ale_style) << i;
    EXPECT_EQ(tried[i]->bbmark_word, _parms.bbmark_word) << i;
  }
  // Slots past count point to the filler instead of being null.
  for (uint32_t i = tDevIDArray.count; i < kDeviceIdSlots; ++i) EXPECT_EQ(tDevIDArray.sets[i], &tDUMMY_IdTable) << i;
  EXPECT_EQ(tDUMMY_IdTable.maker_id, 0xFFFF);
  EXPECT_EQ(tYARV_IdTable.chip_flags, 0x2050u);
}

}  // namespace
