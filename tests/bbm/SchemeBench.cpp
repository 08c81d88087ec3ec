/*
 * Drives one scheme step by step against four flash models and a simulated host. Each public step
 * goes through RunStep, which turns a host abort into a false answer; Initialize has to come first
 * because it creates the scheme the others use, and PowerUp then feeds it the bad blocks. Program
 * data runs from image_ through an ImagePageInfo window to page pointers chosen by the scheme and
 * on into the flash models, while Read fills read_back_ from them. Mistakes of the scheme are
 * collected as texts for Faults, so a step can answer true and still have left faults behind.
 */
#include "SchemeBench.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "ByteOrder.h"
#include "ErrorCodes.h"

namespace bbm_test {
namespace {

constexpr uint8_t kErased = 0xFF;

std::string Where(uint32_t dut, uint32_t logical, uint32_t block, uint32_t page) {
  return "DUT" + std::to_string(dut) + " logical " + std::to_string(logical) + " block " + std::to_string(block) +
         " page " + std::to_string(page);
}

// The sum is cut to its low byte: block 1, page 2, byte 3 gives 131 + 58 + 21 + 0 + 1 = 211. The i
// >> 8 term separates bytes 256 apart, which i * 7 alone would make equal: byte 0 of block 0, page
// 0 gives 1 and byte 256 gives 4.
uint8_t PatternByte(uint32_t block, uint32_t page, uint32_t i) {
  return static_cast<uint8_t>(block * 131u + page * 29u + i * 7u + (i >> 8) * 3u + 1u);
}

std::vector<uint8_t> PatternImage(const Geometry& g, uint32_t blocks) {
  std::vector<uint8_t> image(std::size_t{g.BlockBytes()} * blocks);
  for (uint32_t b = 0; b < blocks; ++b)
    for (uint32_t p = 0; p < g.pages_per_block; ++p) {
      uint8_t* page = image.data() + (std::size_t{b} * g.pages_per_block + p) * g.PageBytes();
      for (uint32_t i = 0; i < g.PageBytes(); ++i) page[i] = PatternByte(b, p, i);
      // The block number and page number replace the first five pattern bytes, and ImageBlockIn
      // relies on them to recognise a block. Pages too short for them keep the plain pattern.
      if (g.PageBytes() >= 5) {
        StoreBE32(page, b);
        page[4] = static_cast<uint8_t>(p);
      }
    }
  return image;
}

}  // namespace

BadBlockMgr::BB_SCHEME_PARAMS Geometry::Params(FlashProgAPI* api) const {
  // The values are matched by position, so their order must follow the members of
  // BB_SCHEME_PARAMS. Many share one type, and a swapped pair could compile unnoticed.
  return {dev_blocks, img_blocks, pages_per_block, max_bad_blocks, main_words, spare_words, api,
          bus_width,  die_start,  die_img_start,   die_end,        die_img_end, whole_max_size};
}

// Gives pages of 2 * (1024 + 32) = 2112 bytes and blocks of 64 * 2112 = 135168 bytes. The die
// fields keep their zero defaults.
Geometry ThisDevice() {
  Geometry g;
  g.dev_blocks = 1024;
  g.img_blocks = 1024;
  g.pages_per_block = 64;
  g.max_bad_blocks = 20;
  g.main_words = 1024;
  g.spare_words = 32;
  g.bus_width = 16;
  return g;
}

SchemeBench::SchemeBench(BenchSetup setup) : setup_(std::move(setup)) {
  const Geometry& g = setup_.geometry;
  // Byte counts use bus_width / 8, so a width below 8 would turn every page into zero bytes.
  if (g.bus_width != 8 && g.bus_width != 16) throw std::invalid_argument("geometry: bus width not 8 or 16");
  for (uint32_t d = 0; d < 4; ++d)
    for (uint32_t b : setup_.bad[d]) {
      if (b >= g.dev_blocks)
        throw std::invalid_argument("bad: block " + std::to_string(b) + " of DUT" + std::to_string(d) +
                                    " beyond the device");
      // The set drops a block listed twice and keeps the blocks ascending.
      bad_[d].insert(b);
    }
  const uint32_t blocks = setup_.image_blocks ? setup_.image_blocks : g.img_blocks;
  image_ = setup_.image ? *setup_.image : PatternImage(g, blocks);
  read_back_.assign(image_.size(), kErased);

  sim::HostConfig config;
  config.values = setup_.settings;
  config.values["Bad block handling type"] = setup_.scheme_id;
  config.strings = setup_.strings;
  config.image = image_;
  const uint32_t sectors = std::max(g.dev_blocks, g.img_blocks);
  config.sector_count = {sectors, sectors};
  // Rounded up so that a partly filled last block stays selected: with 288-byte blocks, 300 bytes
  // of image give 2 sectors. Zero-sized blocks would otherwise divide by zero.
  const uint64_t image_sectors = g.BlockBytes() ? (image_.size() + g.BlockBytes() - 1) / g.BlockBytes() : 0;
  config.selection[1].resize(sectors);
  for (uint32_t b = 0; b < sectors; ++b) config.selection[1][b] = b < image_sectors;
  config.work_space_bytes = setup_.work_space_bytes;
  config.report_policy = setup_.report_policy;
  config.report_stop_socket = setup_.report_stop_socket;
  // Runs after all the settings above and can therefore override any of them, the scheme id
  // included.
  if (setup_.configure_host) setup_.configure_host(config);

  bench_host_ = std::make_unique<BenchHost>(std::move(config), ActiveMask());
  host_ = &bench_host_->Host();
  // Inactive DUTs get a model as well, so that the DUT number can be used directly as the index.
  for (uint32_t d = 0; d < 4; ++d) flash_.emplace_back(d, g.dev_blocks);
}

SchemeBench::~SchemeBench() {
  // The destructor body runs before the members are destroyed, so the scheme is given back while
  // the host it was built with still exists.
  if (scheme_) scheme_->DeleteObj();
  scheme_ = nullptr;
}

std::optional<uint32_t> SchemeBench::ReadDut() const {
  for (uint32_t d = 0; d < 4; ++d)
    if (Active(d)) return d;
  return std::nullopt;
}

// A failure records the step's name and replaces abort_, clearing it when no abort was involved. A
// success changes neither, so both keep describing the last failure.
bool SchemeBench::RunStep(const char* name, uint32_t op_code, void (SchemeBench::*body)()) {
  if (!scheme_ && body != &SchemeBench::DoInitialize) {
    failed_step_ = name;
    abort_.reset();
    Flag(std::string(name) + ": no scheme");
    return false;
  }
  const sim::OperationOutcome outcome = host_->RunOperation(op_code, [&] { (this->*body)(); });
  if (outcome.failed) {
    failed_step_ = name;
    abort_ = outcome.abort;
    return false;
  }
  // A refused power-up ends without an abort but still counts as failed. The check is tied to
  // DoPowerUp because refused_ stays set until the next power-up and would otherwise fail the
  // later steps too.
  if (refused_ && body == &SchemeBench::DoPowerUp) {
    failed_step_ = name;
    abort_.reset();
    return false;
  }
  return true;
}

bool SchemeBench::Initialize() { return RunStep("Initialize", sim::kHostOpNone, &SchemeBench::DoInitialize); }
bool SchemeBench::PowerUp() { return RunStep("PowerUp", sim::kHostOpNone, &SchemeBench::DoPowerUp); }
bool SchemeBench::Program() { return RunStep("Program", sim::kHostOpProgram, &SchemeBench::DoProgram); }
bool SchemeBench::Verify(uint32_t op_code) {
  // Step bodies take no arguments, so DoVerify reads the operation from this member, which must be
  // set before RunStep.
  verify_op_ = op_code;
  return RunStep("Verify", op_code, &SchemeBench::DoVerify);
}
bool SchemeBench::Read() { return RunStep("Read", sim::kHostOpNone, &SchemeBench::DoRead); }
bool SchemeBench::BlankCheck() { return RunStep("BlankCheck", sim::kHostOpNone, &SchemeBench::DoBlankCheck); }
bool SchemeBench::Erase() { return RunStep("Erase", sim::kHostOpNone, &SchemeBench::DoErase); }
bool SchemeBench::PowerDown() { return RunStep("PowerDown", sim::kHostOpNone, &SchemeBench::DoPowerDown); }

bool SchemeBench::Run() {
  return Initialize() && PowerUp() && Erase() && BlankCheck() && Program() &&
         Verify(sim::kHostOpVerifyAfterProgram) && Verify(sim::kHostOpVerifyRead) && Read() && PowerDown();
}

void SchemeBench::DoInitialize() {
  if (scheme_) {
    // Every later Initialize only asks its questions again.
    scheme_->BBMDisturbBlankCheck();
    scheme_->GetNumBlocksPreProg();
    scheme_->NumBlocksProgGet();
    scheme_->QueryExpOnChipECCState(0);
    return;
  }
  BadBlockMgr::GetAllBBSchemes();
  BadBlockMgr::BB_SCHEME_PARAMS params = setup_.geometry.Params(host_);
  // If Construct aborts, scheme_ stays null and the following steps fail with "no scheme".
  scheme_ = BadBlockMgr::Construct(&params, nullptr);
  scheme_->GetBadBlockMarkOffset();
  scheme_->Initialize();
  scheme_->NewImageDataNotify();
  scheme_->BBMDisturbBlankCheck();
  scheme_->GetNumBlocksPreProg();
  scheme_->NumBlocksProgGet();
  scheme_->QueryExpOnChipECCState(0);
}

void SchemeBench::DoPowerUp() {
  const Geometry& g = setup_.geometry;
  refused_ = false;
  if (!pre_programmed_.empty()) {
    for (uint32_t b : pre_programmed_) host_->SectorSelectSet(1, b, 1);
    host_->SectorSelectCommit();
    pre_programmed_.clear();
  }

  // A copy, so that blocks the scheme asks to have marked do not enter bad_; the next power-up
  // starts again from the factory blocks.
  std::array<std::set<uint32_t>, 4> scan_bad = bad_;
  std::vector<uint8_t> mark_page(g.PageBytes(), 0);
  int mark_pages = 0;
  for (uint32_t d = 0; d < 4; ++d) {
    // Cleared first so that a DUT the scheme does not fill in is skipped by the loop below.
    mark_count_[d] = 0;
    mark_blocks_[d] = nullptr;
  }
  const int marks = scheme_->GetBlocksToMarkBad(mark_count_, mark_blocks_, mark_page.data(), &mark_pages);
  // Set as soon as the lists are handed out, so PowerDown still returns them if a later call here
  // aborts.
  marks_out_ = true;
  // An answer of 2 keeps the listed blocks out of the scan, but the lists must still be cleaned
  // up.
  if (marks != 2)
    for (uint32_t d = 0; d < 4; ++d)
      for (int i = 0; mark_blocks_[d] && i < mark_count_[d]; ++i) {
        const uint32_t b = mark_blocks_[d][i];
        if (flash_[d].CheckInDevice(b, "mark bad")) scan_bad[d].insert(b);
      }

  scheme_->NewDevicesNotify();
  std::vector<uint8_t> scan(g.dev_blocks, 0);
  for (uint32_t d = 0; d < 4; ++d) {
    flash_[d].SetBad(scan_bad[d]);
    // One byte per block with bit d for DUT d: a block bad on DUTs 0 and 2 becomes 0x05 and is
    // reported once. Inactive DUTs get their bad blocks in the model but do not appear in the
    // scan.
    if (Active(d))
      for (uint32_t b : scan_bad[d]) scan[b] = static_cast<uint8_t>(scan[b] | 1u << d);
  }
  for (uint32_t b = 0; b < g.dev_blocks; ++b)
    if (scan[b] && scheme_->ReportBadBlock(scan[b], b) != 0)
      host_->ExceptionThrow(ERR_RUNTIME, __LINE__, "SchemeBench", "ReportBadBlock failed");
  scheme_->ReportBackBadBlock(scan.data());
  scheme_->PostBadBlockInfo();
  refused_ = scheme_->BadBlocksReadNotify();
  first_program_ = true;
}

uint32_t SchemeBench::PageBytesFor(const char* what, uint32_t logical, uint32_t page, uint32_t words) {
  const Geometry& g = setup_.geometry;
  if (words > g.main_words + g.spare_words) {
    Flag(std::string(what) + ": logical " + std::to_string(logical) + " page " + std::to_string(page) + " asks " +
         std::to_string(words) + " words of a " + std::to_string(g.main_words + g.spare_words) + "-word page");
    // Cutting the count keeps the page copies and comparisons within one page after the fault is
    // recorded.
    words = g.main_words + g.spare_words;
  }
  return words * (g.bus_width / 8);
}

ImagePageInfo ImageWindow(std::vector<uint8_t>& buffer, uint32_t first_block, uint64_t offset) {
  ImagePageInfo info{};
  info.beg_data_p = buffer.data();
  // The end pointer is inclusive and names the last byte. An empty buffer has none, so both
  // pointers are then the same. The window does not own the buffer, which must outlive it without
  // being resized.
  info.end_data_p = buffer.empty() ? buffer.data() : buffer.data() + buffer.size() - 1;
  info.data_offset = static_cast<uint32_t>(offset);
  info.data_offset_hi = static_cast<uint32_t>(offset >> 32);
  info.first_sector = first_block;
  info.num_sectors = 1;
  info.host_b1 = 1;
  info.host_w0 = 1;
  info.host_w1 = 1;
  info.source_kind = kMemorySource;
  info.stream_pos = kStreamPosFromOffset;
  return info;
}

uint32_t SchemeBench::PageFor(const char* what, uint32_t logical, uint32_t page, ImagePageInfo& window,
                              const uint8_t* data[4]) {
  const uint32_t bytes = PageBytesFor(what, logical, page, scheme_->NumWordsProgPerPageGet(logical, page));
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  // Starts as nulls, so a slot the scheme leaves alone means no data for that DUT. In gang mode
  // slot 0 serves all active DUTs and the other slots are ignored.
  uint8_t* given[4] = {};
  scheme_->PageDataGet(logical, page, mode, given, window);
  for (uint32_t d = 0; d < 4; ++d)
    data[d] = Active(d) ? (mode == BadBlockMgr::DATA_MODE_GANG ? given[0] : given[d]) : nullptr;
  return bytes;
}

void SchemeBench::ProgramBlock(uint32_t logical, const uint32_t phys[4], ImagePageInfo& window) {
  for (uint32_t p = 0; p < setup_.geometry.pages_per_block; ++p) {
    const uint8_t* data[4];
    const uint32_t bytes = PageFor("program", logical, p, window, data);
    for (uint32_t d = 0; d < 4; ++d)
      if (data[d]) flash_[d].Write(logical, phys[d], p, data[d], bytes);
  }
}

void SchemeBench::VerifyBlock(uint32_t logical, const uint32_t phys[4], ImagePageInfo& window) {
  for (uint32_t p = 0; p < setup_.geometry.pages_per_block; ++p) {
    const uint8_t* expected[4];
    // The expected bytes are asked from the scheme again instead of being kept from programming,
    // so the chip is compared with what the scheme hands out now.
    const uint32_t bytes = PageFor("verify", logical, p, window, expected);
    for (uint32_t d = 0; d < 4; ++d) {
      if (!expected[d] || !flash_[d].CheckInDevice(phys[d], "verify")) continue;
      const std::vector<uint8_t>* page = flash_[d].Page(phys[d], p);
      if (!page) {
        Flag("verify: " + Where(d, logical, phys[d], p) + " was never programmed");
      } else if (page->size() < bytes || std::memcmp(page->data(), expected[d], bytes) != 0) {
        Flag("verify: " + Where(d, logical, phys[d], p) + " differs from its page data");
      }
    }
  }
}

void SchemeBench::PreProgram() {
  const Geometry& g = setup_.geometry;
  std::vector<uint8_t> block(g.BlockBytes(), kErased);
  for (uint32_t i = 0; i < scheme_->GetNumBlocksPreProg(); ++i) {
    uint32_t phys[4] = {};
    const uint32_t b = scheme_->GetPreProgBlock(i, phys);
    const uint64_t offset = uint64_t{b} * g.BlockBytes();
    // A block not wholly inside the image is programmed as erased bytes and its sector selection
    // is left alone. With 288-byte blocks and 64 blocks of image, block 64 starts at 18432, the
    // image's end, and takes this branch.
    if (offset + g.BlockBytes() > image_.size()) {
      std::fill(block.begin(), block.end(), kErased);
    } else {
      if (!host_->SectorSelectGet(1, b)) continue;
      std::memcpy(block.data(), image_.data() + offset, block.size());
      // Deselected so that the main walk in DoProgram does not program the block a second time;
      // the list lets DoPowerUp select it again.
      host_->SectorSelectSet(1, b, 0);
      host_->SectorSelectCommit();
      pre_programmed_.push_back(b);
    }
    // The buffer holds one block, but the window carries the block's real offset and sector, so
    // the scheme can address it as part of the image.
    ImagePageInfo window = ImageWindow(block, b, offset);
    ProgramBlock(b, phys, window);
    VerifyBlock(b, phys, window);
  }
}

void SchemeBench::DoProgram() {
  if (first_program_) {
    scheme_->FillBadBlocksWithZeros();
    scheme_->EraseBadBlockBeforeFillWithZeros();
    PreProgram();
    // Cleared after the preparation has finished, so an abort inside it makes the next Program
    // repeat it.
    first_program_ = false;
  }
  ImagePageInfo window = ImageWindow(image_, 0, 0);
  WalkSelected(scheme_->NumBlocksProgGet(), 1, [&](uint32_t b, const uint32_t phys[4]) {
    scheme_->QueryExpOnChipECCState(static_cast<int>(b));
    ProgramBlock(b, phys, window);
  });
}

void SchemeBench::DoVerify() {
  ImagePageInfo window = ImageWindow(image_, 0, 0);
  const uint32_t blocks =
      verify_op_ == sim::kHostOpVerifyRead ? scheme_->NumBlocksReadGet() : scheme_->NumBlocksProgGet();
  WalkSelected(blocks, 1, [&](uint32_t b, const uint32_t phys[4]) {
    scheme_->QueryExpOnChipECCState(static_cast<int>(b));
    scheme_->ErrorBitsAllowedPerSector(static_cast<int>(b));
    scheme_->TotallyErrorBitsAllowedInBlock(static_cast<int>(b));
    VerifyBlock(b, phys, window);
  });
}

void SchemeBench::DoRead() {
  std::fill(read_back_.begin(), read_back_.end(), kErased);
  const std::optional<uint32_t> dut = ReadDut();
  ImagePageInfo window = ImageWindow(read_back_, 0, 0);
  // Without an active DUT the walk covers zero blocks, so the body that dereferences dut is not
  // entered.
  WalkSelected(dut ? scheme_->NumBlocksReadGet() : 0, 1, [&](uint32_t b, const uint32_t phys[4]) {
    if (!flash_[*dut].CheckInDevice(phys[*dut], "read")) return;
    for (uint32_t p = 0; p < setup_.geometry.pages_per_block; ++p) {
      const uint32_t bytes = PageBytesFor("read", b, p, scheme_->NumWordsReadPerPageGet(b, p));
      uint8_t* data = nullptr;
      scheme_->PageDataGetRead(b, p, data, window);
      if (!data) continue;
      // The scheme chooses the target address, so it is checked against read_back_ before anything
      // is written there.
      if (data < read_back_.data() || data + bytes > read_back_.data() + read_back_.size()) {
        Flag("read: " + Where(*dut, b, phys[*dut], p) + " goes outside the read window");
        continue;
      }
      const std::vector<uint8_t>* page = flash_[*dut].Page(phys[*dut], p);
      // Filled first, so that a page never written, or one stored shorter than the request, reads
      // as erased for the remainder.
      std::memset(data, kErased, bytes);
      if (page) std::memcpy(data, page->data(), std::min<std::size_t>(bytes, page->size()));
    }
  });
  scheme_->NewImageDataNotify();
}

void SchemeBench::DoBlankCheck() {
  const bool disturb = scheme_->BBMDisturbBlankCheck();
  ImagePageInfo window = ImageWindow(image_, 0, 0);
  WalkSelected(scheme_->NumBlocksProgGet(), 1, [&](uint32_t b, const uint32_t phys[4]) {
    uint8_t* data[4] = {};
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    // Page 0 stands for the whole block here: its pointers are used just to tell which DUTs the
    // scheme supplies, and the data is not looked at.
    if (disturb) scheme_->PageDataGet(b, 0, mode, data, window);
    for (uint32_t d = 0; d < 4; ++d) {
      if (!Active(d)) continue;
      if (disturb && !(mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[d])) continue;
      if (!flash_[d].CheckInDevice(phys[d], "blank check")) continue;
      if (flash_[d].Owner(phys[d]))
        Flag("blank check: DUT" + std::to_string(d) + " logical " + std::to_string(b) + " block " +
             std::to_string(phys[d]) + " is not blank");
    }
  });
}

void SchemeBench::DoErase() {
  if (!scheme_->NeedBBMStyleErase()) {
    for (uint32_t d = 0; d < 4; ++d)
      if (Active(d)) flash_[d].EraseAll();
    return;
  }
  // Kind 0 is a selection of its own. The constructor limits kind 1 to the image, so a sector past
  // the image can still be erased here.
  WalkSelected(scheme_->NumBlocksProgGet(), 0, [&](uint32_t, const uint32_t phys[4]) {
    for (uint32_t d = 0; d < 4; ++d)
      if (Active(d)) flash_[d].Erase(phys[d]);
  });
}

void SchemeBench::WalkSelected(uint32_t blocks, uint32_t kind,
                               const std::function<void(uint32_t, const uint32_t[4])>& body) {
  for (uint32_t b = 0; b < blocks; ++b) {
    if (!host_->SectorSelectGet(kind, b)) continue;
    // Zeroed for each block, so a DUT the scheme does not fill in gets physical block 0, not a
    // value left from the previous block.
    uint32_t phys[4] = {};
    scheme_->BlockNumTranslate(b, phys);
    body(b, phys);
  }
}

void SchemeBench::DoPowerDown() {
  // Makes a second PowerDown, or one without lists handed out, do nothing.
  if (!marks_out_) return;
  scheme_->CleanUpGetBlocksToMarkBad(mark_count_, mark_blocks_);
  marks_out_ = false;
}

std::vector<std::string> SchemeBench::Faults(bool waive_bad_block_writes) const {
  std::vector<std::string> all = walk_faults_;
  for (const FlashModel& f : flash_) {
    all.insert(all.end(), f.Faults().begin(), f.Faults().end());
    if (!waive_bad_block_writes) all.insert(all.end(), f.BadBlockWrites().begin(), f.BadBlockWrites().end());
  }
  return all;
}

std::optional<uint32_t> SchemeBench::ImageBlockIn(uint32_t dut, uint32_t block) const {
  const Geometry& g = setup_.geometry;
  const std::vector<uint8_t>* page = flash_[dut].Page(block, 0);
  if (!page || page->size() < 5) return std::nullopt;
  const uint32_t b = LoadBE32(page->data());
  // Computed in 64 bits because the number comes from the chip and may be anything: an erased page
  // yields 0xFFFFFFFF, whose product would wrap in 32 bits and could pass the range check.
  const uint64_t offset = uint64_t{b} * g.BlockBytes();
  if (offset + page->size() > image_.size()) return std::nullopt;
  // A plausible number is not enough; the whole stored page must equal the image's page 0 of that
  // block.
  if (std::memcmp(page->data(), image_.data() + offset, page->size()) != 0) return std::nullopt;
  return b;
}

}  // namespace bbm_test
