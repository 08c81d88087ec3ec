// Small MediaTek images for the flash-disk-manager schemes: a page-addressed image whose
// every byte names its block and page, fields written where the schemes look for them,
// and the block placements the schemes' rules give, computed here independently.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SchemeBench.h"
#include "SchemeRows.h"

namespace bbm_test {

// 512 + 16-byte pages (8-bit bus) or 256 + 8 words (16-bit bus), at most 6 bad blocks.
Geometry MtkGeometry(uint32_t dev_blocks = 512, uint32_t pages = 4, uint8_t bus_width = 8);

class MtkImage {
 public:
  MtkImage(const Geometry& g, uint32_t blocks);

  uint32_t PageBytes() const { return g_.PageBytes(); }
  uint32_t MainBytes() const { return g_.bus_width / 8 * g_.main_words; }
  uint32_t Offset(uint32_t block, uint32_t page, uint32_t byte = 0) const {
    return (block * g_.pages_per_block + page) * PageBytes() + byte;
  }
  // The raw offset of main-area byte offset x (spare areas not counted).
  uint32_t MainOffset(uint32_t x) const { return x / MainBytes() * PageBytes() + x % MainBytes(); }
  // A little-endian word as the scheme reads it back (pairs exchanged on a 16-bit bus).
  void Put32(uint32_t offset, uint32_t v);
  std::vector<uint8_t> PageCopy(uint32_t block, uint32_t page) const;
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  Geometry g_;
  std::vector<uint8_t> bytes_;
};

// The n-th good block from block from on (bad: the DUT's list), the skip rule's answer.
uint32_t NthGood(const std::set<uint32_t>& bad, uint32_t from, uint32_t n);

// A page's little-endian word / half-word at a byte offset.
uint32_t Le32(const std::vector<uint8_t>& page, uint32_t at);
uint32_t Le16(const std::vector<uint8_t>& page, uint32_t at);

// The page the DUT's chip holds (empty when never written).
std::vector<uint8_t> ChipPage(const SchemeBench& bench, uint32_t dut, uint32_t block, uint32_t page);
// The scheme's translation of a logical block.
std::vector<uint32_t> Translated(SchemeBench& bench, uint32_t logical);
// Logical blocks 0 .. blocks - 1 on every active DUT's good blocks counted from block 0.
void ExpectCodeLayout(SchemeBench& bench, uint32_t blocks);
// Every standard pattern over the setup's settings and image, the first twelve logical
// blocks checked with ExpectCodeLayout; suffix ends every row's name.
std::vector<SchemeRow> CodeLayoutRows(const BenchSetup& setup, const std::string& suffix = "");
// The page with its spare area in the family's first layout.
std::vector<uint8_t> WithSpare(const Geometry& g, uint8_t family, std::vector<uint8_t> page, bool alternate, uint32_t value);
// Runs the bench's whole sequence, which must pass without a fault.
void RunClean(SchemeBench& bench);

constexpr uint32_t kPages = 4;
constexpr uint32_t kTableBlock = 13;  // pattern page in its page 0, block table in page 1

struct Part {
  uint32_t start, size, attribute, max;
};

// Scheme 178 (or 185) with the settings of four code partitions, an FDM 4 area of one region from physical block
// 32 and, at block kTableBlock, its pattern page and block table of ten contiguous blocks.
struct JvrCase {
  uint32_t scheme_id = 178;
  Geometry g = MtkGeometry(512, kPages);
  std::vector<Part> parts = {{0, 2, 0, 0},
                             {2, 3, 0x01, 0},
                             {5, 4, 0x01, 0},
                             {9, 3, 0x02 | 0x08, 0}};
  uint32_t feature = 3;
  uint32_t fs_blocks = 10;
  std::map<std::string, uint32_t> extra;

  // The bench setup over image, whose table this writes.
  BenchSetup Setup(MtkImage& image) const;
};

// Scheme 99 (or 157) with five code partitions' worth of settings: four code partitions
// below block 12, the file-system partition from block 32 with one region and ten blocks,
// whose table lies in the image block after the pattern block; the rest unused.
struct MtkACase {
  struct APart {
    uint32_t start, size, code_flag, flag, max;
  };
  uint32_t scheme_id = 99;
  Geometry g = MtkGeometry(512, kPages);
  std::vector<APart> parts = {{0, 2, 1, 0, 0}, {2, 3, 1, 1, 0}, {5, 4, 1, 0, 0}, {9, 3, 1, 2, 0}, {32, 256, 0, 10, 10}};
  uint32_t version = 0, feature = 0;

  BenchSetup Setup(MtkImage& image) const;
};

}  // namespace bbm_test
