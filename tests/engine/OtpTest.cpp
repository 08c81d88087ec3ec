// OTP areas on the OTP test device: the entries of a window are programmed, verified and
// read after the main operation, the blank check takes the selected (or forced) ones.
#include <algorithm>
#include <functional>
#include <memory>

#include "EngineFixture.h"
#include "ErrorCodes.h"
#include "OtpDevice.h"
#include "host/ImageWindow.h"
#include "nand/NandObserve.h"

namespace engine_test {
namespace {

using test_devices::OtpDevice;
using test_devices::OtpVariant;
using AT = AlgorithmTypes;

// Sectors number the ordinary blocks first and the OTP entries after them, so entry i is sector
// kFirstOtp + i. With 16 blocks, a window of 4 sectors from 14 covers blocks 14 and 15 and entries
// 0 and 1.
constexpr uint32_t kFirstOtp = OtpDevice::kBlocks;  // the sector of entry 0
constexpr uint32_t kSelectedFrom = 14;

// Fixture for the OTP cases. Up builds device, programmer and engine and brings the engine to
// PowerUp; Window gives the memory an operation works on; Program, Verify, Read and BlankCheck run
// it and return its result and any abort. Held, EntryWords and Address then compute what chips,
// image and reports should show. The engine is kept in nand_, so this class destroys it itself,
// and a loop must call Done before the next Up.
class OtpTest : public EngineTest {
 public:
  void TearDown() override {
    Drop();
    EngineTest::TearDown();
  }
  // The engine destroyed as the signal loop destroys it, then a test's end checks.
  void Drop() {
    // The null test lets TearDown follow a Done that has already destroyed the engine.
    if (nand_) HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(nand_));
    nand_ = nullptr;
    windows_.clear();
  }
  void Done() {
    Drop();
    Finish();
  }

  // The OTP device in every socket, the host's image every sector's words.
  void Up(OtpVariant variant = OtpVariant::kStandard,
          const std::function<void(sim::ProgrammerConfig&)>& tweak = nullptr) {
    device_otp_ = std::make_unique<OtpDevice>(variant);
    const OtpDevice& d = *device_otp_;
    for (auto& socket : config_.sockets) socket = d.Chip();
    config_.host.sector_count = {OtpDevice::kSectors, OtpDevice::kSectors};
    // A blank check walks every selected block: only the last two, which the cases use.
    config_.host.selection[1].assign(OtpDevice::kSectors, true);
    std::fill_n(config_.host.selection[1].begin(), kSelectedFrom, false);
    config_.host.image.resize(d.ImageBytes());
    // Adding i >> 8 keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256 is
    // 1, so data taken from a wrong offset is noticed.
    for (std::size_t i = 0; i < config_.host.image.size(); ++i)
      config_.host.image[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    // Comes after the defaults, so a case can override the selection or report policy, and before
    // BuildProgrammer, which works from the configuration.
    if (tweak) tweak(config_);
    BuildProgrammer();
    // The engine gets pointers into device_otp_, so that object has to stay until the engine is
    // destroyed.
    nand_ = StdNand::CreateObj(&device_otp_->parms, &device_otp_->pins, device_otp_->sects, &device_otp_->params,
                               &device_otp_->otp, 0, 0, 0, 0, 0, false);
    ASSERT_NE(nand_, nullptr);
    nand_->SectorTableEntriesSet(OtpDevice::kSectors);
    nand_->ProgApiPtrSet(&Host());
    // A fatal assertion leaves only Up, not the calling test.
    ASSERT_FALSE(Run([&] { nand_->Initialize(); }));
    ASSERT_FALSE(Run([&] { nand_->PowerUp(); }));
  }
  const OtpDevice& Dev() const { return *device_otp_; }
  const std::vector<uint8_t>& Image() { return Host().Config().image; }

  // A window over sectors [first, first + count) of the host's image.
  sim::ImageWindow& Window(uint32_t first, uint32_t count, bool poison = false) {
    sim::WindowSpec s;
    s.first_sector = first;
    s.num_sectors = count;
    s.offset = Dev().SectorByte(first);
    // The length is the distance between two sector starts, because sectors differ in size; the
    // end of the last sector must therefore have a start address as well.
    s.bytes = Dev().SectorByte(first + count) - s.offset;
    s.poison = poison;
    // Held through pointers, so a reference returned earlier stays valid when the vector grows.
    windows_.push_back(std::make_unique<sim::ImageWindow>(Image(), s));
    return *windows_.back();
  }
  struct Outcome {
    // Stays -1 when the operation aborts, since the assignment in Op is then never reached.
    int result = -1;
    std::optional<sim::AbortRecord> abort;
  };
  Outcome Op(const std::function<int()>& fn) {
    Outcome out;
    out.abort = Run([&] { out.result = fn(); });
    return out;
  }
  Outcome Program(sim::ImageWindow& w) { return Op([&] { return nand_->Program(w.Info()); }); }
  Outcome Verify(sim::ImageWindow& w) { return Op([&] { return nand_->Verify(w.Info()); }); }
  Outcome Read(sim::ImageWindow& w) { return Op([&] { return nand_->Read(w.Info()); }); }
  Outcome BlankCheck() { return Op([&] { return nand_->BlankCheck(); }); }

  // Entry i's image words, as the chips hold them.
  std::vector<uint16_t> EntryWords(uint32_t i) {
    const uint32_t sector = kFirstOtp + i;
    std::vector<uint16_t> out;
    const uint64_t at = Dev().SectorByte(sector);
    for (uint64_t k = 0; k < Dev().SectorWords(sector); ++k)
      out.push_back(static_cast<uint16_t>(Image()[at + 2 * k] << 8 | Image()[at + 2 * k + 1]));
    return out;
  }
  // What DUT d holds where entry i goes: its OTP page, or without a sequence the
  // ordinary page, from the entry's column on.
  std::vector<uint16_t> Held(uint32_t dut, uint32_t i) {
    const NAND_OTP_Entry& e = Dev().entries[i];
    std::vector<uint16_t> page = Dev().variant == OtpVariant::kStandard ? ChipOfDut(dut).PeekOtp(0, e.page)
                                                                        : ChipOfDut(dut).PeekPage(e.block, e.page);
    // Words the chip does not return count as erased, which also keeps the slice below within the
    // page.
    page.resize(OtpDevice::kPageWords, 0xFFFF);
    return std::vector<uint16_t>(page.begin() + e.column, page.begin() + e.column + EntryWords(i).size());
  }
  bool Erased(uint32_t dut, uint32_t i) {
    const std::vector<uint16_t> h = Held(dut, i);
    return std::all_of(h.begin(), h.end(), [](uint16_t w) { return w == 0xFFFF; });
  }
  // Entry i's report address for word k.
  uint32_t Address(uint32_t i, uint32_t k) {
    const NAND_OTP_Entry& e = Dev().entries[i];
    // Column and word are added, not placed in bits of their own: block 15, page 2, column 0x20,
    // word 5 gives 0xF002 + 0x25 = 0xF027. Different pages and columns can thus share an address.
    return (e.block << 12 | e.page) + e.column + k;
  }
  uint32_t CallCount(const std::string& text) {
    // The whole text has to match, arguments included.
    const std::vector<std::string> calls = Host().CallTexts();
    return static_cast<uint32_t>(std::count(calls.begin(), calls.end(), text));
  }

  std::unique_ptr<OtpDevice> device_otp_;
  StdNand* nand_ = nullptr;
  std::vector<std::unique_ptr<sim::ImageWindow>> windows_;
};

TEST_F(OtpTest, ProgramVerifyAndReadTheWindowsSelectedEntries) {
  struct Case {
    const char* what;
    OtpVariant variant;
    uint32_t first, count;   // the window
    std::vector<uint32_t> deselected;
    std::vector<bool> taken;  // per entry
  } cases[] = {
      {"every entry", OtpVariant::kStandard, kFirstOtp, 3, {}, {true, true, true}},
      {"a window before the last entry", OtpVariant::kStandard, kFirstOtp, 2, {}, {true, true, false}},
      {"a window of blocks and entries", OtpVariant::kStandard, 14, 4, {}, {true, true, false}},
      {"a deselected sector", OtpVariant::kStandard, kFirstOtp, 3, {kFirstOtp + 1}, {true, false, true}},
      {"no sequence, address style 0", OtpVariant::kStyle0NoSequence, kFirstOtp, 3, {}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults();
    Up(c.variant, [&](sim::ProgrammerConfig& p) {
      for (uint32_t s : c.deselected) p.host.selection[1][s] = false;
    });
    // Must precede Program, because afterwards the written entries would be reported as not blank.
    ASSERT_EQ(BlankCheck().result, ALG_OK);
    sim::ImageWindow& w = Window(c.first, c.count);
    ASSERT_EQ(Program(w).result, ALG_OK);
    for (uint32_t i = 0; i < OtpDevice::kEntries; ++i) {
      for (uint32_t d = 0; d < 4; ++d) {
        if (c.taken[i]) {
          EXPECT_EQ(Held(d, i), EntryWords(i)) << "entry " << i << " DUT " << d;
        } else {
          EXPECT_TRUE(Erased(d, i)) << "entry " << i << " DUT " << d;
        }
      }
    }
    EXPECT_EQ(Verify(w).result, ALG_OK);
    // A second window over the same sectors, filled with poison, so that the bytes Read leaves
    // alone can be told from those it writes.
    sim::ImageWindow& back = Window(c.first, c.count, true);
    EXPECT_EQ(Read(back).result, ALG_OK);
    for (uint32_t i = 0; i < OtpDevice::kEntries; ++i) {
      const uint32_t sector = kFirstOtp + i;
      // Such an entry has no place in the window, and the iterators below would run past its end.
      if (sector >= c.first + c.count) continue;
      // Turns the sector's position in the image into one relative to the start of the window.
      const uint64_t at = Dev().SectorByte(sector) - Dev().SectorByte(c.first);
      const auto got = back.Bytes().begin() + static_cast<std::ptrdiff_t>(at);
      const auto want = Image().begin() + static_cast<std::ptrdiff_t>(Dev().SectorByte(sector));
      const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(2 * Dev().SectorWords(sector));
      if (c.taken[i]) {
        EXPECT_TRUE(std::equal(got, got + n, want)) << "entry " << i << " read back";
      } else {
        EXPECT_TRUE(std::all_of(got, got + n, [](uint8_t b) { return b == sim::kWindowPoison; })) << i;
      }
    }
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    // One wait before the first entry of the read; each entry's data after the sequence.
    EXPECT_EQ(CallCount("Wait(50000)"), c.taken[0] ? 1u : 0u);
    // Program, verify and read take the window's entries, the blank check every one selected.
    const uint32_t taken = static_cast<uint32_t>(std::count(c.taken.begin(), c.taken.end(), true));
    const uint32_t selected = OtpDevice::kEntries - static_cast<uint32_t>(c.deselected.size());
    // With one of three entries deselected, taken and selected are both 2, giving 3 * 2 + 2 = 8.
    // With a window of two entries and nothing deselected it is 3 * 2 + 3 = 9. The count also
    // holds for the variant without a sequence.
    EXPECT_EQ(CallCount("OTPSequenceBegin(5)"), 3 * taken + selected);
    Done();
  }
}

TEST_F(OtpTest, AddressStyleZeroSendsTheColumnInItsOneCycle) {
  Up(OtpVariant::kStyle0NoSequence);
  // Set before Program, so that the log has room for the cycles examined below.
  ChipOfDut(0).SetLogLimit(1u << 16);
  sim::ImageWindow& w = Window(kFirstOtp + 2, 1);
  ASSERT_EQ(Program(w).result, ALG_OK);
  // 0x80, the column 0x20 in one cycle, the two row cycles of block 15, page 2.
  std::vector<uint16_t> cycles;
  bool in = false;
  for (const sim::nand::LogEntry& e : ChipOfDut(0).log()) {
    // Any other command ends the capture, so only the address cycles that follow 0x80 are
    // collected. An entry may stand for several equal cycles, hence the inner loop over count.
    if (e.kind == sim::nand::CycleKind::kCommand) in = e.value == 0x80;
    if (in && e.kind == sim::nand::CycleKind::kAddress)
      for (uint32_t n = 0; n < e.count; ++n) cycles.push_back(e.value);
  }
  // Rows number the pages through all blocks, and the low byte is sent first.
  const uint32_t row = OtpDevice::kOtpBlock * OtpDevice::kPages + 2;
  EXPECT_EQ(cycles, (std::vector<uint16_t>{0x20, static_cast<uint16_t>(row & 0xFF), static_cast<uint16_t>(row >> 8)}));
}

TEST_F(OtpTest, VerifyComparesWholeWordsAndReportsTheWord) {
  struct Case {
    const char* what;
    uint32_t entry, word;
    uint16_t flip;
    sim::ReportPolicy policy;
    int result;
  } cases[] = {
      {"a low-byte error, go on", 0, 7, 0x0001, sim::ReportPolicy::kGoOn, ALG_OK},
      {"a high-byte error, go on", 2, 63, 0x8000, sim::ReportPolicy::kGoOn, ALG_OK},
      {"a high-byte error, stop", 1, 0, 0x0100, sim::ReportPolicy::kStop, ALG_VERIFY_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults();
    Up(OtpVariant::kStandard, [&](sim::ProgrammerConfig& p) { p.host.report_policy = c.policy; });
    sim::ImageWindow& w = Window(kFirstOtp, 3);
    ASSERT_EQ(Program(w).result, ALG_OK);
    // Changes one word on DUT 2 behind the engine's back; the mask 0x4 in the report is bit 2.
    // Here entry i is taken to lie on OTP page i.
    std::vector<uint16_t> page = ChipOfDut(2).PeekOtp(0, c.entry);
    page[Dev().entries[c.entry].column + c.word] ^= c.flip;
    ChipOfDut(2).PokeOtp(0, c.entry, page);
    EXPECT_EQ(Verify(w).result, c.result);
    const uint16_t expected = EntryWords(c.entry)[c.word];
    // The report carries the word expected from the image, not the one found. Going on after it
    // ends in ALG_OK, so a caller learns of the mismatch from the report alone.
    EXPECT_EQ(Host().FailReports(), (std::vector<sim::FailReportRecord>{{AT::VERIFY, 0x4, Address(c.entry, c.word),
                                                                         expected, c.policy == sim::ReportPolicy::kGoOn}}));
    Done();
  }
}

TEST_F(OtpTest, ALockedPagesFailedProgramShowsInTheVerify) {
  Up();
  // The page is written before the engine programs it, so on DUT 1 the engine's own program is the
  // second one, which the chip counts as an event.
  ChipOfDut(1).PokeOtp(0, 1, std::vector<uint16_t>(OtpDevice::kPageWords, 0x0F0F));
  sim::ImageWindow& w = Window(kFirstOtp, 3);
  EXPECT_EQ(Program(w).result, ALG_OK);
  EXPECT_TRUE(Reports().empty()) << "the program status is not polled";
  EXPECT_EQ(ChipOfDut(1).CountOf(sim::nand::EventCode::kOtpProgramTwice), 1u);
  EXPECT_EQ(Verify(w).result, ALG_OK);
  const std::vector<sim::FailReportRecord>& r = Host().FailReports();
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.front().op, AT::VERIFY);
  EXPECT_EQ(r.front().mask, 0x2);
  EXPECT_EQ(r.front().address, Address(1, 0));
  // The other DUTs were programmed properly, so only bit 1 may appear in any report.
  for (const sim::FailReportRecord& f : r) EXPECT_EQ(f.mask, 0x2) << f.Text();
}

TEST_F(OtpTest, BlankCheckTakesTheSelectedOrForcedEntries) {
  struct Case {
    const char* what;
    bool force;
    bool deselect;
    int result;
    bool reported;
  } cases[] = {
      {"selected, written", false, false, ALG_OK, true},
      {"deselected, not forced", false, true, ALG_OK, false},
      {"deselected, forced", true, true, ALG_OK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults();
    if (c.force) Set("Force OTP Blank Check", 1);
    Up(OtpVariant::kStandard, [&](sim::ProgrammerConfig& p) {
      if (c.deselect) p.host.selection[1][kFirstOtp + 2] = false;
    });
    std::vector<uint16_t> page(OtpDevice::kPageWords, 0xFFFF);
    // One bit cleared in word 5 is enough to make the entry not blank; DUT 3 gives mask 0x8.
    page[Dev().entries[2].column + 5] = 0x7FFF;
    ChipOfDut(3).PokeOtp(0, 2, page);
    EXPECT_EQ(BlankCheck().result, c.result);
    const std::vector<sim::FailReportRecord> expected{{AT::BLANK_CHECK, 0x8, Address(2, 5), 0xFFFF, true}};
    EXPECT_EQ(Host().FailReports(), c.reported ? expected : std::vector<sim::FailReportRecord>{});
    // The line is traced even when the written entry is skipped, so it does not tell whether
    // anything was checked.
    EXPECT_EQ(TraceLines("BlankCheck OTP pages finished").size(), 1u);
    Done();
  }
}

TEST_F(OtpTest, AFailingDieResetGivesEachOperationsCode) {
  struct Case {
    const char* what;
    bool programmed_first;
    std::function<Outcome(OtpTest&, sim::ImageWindow&)> op;
    int result;
  } cases[] = {
      {"program", false, [](OtpTest& t, sim::ImageWindow& w) { return t.Program(w); }, ALG_PROGRAM_FAIL},
      {"verify", true, [](OtpTest& t, sim::ImageWindow& w) { return t.Verify(w); }, ALG_VERIFY_FAIL},
      {"read", false, [](OtpTest& t, sim::ImageWindow& w) { return t.Read(w); }, ALG_READ_FAIL},
      {"blank check", false, [](OtpTest& t, sim::ImageWindow&) { return t.BlankCheck(); }, ALG_BLANK_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults();
    // With the stop policy a reported failure ends the operation with its own code instead of
    // going on.
    Up(OtpVariant::kStandard, [](sim::ProgrammerConfig& p) { p.host.report_policy = sim::ReportPolicy::kStop; });
    sim::ImageWindow& w = Window(kFirstOtp, 3);
    // Under the stop policy, Verify needs matching data on the chips, or the clean run below would
    // already fail.
    if (c.programmed_first) {
      ASSERT_EQ(Program(w).result, ALG_OK);
    }
    // A clean run counts the resets; the three entries' resets and the final one end it.
    const auto resets = [&] { return ChipOfDut(0).counters().Of(sim::nand::CommandKind::kReset); };
    const uint64_t before = resets();
    ASSERT_EQ(c.op(*this, w).result, ALG_OK);
    const uint64_t total = resets() - before;
    ASSERT_GE(total, 4u);
    sim::nand::Fault stuck;
    stuck.kind = sim::nand::FaultKind::kStuckBusy;
    stuck.command = sim::nand::CommandKind::kReset;
    // The last four resets are those of the three entries and the final one. With 10 in all they
    // are numbers 7 to 10, and 10 - 3 = 7 is the first entry's, so the main operation before it
    // stays undisturbed.
    stuck.from_nth = static_cast<uint32_t>(total - 3);  // the first entry's
    ChipOfDut(0).InjectFault(stuck);
    EXPECT_EQ(c.op(*this, w).result, c.result);
    // The busy reset is reported (a read's own final reset reports it again).
    ASSERT_FALSE(Host().FailReports().empty());
    // The stuck reset is reported under READ whichever operation was running; only the result code
    // differs.
    EXPECT_EQ(Host().FailReports()[0].op, AT::READ);
    EXPECT_EQ(Host().FailReports()[0].mask & 0xF, 0x1);
    Done();
  }
}

TEST_F(OtpTest, AnEntryOutsideTheWindowsMemoryIsAnAddressError) {
  Up();
  sim::WindowSpec s;
  s.first_sector = kFirstOtp;
  s.num_sectors = 3;
  s.offset = Dev().SectorByte(kFirstOtp);
  s.bytes = Dev().SectorByte(kFirstOtp + 2) - s.offset + 2;  // entry 2 has one word of its 64
  sim::ImageWindow w(Image(), s);
  const Outcome out = Op([&] { return nand_->Program(w.Info()); });
  ExpectAbort(out.abort, ERR_ADDRESS, "StdNand", "");
  // The address error must come before anything of entry 2 is written, while entry 1, wholly
  // inside the window, has already been programmed.
  for (uint32_t d = 0; d < 4; ++d) EXPECT_TRUE(Erased(d, 2)) << d;
  EXPECT_EQ(Held(0, 1), EntryWords(1));
}

}  // namespace
}  // namespace engine_test
