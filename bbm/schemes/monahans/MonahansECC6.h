// The Monahans 6-byte sector code: two line-and-column Hamming codes over a 512-byte
// sector taken as 256 sixteen-bit words, one over the even bits and one over the odd bits
// of every word, interleaved bit by bit.
#pragma once

#include <cstdint>

// Reads sector[0..511], writes ecc[0..5]. word_size is the bus width in bytes of the
// device the page is for (1 or 2): it decides how the byte pairs form words (low byte
// first on x8, high byte first on x16, as the controller's page buffer holds them).
void ECC_Monahans_6BYTE(const uint8_t* sector, uint8_t* ecc, uint8_t word_size);

// The codes of the main area's 512-byte sectors of a page buffer, sector j at spare byte
// first_spare + 6j: in order on x8, each byte pair exchanged on x16. Only the codes that
// fit inside the spare area are written.
void MonahansECC6Store(uint8_t* page, uint32_t main_bytes, uint32_t spare_bytes, uint8_t word_size,
                       uint32_t first_spare = 40);
