// The spare-area codes of the flash-disk-manager layouts and the two spare layouts that
// carry them. Every routine works on a page image in memory (main area, then spare area,
// in the byte order it goes to the flash); nothing reaches the device here.
//
// The codes are line/column parity codes over a run of bytes (see ecc/Hamming.h for LP
// and CP); an apostrophe below means the parity inverted.
#pragma once

#include <array>
#include <cstdint>

// Entry i: 1 when i has an odd number of set bits.
extern const std::array<uint8_t, 256> XORTable;

// Reads data[0..511]; writes code[0..3]:
//   code[0]: CP0 CP2 CP4 LP0 LP2 LP4 LP6 LP8 (bit 0 .. bit 7)
//   code[1]: LP10 LP12 LP14 LP16 in bits 0-3, zeros above
//   code[2]: CP1 CP3 CP5 LP1 LP3 LP5 LP7 LP9
//   code[3]: LP11 LP13 LP15 LP17 in bits 0-3, zeros above
void GetECCVal(const uint8_t* data, uint8_t code[4]);
// Reads data[0..255]; writes code[0..2], every parity inverted:
//   code[0]: LP2' LP4' LP6' LP8' LP10' LP12' LP14' 0
//   code[1]: LP11' LP13' LP15' 0 CP0' CP2' CP4' LP0'
//   code[2]: CP1' CP3' CP5' LP1' LP3' LP5' LP7' LP9'
void make_ecc_256_ECC2(uint8_t code[3], const uint8_t* data);
// Reads data[0..7]; writes code[0..1], every parity inverted (LP6' is the inverted parity
// of all eight bytes, LP7' always 1):
//   code[0]: CP0' CP2' CP4' LP0' LP2' LP4' LP6' 0
//   code[1]: CP1' CP3' CP5' LP1' LP3' LP5' LP7' 0
void make_ecc_8_ECC2(uint8_t code[2], const uint8_t* data);

// Which schemes' placement rules apply: family A (ids 99 and 157) counts the large page in
// bus words and codes two sectors of it when the alternate flag or the head code is set;
// family B (ids 178 and 185) counts it in bytes and always codes four.
enum MTK_SPARE_FAMILY_E : uint8_t {
  MTK_SPARE_FAMILY_A,
  MTK_SPARE_FAMILY_B,
};

// A scheme's page geometry, as the placement routines read it.
struct MTKSpareECC {
  MTK_SPARE_FAMILY_E family;
  uint32_t page_words;   // main area in bus words (m_page_size)
  uint32_t spare_words;  // spare area in bus words
  uint32_t word_bytes;   // 1 or 2

  uint32_t MainBytes() const { return page_words * word_bytes; }
  uint32_t SpareBytes() const { return spare_words * word_bytes; }
  // A 2048 main area (words for family A, bytes for family B); any other page is laid out
  // as a 512 + 16-byte page, of which only the first sector is coded.
  bool LargePage() const { return (family == MTK_SPARE_FAMILY_A ? page_words : MainBytes()) == 2048; }

  // First layout. main: the page's main area (read); spare: its spare area (written).
  //  - one GetECCVal per 512-byte sector: 1 on a small page, 4 on a large one (family A with
  //    the alternate flag: 2); alternate clear: at 44 + 4k (small: 8), set: at 8 + 16k
  //    (small: 0);
  //  - alternate set and store_value: value, 32-bit little-endian, at 4 (small: 12);
  //  - alternate clear: the 16-bit little-endian sum of all spare words but the last, in
  //    the last one (carries out of bit 15 dropped), over the spare as it then stands.
  // Bytes not named keep the caller's content; a code that would lie outside the main or
  // spare area is left out.
  void SetSpareAreaValues(const uint8_t* main, uint8_t* spare, bool alternate, int32_t value,
                          bool store_value = true) const;
  // Second layout: per sector k at base 8 + 16k (small page: 8), the two half-sector
  // make_ecc_256_ECC2 codes at base and base + 3; with headCode also make_ecc_8_ECC2 of
  // spare[base - 8 .. base - 1] as the caller left them, at base + 6. Sector count as for
  // the first layout, the head code taking the alternate flag's place.
  void SetSpareAreaValues_Ver2(const uint8_t* main, uint8_t* spare, bool headCode) const;

 private:
  uint32_t Sectors(bool reduced) const;
};
