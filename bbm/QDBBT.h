// The QD bad-block table pair. Every DUT owns four pages of P bytes (a page with its spare
// area) at d x 4P of the table area: BBT0's header and map pages, then BBT1's. A header
// names the copy and the DUT's count of bad blocks; a map page holds a 2-bit state per
// block (11 good, 00 bad; block b at byte b >> 2, from the low bits up). Every page closes
// with eight 16-bit codes, one per eighth of its main area (256 bytes on the 2048-byte
// page), least significant byte first at spare bytes 0-15; the rest of the spare is FF.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "TablePages.h"

class QDBBT {
 public:
  static constexpr uint32_t kPagesPerDut = 4;
  static constexpr uint32_t kPages = 4 * kPagesPerDut;
  static constexpr uint32_t kCodes = 8;
  static constexpr uint32_t kChunkBytes = 256;
  static constexpr uint8_t kStateBad = 0;

  // page_bytes: P, main area and spare; main_bytes: the main area, 8 x 256 bytes.
  QDBBT(uint32_t page_bytes, uint32_t main_bytes) : m_page_bytes(page_bytes), m_main_bytes(main_bytes) {}

  uint32_t AreaBytes() const { return kPages * m_page_bytes; }
  // Blocks one map page can name.
  uint32_t MapBlocks() const { return 4 * m_main_bytes; }
  // The table pages at area (AreaBytes() long, the caller's).
  void Attach(uint8_t* area) { m_pages.Attach(area, kPagesPerDut * m_page_bytes); }

  // Both copies of a DUT before its table is built: bytes 0-30 of each header 00, all
  // else FF.
  void Prefill(uint32_t dut);
  // DUT dut's two copies from its listed bad blocks: headers, map states and codes,
  // written over the pre-fill.
  void Build(uint32_t dut, const BadBlockMgr::BadBlkTable* list, uint32_t count);
  // Page 0 (header) or 1 (map) of copy 0 (BBT0) or 1 (BBT1), per DUT.
  void Hand(uint32_t copy, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4]) const {
    m_pages.Hand(mode, data, (2 * copy + page) * m_page_bytes);
  }
  const uint8_t* Page(uint32_t dut, uint32_t copy, uint32_t page) const {
    const uint8_t* area = m_pages.Buffer(dut);
    return area ? area + (2 * copy + page) * m_page_bytes : nullptr;
  }

  // The header of one copy: "BBT" 00, 0, the copy, 0x200 and the count, each u32 LE.
  void HeaderWrite(uint32_t dut, uint32_t copy, uint32_t count);
  // A block's 2-bit state in BBT0's map, and the byte it lands in copied to BBT1's.
  void SetMarkerInBBT0_and_BBT1(uint8_t state, uint32_t block, uint32_t dut);
  // The eight codes of each of the DUT's four pages over their main areas as they stand.
  void CodesWrite(uint32_t dut);
  // A u32 at offset in the DUT's four pages, least significant byte first.
  void PutWordIntoWorkspace(uint32_t value, uint32_t dut, uint32_t offset) { m_pages.PutLE32(dut, offset, value); }

  // The page code over exactly 256 bytes. Code bits 0-2: parities of the data bits 1,3,5,7 /
  // 2,3,6,7 / 4-7 of every byte; bit 3 + m: parity of the bytes whose index has bit m set;
  // bit 12: data bits 0,2,4,6; bit 13: data bits 0,1,4,5; bits 11 and 14 zero; bit 15:
  // parity of bits 1-10 and 13.
  static uint16_t NAND_m_Ecc1Calculate(const uint8_t* data);
  static uint32_t SwapDWORD(uint32_t value, bool swap);

 private:
  uint32_t m_page_bytes;
  uint32_t m_main_bytes;
  DutPageSet m_pages;
};
