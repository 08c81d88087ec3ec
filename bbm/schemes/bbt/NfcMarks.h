// The bad-block-mark test of pages laid out by the i.MX NAND flash controller: spare bytes 0
// and 53 on an 8-bit bus, spare words 0 and 5 on a 16-bit bus, must read erased for a
// block to count as good; and bad blocks are filled with zeros whatever the setting says.
// A scheme of any partition base takes both by deriving from BBMgr_NfcMarks<Base>.
#pragma once

#include <cstdint>
#include <utility>

#include "SpecialBBmarkRule.h"
#include "SpecialBBmarkTable.h"

// 8-bit: entries 0 and 53, terminator at 54; 16-bit: entries 0 and 5, terminator at 6.
inline constexpr SpecialBBmarkFixed kNfcBBmarks{{55, 2, {0, 53, 0}}, {7, 2, {0, 5, 0}}};

// The mark table is built by the constructor; a bus of neither 8 nor 16 bits raises
// ERR_RUNTIME "device data width specified niether 16 nor 8!?" there.
template <class Base>
class BBMgr_NfcMarks : public Base {
 public:
  bool FillBadBlocksWithZeros() override { return true; }
  // True while the table exists: a host that refused its memory leaves the engine its own test.
  bool HasSpecialBBmark() override { return m_nfc_bbmark != nullptr; }
  SpecialBBmarkTable GetSpecialBBmark() override { return m_nfc_bbmark; }
  ~BBMgr_NfcMarks() override { SpecialBBmarkTableFree(this->m_prog_api_p, m_nfc_bbmark); }

  SpecialBBmarkTable m_nfc_bbmark = nullptr;  // host memory

 protected:
  template <class... Args>
  BBMgr_NfcMarks(const char* module, Args&&... args) : Base(std::forward<Args>(args)...) {
    const uint32_t bits = this->m_bus_width;
    SpecialBBmarkFixedBuild(this->m_prog_api_p, m_nfc_bbmark, kNfcBBmarks, bits == 8 ? 1 : bits == 16 ? 2 : 0,
                            kSpecialBBmarkWidthMessage, module);
  }
};
