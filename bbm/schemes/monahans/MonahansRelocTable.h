// The Monahans relocation layout: the last R blocks of the chip form a reserved pool, the
// image goes block for block into the blocks below it, and every factory bad block of a
// socket takes a good block of the pool, counted from the top of the pool down (the
// lowest bad block the highest good block). Each socket's replacements are recorded in a
// relocation table at the start of the last page of block 0:
//
//   x8 page bytes      content
//   0, 1               'N' 'R'
//   2-3                n, the socket's listed bad blocks (16 bits, low byte first)
//   4 + 4j, 5 + 4j     bad block j (list order, ascending)
//   6 + 4j, 7 + 4j     its replacement; FF FF for a bad block at or above E - R
//   .. 3 + 4R          FF
//   4 + 4R ..          the image's own bytes of that page, spare area included
//
// On x16 every 16-bit field has its bytes exchanged (the chip's words read 0x524E, n, ...).
// The members of the schemes that write this table are those of BBMgr_Monahans; the
// schemes differ in the code they put into the table page's spare area, their pool
// settings and the direction the pool is used in, each given by an override below.
#pragma once

#include <cstdint>

#include "schemes/monahans/ReservedPool.h"

class MonahansRelocScheme : public ReservedPoolScheme {
 public:
  // Trace lines name the scheme's class; raises name its module.
  struct Names {
    const char* trace;  // "BBMgr_Monahans" in "BBMgr_Monahans::Initialize () ..."
    const char* file;   // the scheme's module
  };

  bool Initialize() override;
  using ReservedPoolScheme::BlockNumTranslate;
  // Block 0's last page is the socket's table page; pages P - 24 .. P - 2 of block 0 stay
  // erased when the force-FF setting asks for it.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  ~MonahansRelocScheme() override;
  // Logical block to its replacement on each socket whose list holds it; ERR_ADDRESS for
  // a result at or beyond the device end on any socket. The bound is not used.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) override;

  uint8_t m_bUpdateECC;  // the table page gets the scheme's code
  uint8_t m_bForceFF;    // pages P - 24 .. P - 2 of block 0 stay erased

 protected:
  MonahansRelocScheme(const Names& names, BB_SCHEME_CTOR_PARAMS);

  // The pool settings and switches, in the scheme's order, after the geometry check. The
  // default reads "MON: Number of Reserved blocks" (required, checked), "Spare area",
  // SpareSettingsRead, "MON: Force filling FF to reserved bad block tables" and
  // "MON: Next Block of Reserved Area".
  virtual void PoolSettingsRead();
  // Settings read right after "Spare area".
  virtual void SpareSettingsRead() {}
  // Settings read right after the base Initialize, before the geometry check.
  virtual void EarlySettingsRead() {}
  // The r-th block not listed on the DUT counted down from E - 1 (r from 1); all ones
  // when there is none.
  virtual uint32_t ReplacementOf(uint32_t dut, uint32_t rank) const;
  // Whether the table page gets a code at all.
  virtual bool TableCodeWanted() const { return m_bUpdateECC != 0; }
  // The code of the assembled table page (main and spare bytes, as it goes to the chip).
  virtual void TableCodeApply(uint8_t* page) = 0;

  // Called for each socket whose list holds a translated block.
  virtual void TranslateNote(uint32_t logical, uint32_t dut, uint32_t replacement) const {
    (void)logical, (void)dut, (void)replacement;
  }
  uint32_t MainBytes() const { return m_page_size * m_dev_word_size; }
  void TableBuild(uint32_t dut) override;

 private:
  const Names m_names;
};
