// The scheme bench: drives one bad-block scheme through the engine's calling order
// against the simulated host, with a flash model per DUT in place of the chips.
//
// It plays what the engine does with a scheme, and nothing of the engine's own work:
//  - Initialize: the registry's listing, the scheme built by id through the registry
//    ("Bad block handling type"), then GetBadBlockMarkOffset, Initialize,
//    NewImageDataNotify, and the questions every engine Initialize asks
//    (BBMDisturbBlankCheck, GetNumBlocksPreProg, NumBlocksProgGet, QueryExpOnChipECCState).
//  - PowerUp: the pre-program sectors selected again, GetBlocksToMarkBad (its blocks join
//    the scan), NewDevicesNotify, ReportBadBlock per block that is bad on an active DUT, in
//    ascending order with the scan byte as the mask, ReportBackBadBlock, PostBadBlockInfo,
//    BadBlocksReadNotify (true: the power-up is refused).
//  - Program: at the first after a power-up FillBadBlocksWithZeros,
//    EraseBadBlockBeforeFillWithZeros and the pre-program blocks (programmed from a
//    one-block window, verified, their sectors deselected); then every logical block below
//    NumBlocksProgGet that SectorSelectGet(1, b) selects: BlockNumTranslate,
//    QueryExpOnChipECCState, per page NumWordsProgPerPageGet and PageDataGet over one
//    window on the image. Gang data goes to every active DUT, set data to DUT d when it
//    is active, null to none.
//  - Verify (host operation 10 over NumBlocksProgGet, 13 over NumBlocksReadGet): the same
//    walk, with the bit-error questions; every page handed out must be on the chip as
//    programmed.
//  - Read: NumBlocksReadGet, BlockNumTranslate, NumWordsReadPerPageGet, PageDataGetRead
//    into a read window the size of the image, filled from the lowest active DUT (erased
//    pages read 0xFF), then NewImageDataNotify.
//  - BlankCheck walks the translated blocks (kind 1 selection); with BBMDisturbBlankCheck
//    only the DUTs PageDataGet gives page 0 for. Erase, when NeedBBMStyleErase, walks the
//    translated blocks (kind 0 selection); otherwise it clears every active chip.
//  - PowerDown: CleanUpGetBlocksToMarkBad.
// Every step runs as one host operation: an abort ends the step, which then answers
// false and leaves the abort in LastAbort(). Walks never raise on a scheme's fault: they
// record it (Faults()) and go on. The destructor gives the scheme back with DeleteObj.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "BenchHost.h"
#include "FlashModel.h"
#include "ImagePageInfo.h"
#include "host/SimHost.h"

namespace bbm_test {

struct Geometry {
  uint32_t dev_blocks = 64;
  uint32_t img_blocks = 64;
  uint32_t pages_per_block = 4;
  uint32_t max_bad_blocks = 6;
  uint32_t main_words = 32;
  uint32_t spare_words = 4;
  uint8_t bus_width = 16;
  uint32_t die_start = 0;
  uint32_t die_img_start = 0;
  uint32_t die_end = 0;
  uint32_t die_img_end = 0;
  uint32_t whole_max_size = 0;

  uint32_t PageBytes() const { return bus_width / 8 * (main_words + spare_words); }
  uint32_t BlockBytes() const { return PageBytes() * pages_per_block; }
  BadBlockMgr::BB_SCHEME_PARAMS Params(FlashProgAPI* api) const;
};

// This build's device: 1024 blocks of 64 pages of 1024 + 32 words, x16, at most 20 bad.
Geometry ThisDevice();

// A memory window over the whole buffer, as the host hands it out: its first byte is
// image byte offset, its first sector first_block.
ImagePageInfo ImageWindow(std::vector<uint8_t>& buffer, uint32_t first_block = 0, uint64_t offset = 0);

struct BenchSetup {
  uint32_t scheme_id = 1;
  Geometry geometry;
  // Settings beside "Bad block handling type", which the bench sets to scheme_id.
  std::map<std::string, uint32_t> settings;
  std::map<std::string, std::string> strings;
  // Factory bad blocks per DUT index; each below the device's block count.
  std::array<std::vector<uint32_t>, 4> bad;
  // Active DUTs (bit d: DUT d, socket 4 - d).
  uint8_t active_duts = 0x0F;
  // The host's answer to failure reports (stop_socket: 1-4, for kStopForSocket).
  sim::ReportPolicy report_policy = sim::ReportPolicy::kGoOn;
  uint32_t report_stop_socket = 0;
  // Blocks of image data; 0: the image blocks. Sectors past it are deselected for
  // program, verify and read. Page p of block b holds b (big-endian, bytes 0-3), p
  // (byte 4) and then a pattern of both.
  uint32_t image_blocks = 0;
  // An image of the row's own in place of the pattern (its size counts, not image_blocks).
  std::optional<std::vector<uint8_t>> image;
  uint32_t work_space_bytes = 256u << 10;
  // Any other knob of the host (memory refusals, image size text ...), applied last.
  std::function<void(sim::HostConfig&)> configure_host;
};

class SchemeBench {
 public:
  // Throws std::invalid_argument for a setup no chip could have (a bad block beyond the
  // device, an image larger than the host allows).
  explicit SchemeBench(BenchSetup setup);
  ~SchemeBench();
  SchemeBench(const SchemeBench&) = delete;
  SchemeBench& operator=(const SchemeBench&) = delete;

  bool Initialize();
  bool PowerUp();
  bool Program();
  bool Verify(uint32_t op_code);
  bool Read();
  bool BlankCheck();
  bool Erase();
  bool PowerDown();
  // Initialize, PowerUp, Erase, BlankCheck, Program, Verify 10, Verify 13, Read,
  // PowerDown; stops after the first step that fails.
  bool Run();

  // The scheme (null before Initialize or after a failed construction).
  BadBlockMgr* Scheme() const { return scheme_; }
  sim::SimHost& Host() { return *host_; }
  BenchHost& Programmer() { return *bench_host_; }
  const BenchSetup& Setup() const { return setup_; }
  const FlashModel& Flash(uint32_t dut) const { return flash_[dut]; }
  const std::vector<uint8_t>& Image() const { return image_; }
  const std::vector<uint8_t>& ReadBack() const { return read_back_; }
  // The DUT Read takes its data from; none without an active DUT.
  std::optional<uint32_t> ReadDut() const;
  // True when BadBlocksReadNotify answered true at the last power-up.
  bool PowerUpRefused() const { return refused_; }
  // The abort that ended the last failed step and that step's name ("Initialize",
  // "PowerUp", "Erase", "BlankCheck", "Program", "Verify", "Read", "PowerDown").
  const std::optional<sim::AbortRecord>& LastAbort() const { return abort_; }
  const std::string& FailedStep() const { return failed_step_; }

  // Every flag of the flash models and of the walks (verify mismatches, blocks not blank,
  // pages outside the read window, page sizes beyond the page); bad-block writes only
  // when not waived.
  std::vector<std::string> Faults(bool waive_bad_block_writes) const;
  // The image's logical block whose page 0 lies, unchanged, in a DUT's physical block;
  // none when the block holds no image page 0.
  std::optional<uint32_t> ImageBlockIn(uint32_t dut, uint32_t block) const;

 private:
  bool RunStep(const char* name, uint32_t op_code, void (SchemeBench::*body)());
  void DoInitialize();
  void DoPowerUp();
  void DoProgram();
  void DoVerify();
  void DoRead();
  void DoBlankCheck();
  void DoErase();
  void DoPowerDown();
  void PreProgram();
  // Logical blocks 0 .. blocks - 1 that the host selects (kind 0 erase, 1 the rest),
  // each translated, then handed to body.
  void WalkSelected(uint32_t blocks, uint32_t kind, const std::function<void(uint32_t, const uint32_t[4])>& body);
  void ProgramBlock(uint32_t logical, const uint32_t phys[4], ImagePageInfo& window);
  void VerifyBlock(uint32_t logical, const uint32_t phys[4], ImagePageInfo& window);
  // The page data of one page per DUT (null: nothing for that DUT, or the DUT is
  // inactive); returns the bytes the page operation moves.
  uint32_t PageFor(const char* what, uint32_t logical, uint32_t page, ImagePageInfo& window, const uint8_t* data[4]);
  // Bytes a page operation moves for a word count; a count beyond the page is flagged
  // and cut to the page.
  uint32_t PageBytesFor(const char* what, uint32_t logical, uint32_t page, uint32_t words);
  uint8_t ActiveMask() const { return setup_.active_duts & 0x0F; }
  bool Active(uint32_t dut) const { return (ActiveMask() >> dut) & 1u; }
  void Flag(const std::string& what) { walk_faults_.push_back(what); }

  BenchSetup setup_;
  std::vector<uint8_t> image_;
  std::vector<uint8_t> read_back_;
  std::unique_ptr<BenchHost> bench_host_;
  sim::SimHost* host_ = nullptr;
  BadBlockMgr* scheme_ = nullptr;
  std::vector<FlashModel> flash_;
  std::array<std::set<uint32_t>, 4> bad_;
  std::vector<std::string> walk_faults_;
  uint32_t verify_op_ = 0;
  bool refused_ = false;
  bool first_program_ = true;
  std::optional<sim::AbortRecord> abort_;
  std::string failed_step_;
  // Sectors the pre-programming deselected, selected again at the next power-up.
  std::vector<uint32_t> pre_programmed_;
  // What GetBlocksToMarkBad handed out, until CleanUpGetBlocksToMarkBad.
  int mark_count_[4] = {};
  uint32_t* mark_blocks_[4] = {};
  bool marks_out_ = false;
};

}  // namespace bbm_test
