// Image operations on the simulated programmer: an image of the test device's blocks,
// windows over it as the host builds them, the operations run as the host runs them,
// and what the chips hold and saw.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "ImagePageInfo.h"
#include "host/ImageWindow.h"
#include "nand/NandObserve.h"

namespace engine_test {

// The test device as the image and the dumps lay it out.
struct Layout {
  uint32_t pages = kPages;
  uint32_t main_words = 1024;
  uint32_t spare_words = 32;
  uint32_t bus_bytes = 2;

  uint32_t PageBytes() const { return (main_words + spare_words) * bus_bytes; }
  uint32_t BlockBytes() const { return pages * PageBytes(); }
};

class ImageOpTest : public EngineTest {
 public:
  // Every socket as the host left it: none switched off by the engine.
  void TearDown() override;

 protected:
  struct Outcome {
    int result = -1;
    std::optional<sim::AbortRecord> abort;
  };

  // Before Build: a small 8-bit device (512 + 16 bytes a page, 128 pages a block,
  // one-cycle READ) in every socket, on an 8-bit adapter, in place of this build's.
  void UseX8Device();
  // Before Build: the test scheme, giving gang pages straight from image_ (logical block
  // = image block) where `given` says so and none elsewhere; a Read gets the same pages.
  void GangPagesFromImage(std::function<bool(uint32_t block, uint32_t page)> given);
  // Initialize and PowerUp; the chips. command logs start empty afterwards, kept only
  // logs too, kept only when asked for (logging costs time).
  void Start(bool logCommands = false);

  // An image of `blocks` blocks from `seed`: no two pages alike, the spare's mark word
  // left all ones, page 5 of every block and pages 60 and up of block 2 all 0xFF.
  std::vector<uint8_t> MakeImage(uint32_t blocks, uint32_t seed) const;
  // The window the host builds over `image` for blocks first .. first + count - 1; its
  // memory (a copy, kept for the test's life) ends with the image.
  ImagePageInfo WindowOver(const std::vector<uint8_t>& image, uint32_t first, uint32_t count);
  ImagePageInfo Window(uint32_t first, uint32_t count) { return WindowOver(image_, first, count); }

  // One image operation with the host's operation code.
  Outcome Program(ImagePageInfo window, uint32_t op = sim::kHostOpProgram);
  Outcome Verify(ImagePageInfo window, uint32_t op = sim::kHostOpNone);
  // A Read of DUT `dut` (the FPGA's read socket set first) into a window of blocks
  // first .. first + count - 1 of `dest` (the image's layout); the window's memory starts
  // as sim::kWindowPoison and is copied into dest afterwards.
  Outcome Read(uint32_t dut, std::vector<uint8_t>& dest, uint32_t first, uint32_t count);

  // DUT d's content of blocks 0 .. blocks - 1, in the image's layout.
  std::vector<uint8_t> Dump(uint32_t dut, uint32_t blocks);
  // Bytes [block, block + n) of an image.
  std::vector<uint8_t> Blocks(const std::vector<uint8_t>& image, uint32_t block, uint32_t n = 1) const;
  // One page of DUT d's chip, and of an image, in the image's layout.
  std::vector<uint8_t> ChipPage(uint32_t dut, uint32_t block, uint32_t page);
  std::vector<uint8_t> ImagePage(const std::vector<uint8_t>& image, uint32_t block, uint32_t page) const;
  std::vector<uint8_t> Erased(uint32_t blocks = 1) const {
    return std::vector<uint8_t>(size_t{blocks} * layout_.BlockBytes(), 0xFF);
  }

  // The rows DUT d's chip was sent `command` for, as block << 12 | page.
  std::vector<uint32_t> CommandRows(uint32_t dut, uint8_t command);
  // Commands (CLE cycles) of DUT d's chip, in order.
  std::vector<sim::nand::LogEntry> Commands(uint32_t dut);
  void ClearChipLogs();

  // A fault in DUT d's chip.
  void Inject(uint32_t dut, const sim::nand::Fault& fault);
  // The host's failure reports of one operation.
  std::vector<sim::FailReportRecord> ReportsOf(AlgorithmTypes::DEV_OP_E op) const;
  // The addresses of every failure report, each expected to be of `op` for `mask`.
  std::vector<uint32_t> ReportAddresses(AlgorithmTypes::DEV_OP_E op, uint8_t mask) const;
  // Sockets the host holds switched off.
  uint32_t SocketsOff();

  Layout layout_;
  std::vector<uint8_t> image_;
  std::vector<std::unique_ptr<sim::ImageWindow>> windows_;
};

}  // namespace engine_test
