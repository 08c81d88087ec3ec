// The FlashFX Pro 3.3 header ("dBBM5.00") and what the schemes that write it share: the
// image block for block, a reserved area at the chip's top whose good blocks replace the
// bad blocks below it, two header blocks at the top, and per socket one header in the
// main area of the first page(s) of a logical header block that goes to the receiving one.
//
// The header (S = 48 + 4A bytes, A = R + 2 the reserved area's blocks), little-endian,
// every byte pair exchanged afterwards on a 16-bit bus:
//   0  "dBBM5.00"      8  serial number    12  12          16  pages per block (2 bytes)
//   18 page shift (1)  19 0                20  A (2)       22  0 (2)
//   24 D - A           28 A                32  1           36  the other header block, byte 39 0
//   40 0               44 CRC-32 over the S bytes with 44-47 zero
//   48 + 4(k - 1)      block D - k: FFFFFFFF free; type 0 (bits 28-31) names the bad block the
//                      reserved block replaces, or itself when bad; type 1 a header block
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "ImagePageInfo.h"

// The standard CRC-32 (reflected 0x04C11DB7, start and final inversion).
uint32_t DatalightCrc32(const uint8_t* data, uint32_t count);

// The Hamming code of count bytes, byte i with index i mod 512: CP1 CP3 CP5 in bits 0-2,
// the line parities of index bits 0-8 set in bits 3-11, CP0 CP2 CP4 in bits 12-14, those of
// the bits clear in bits 15-23. No bit inverted.
uint32_t NANDCalcSwEcc(const uint8_t* data, uint32_t count);

// The sector codes of the main area's 512-byte sectors, sector n at spare byte first + 3n:
// the result's three low bytes inverted, least significant first. Codes that would pass
// the spare area are not written.
void NANDSwEccSectorsStore(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes, uint32_t first);

class DatalightV5Scheme : public BadBlockMgr {
 public:
  struct Layout {
    const char* trace;         // the class name of the destructor's trace line
    const char* file;          // the scheme's module
    uint32_t reserve_factor;   // R = D x factor / 1024 without "BB: max allowed"
    uint32_t header_from_end;  // the header block is logical I - this
    bool receiver_on_top;      // m_HeaderPhyBlock the upper header block, else the lower
  };

  bool Initialize() override;
  // The header block to the receiving block on every socket; any other listed block to
  // its replacement.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  uint32_t NumBlocksProgGet() override { return m_img_blocks; }
  uint32_t NumBlocksReadGet() override { return NumBlocksProgGet(); }
  // The header pages with the socket's header over their main area.
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  bool BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~DatalightV5Scheme() override;
  // The four headers; answers false.
  virtual bool BMPBufferGenerate();

  uint32_t m_header_bytes;
  uint8_t* m_header_buf[4];
  uint8_t* m_page_buf[4];
  uint32_t m_ReservedAreaBlocks;
  uint32_t m_serial_number;
  uint32_t m_HeaderPhyBlock[4];      // receives the header
  uint32_t m_HeaderPhyBlockNext[4];  // the other header block, named in the header

 protected:
  DatalightV5Scheme(const Layout& layout, BB_SCHEME_CTOR_PARAMS);

  // Settings read right after "Serial Number".
  virtual void OwnSettingsRead() {}
  // Whether the page is one of the header pages.
  bool HeaderPage(uint32_t block, uint32_t page) const;
  uint32_t HeaderBlock() const { return m_img_blocks - m_layout.header_from_end; }
  const char* File() const { return m_layout.file; }

 private:
  // The header blocks of a DUT; false when a report of a missing one was refused.
  bool HeaderBlocksFind(uint32_t dut);
  // From start down past the DUT's listed blocks, pass after pass.
  int64_t BelowListed(uint32_t dut, int64_t start) const;
  void ReplacementsAssign(uint32_t dut);

  const Layout m_layout;
};
