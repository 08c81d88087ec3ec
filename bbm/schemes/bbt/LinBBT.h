// The Linux-MTD-style flash bad-block table: one page per table, holding a map of two bits
// per block (block b in map byte b >> 2 at bits 2(b & 3) and 2(b & 3) + 1; 11 good, 00 bad;
// bytes past the last block FF) and a descriptor: the signature "Bbt0" for the main table or
// "1tbB" for the mirror, the version 01, then FF. A chip's table covers its physical blocks,
// so every socket gets its own.
//
// A writer states its page in one LinBBTFormat and builds the page with LinBBTPageBuild;
// a reader reads pages back through LinBBTReader (or BBMgr_LinBBTReading, which hands the
// engine's table-style scan to it), following one LinBBTReadRule. Each scheme keeps its
// format and rule as constants beside its class and checks them against its geometry once,
// at Initialize, with LinBBTFormatFits.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"

class LinBBT {
 public:
  enum TABLE_E : uint8_t {
    BBT_MAIN,    // "Bbt0"
    BBT_MIRROR,  // "1tbB"
  };
  static constexpr uint8_t kMainSignature[4] = {0x42, 0x62, 0x74, 0x30};
  static constexpr uint8_t kMirrorSignature[4] = {0x31, 0x74, 0x62, 0x42};
  static constexpr uint8_t kVersion = 0x01;
  // Signature, version, FF: what a reader compares.
  static constexpr uint32_t kDescriptorBytes = 6;
  static const uint8_t* Signature(TABLE_E table) { return table == BBT_MAIN ? kMainSignature : kMirrorSignature; }
  // NfcRSECC of sector 0 of an empty table: 512 bytes FF, the signature, 01, FF, FF.
  static constexpr uint8_t kMainEmptyCode[9] = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
  static constexpr uint8_t kMirrorEmptyCode[9] = {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

  // How the page is laid out.
  enum FORM_E : uint8_t {
    // Rows of 528-byte sectors (512 data bytes, 16 spare); the descriptor, with a second FF,
    // at bytes 512-518 of sector 0; map byte k in the data of sector k >> 9.
    SECTOR_FORM,
    // The map from byte 0 of the page; the descriptor at D = main words >> 2, a 24-bit
    // Hamming code of bytes 0-511 at D + 6 and a 10-bit one of D .. D + 2 at D + 9.
    HAMMING_FORM,
  };
  // The code written over a finished page.
  enum CODE_E : uint8_t {
    CODE_NONE,
    CODE_NFC_RS,      // sector form: NfcRSECC of sector bytes 0-518 at 519-527
    CODE_HAMMING,     // Hamming form: the main and spare codes, least significant byte first
    CODE_IMX51_BCH4,  // sector form: the i.MX51 4-bit BCH code of sector bytes 0-519 at 520-527
    // Sector form: the empty table's NfcRSECC stands at 519-527 of sector 0 while the page
    // is exchanged (so that on a 16-bit bus its first byte lands in 518), then CODE_NFC_RS.
    CODE_NFC_RS_PRESET,
    CODE_MECC,  // sector form: ComputeECC_V1 of sector bytes 0-511 at 519-522, per coded sector
  };
  // On a 16-bit bus, what is exchanged pairwise before the code is computed.
  enum SWAP_E : uint8_t {
    SWAP_NONE,
    SWAP_PAGE,        // every 16-bit word of the page (BBMgr_SwapEndian in bus units)
    SWAP_DESCRIPTOR,  // the descriptor's six bytes only, in pairs: 62 42 30 74 FF 01
  };

  static constexpr uint32_t kSectorBytes = 528;
  static constexpr uint32_t kSectorData = 512;
  static constexpr uint32_t kSectorDescriptor = 512;
  // Tables the engine's scan reads back: page 0 of physical blocks n - 4 .. n - 1.
  static constexpr int kReadPages = 4;

  // Where block's entry lies: map byte block >> 2 and the mask that clears its pair (FC,
  // F3, CF or 3F for block & 3 = 0, 1, 2, 3).
  static void ParseBlockNum(uint32_t block, uint32_t& byte, uint8_t& mask) {
    byte = block >> 2;
    mask = static_cast<uint8_t>(~(3u << (2 * (block & 3))));
  }
};

// A writer's table page.
struct LinBBTFormat {
  LinBBT::FORM_E form;
  // Sector form: the sectors the map may fill, from sector 0; map byte k lies at page byte
  // k + 16 x min(k >> 9, map_sectors - 1).
  uint32_t map_sectors;
  LinBBT::CODE_E code;
  // CODE_NFC_RS, CODE_NFC_RS_PRESET and CODE_MECC: the sectors, from sector 0, that get
  // their code; kMapSectors: those the device's map reaches. The other codes cover sector 0
  // or the Hamming form's fields.
  uint32_t coded_sectors;
  LinBBT::SWAP_E swap;

  static constexpr uint32_t kMapSectors = 0;
};

// Whether the format holds the scheme's device: the whole map inside its area (the map
// sectors, or the bytes before D) and every field and code inside the page.
bool LinBBTFormatFits(const BadBlockMgr& scheme, const LinBBTFormat& format);

// The page byte of map byte k (the format must fit).
uint32_t LinBBTMapPlace(const LinBBTFormat& format, uint32_t k);
// The page byte of the descriptor: 512, or D.
uint32_t LinBBTDescriptorPlace(const BadBlockMgr& scheme, const LinBBTFormat& format);

// Builds table's page for DUT dut into page[0 .. m_page_sz_bytes - 1]: all FF, the
// descriptor, the DUT's listed bad blocks cleared to 00, the exchange on a 16-bit bus, then
// the code. over (a page of m_page_sz_bytes, not page itself): the page starts as a copy of
// it with the map area (its sectors' data, or the bytes before D) and the descriptor FF, so
// that every other byte keeps its value. The format must fit.
void LinBBTPageBuild(BadBlockMgr& scheme, const LinBBTFormat& format, LinBBT::TABLE_E table, uint32_t dut,
                     uint8_t* page, const uint8_t* over = nullptr);

// How a reader takes a table page back.
struct LinBBTReadRule {
  // Where the descriptor and the map bytes lie (the form and the map sectors).
  LinBBTFormat format;
  enum MIRROR_E : uint8_t {
    MIRROR_REFUSED,     // only "Bbt0" is a table
    MIRROR_UNTIL_FOUND  // "1tbB" too, while no table was found on that socket
  } mirror;
  enum ANSWER_E : uint8_t {
    ANSWER_ALL_PAGES,       // 1: the engine reads all four pages
    ANSWER_UNTIL_ALL_FOUND  // nonzero while an active socket still has no table
  } answer;
  // A table names its own block bad (DUT dut, block, page index, the map byte's page
  // offset): the block is not recorded, and this is what the scheme does instead; null:
  // nothing.
  void (*table_block_listed)(BadBlockMgr& scheme, uint32_t dut, uint32_t block, int index, uint32_t offset);
};

// The read-back side of the table: the state of one factory scan in the table style. Its
// memory (the per-block information and one page's scratch) comes from the host at the
// first scan and goes back with the reader.
class LinBBTReader {
 public:
  explicit LinBBTReader(const LinBBTReadRule& rule) : m_rule(rule) {}
  ~LinBBTReader();
  LinBBTReader(const LinBBTReader&) = delete;
  LinBBTReader& operator=(const LinBBTReader&) = delete;

  // Forgets the last scan: no page found, no socket with a table, every block good; 1.
  int InitialHandle(BadBlockMgr& scheme);
  // index 0..3: page 0 of physical block n - 4 + index, 1; any other index 0.
  int QueryPage(const BadBlockMgr& scheme, int index, int& block, int& page) const;
  // Decodes the page read at index on every active socket: pages[d] holds DUT d's
  // m_page_words read-back words. Answers as the rule says.
  int AnalyzeResult(BadBlockMgr& scheme, int index, uint16_t** pages);
  // 0 (the engine scans the marks) for a null dst or when no socket had a table; otherwise
  // every active socket without a table is posted and reported as failing (address
  // 0x4242), the n information bytes go to dst, 1.
  int GetBadBlockInfo(BadBlockMgr& scheme, uint8_t* dst);

  // The index of the last page found, -1: none.
  int m_table_page_found = -1;
  // Per block, bit d: a table of DUT d names it bad (n bytes; null before the first scan).
  uint8_t* m_table_bad_info = nullptr;
  // The physical block each DUT's table was found in, where m_found_mask has its bit.
  uint32_t m_table_block[4] = {};
  uint8_t m_found_mask = 0;

 private:
  bool Found(uint32_t dut) const { return (m_found_mask >> dut) & 1u; }
  // True when the page's descriptor is one the rule takes for this socket.
  bool DescriptorTaken(const BadBlockMgr& scheme, uint32_t dut, const uint8_t* page) const;

  LinBBTReadRule m_rule;
  FlashProgAPI* m_api = nullptr;
  uint8_t* m_memory = nullptr;  // the information, then the word bytes, then the page
  uint8_t* m_words = nullptr;
  uint8_t* m_page = nullptr;
};

// The engine's table-style factory scan handed to the table reader: a scheme of Base that
// reads its chips' tables back derives from this and passes its rule.
template <class Base>
class BBMgr_LinBBTReading : public Base {
 public:
  int BB_QueryStyle() override { return 2; }
  int BB_InitialHandleBBMark() override { return m_bbt_reader.InitialHandle(*this); }
  int BB_TableQueryPage(int index, int& block, int& page) override {
    return m_bbt_reader.QueryPage(*this, index, block, page);
  }
  int BB_TableAnalyzeResult(int index, uint16_t** pages) override {
    return m_bbt_reader.AnalyzeResult(*this, index, pages);
  }
  int BB_TableGetNumPages() override { return LinBBT::kReadPages; }
  int BB_GetBadBlockInfo(uint8_t* table) override { return m_bbt_reader.GetBadBlockInfo(*this, table); }

  LinBBTReader m_bbt_reader;

 protected:
  BBMgr_LinBBTReading(const LinBBTReadRule& rule, BB_SCHEME_CTOR_PARAMS)
      : Base(BB_SCHEME_CTOR_ARGS), m_bbt_reader(rule) {}
};
