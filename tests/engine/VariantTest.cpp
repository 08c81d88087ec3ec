// The runner's test devices on the engine, each from the records the runner builds for
// it: the cycles their chips see, which of them come with interrupts masked, and what
// the FPGA shows of a legacy adapter's pins, data-pin drive and chip enables.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceDef.h"
#include "DeviceOpsFixture.h"
#include "ErrorCodes.h"
#include "board/AddressMap.h"
#include "bus/BusDevice.h"
#include "fpga/Registers.h"

namespace engine_test {
namespace {

using sim::nand::CycleKind;
using sim::nand::LogEntry;

constexpr uint32_t kBlock = 1;  // the block the image operations work on
constexpr std::size_t kLogLimit = 1u << 20;
constexpr uint32_t kIdRounds = 256;

// A test device as the runner builds it: the chip in every socket, the option words of
// DEVPARMS and of its one identification set, and the adapter.
struct Variant {
  sim::nand::ChipConfig chip;
  uint32_t bbmark_word;
  uint32_t cmd_flags;
  uint32_t mark_place;  // the spare byte or word its marks are read from
  uint32_t adapter_no = DeviceDef::_parms.adapter_no;
};

// "test-x8-2K": a mark word without its offset bit puts an 8-bit bus's marks at byte 5.
Variant X8LargePage() { return {sim::nand::TestDeviceX8(2048), 0x0000, 0x110, 5}; }
// "test-x16-small-page"
Variant X16SmallPage() { return {sim::nand::TestDeviceX16SmallPage(), DeviceDef::_parms.bbmark_word, 0x0, 0}; }
// "test-legacy-54"
Variant Legacy54() { return {TestChip(), DeviceDef::_parms.bbmark_word, DeviceDef::_parms.cmd_flags, 0, 54}; }

std::string Hex(uint32_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s += kDigits[(v >> 4) & 0xF];
  s += kDigits[v & 0xF];
  return s;
}

// A chip's log as tokens: a command's value ("80"), "a" for an address cycle (the one
// that completes the address with its block, page and column: "a(1,0,2053)"), "in",
// "out", "st" and "id" for a run of data, status or identification cycles; "*" before a
// cycle that came with interrupts masked.
std::string Token(const LogEntry& e) {
  std::string t = e.masked ? "*" : "";
  switch (e.kind) {
    case CycleKind::kCommand: t += Hex(e.value); break;
    case CycleKind::kAddress:
      t += "a";
      if (e.block >= 0) {
        t += "(";
        t += std::to_string(e.block);
        t += ",";
        t += std::to_string(e.page);
        t += ",";
        t += std::to_string(e.column);
        t += ")";
      }
      break;
    case CycleKind::kDataIn: t += "in"; break;
    case CycleKind::kDataOut: t += "out"; break;
    case CycleKind::kStatusOut: t += "st"; break;
    case CycleKind::kIdOut: t += "id"; break;
  }
  return t;
}

std::vector<std::string> Cycles(const sim::nand::Chip& chip) {
  std::vector<std::string> out;
  for (const LogEntry& e : chip.log()) out.push_back(Token(e));
  return out;
}

// The tokens from `before` ahead of the first `anchor` to `after` past it; empty when the
// anchor is missing.
std::vector<std::string> Around(const std::vector<std::string>& cycles, const std::string& anchor, std::size_t before,
                                std::size_t after) {
  const auto at = std::find(cycles.begin(), cycles.end(), anchor);
  if (at == cycles.end() || static_cast<std::size_t>(at - cycles.begin()) < before) return {};
  const auto end = std::min(cycles.end(), at + static_cast<std::ptrdiff_t>(after) + 1);
  return std::vector<std::string>(at - static_cast<std::ptrdiff_t>(before), end);
}

// Takes the FPGA's port page over from the NAND interface and passes every access on,
// keeping the compare in force at each gang read and each value the legacy data-pin
// drive put on the bus (a gang write while pin-control bit 6 is set strobes no chip).
class PortTap final : public sim::BusDevice {
 public:
  struct Compare {
    uint16_t value, mask;
  };

  explicit PortTap(sim::SimProgrammer& programmer) : programmer_(programmer) {
    sim::UnmapDevice(&programmer_.Nand());
    sim::MapDevice(kPage, 0x100, this, true);
  }
  ~PortTap() override {
    sim::UnmapDevice(this);
    sim::MapDevice(kPage, 0x100, &programmer_.Nand(), true);
  }
  PortTap(const PortTap&) = delete;
  PortTap& operator=(const PortTap&) = delete;

  std::string Name() const override { return "port tap"; }
  bool Read(BusAddr addr, sim::Width w, uint32_t& value) override {
    sim::NandInterface& nand = programmer_.Nand();
    if (addr == sim::addr::kGangPort) reads.push_back({nand.CompareValue(), nand.CompareMask()});
    return nand.Read(addr, w, value);
  }
  bool Write(BusAddr addr, sim::Width w, uint32_t value) override {
    if (addr == sim::addr::kGangPort && (programmer_.Registers().Reg(kPinControl) & kDataDrive))
      driven.push_back(static_cast<uint16_t>(value));
    return programmer_.Nand().Write(addr, w, value);
  }

  std::vector<Compare> reads;
  std::vector<uint16_t> driven;

 private:
  static constexpr BusAddr kPage = sim::addr::kGangPort & ~BusAddr{0xFF};
  static constexpr uint32_t kPinControl = 8;
  static constexpr uint32_t kDataDrive = 0x40;
  sim::SimProgrammer& programmer_;
};

class VariantTest : public DeviceOpsTest {
 protected:
  // The chip enables of DUT 0-3 (control bits 0-3) at each change, with the DUTs the
  // ports reached then.
  struct ChipEnables {
    uint32_t high, active;
    bool operator==(const ChipEnables& o) const { return high == o.high && active == o.active; }
    friend void PrintTo(const ChipEnables& c, std::ostream* os) {
      *os << "CE high 0x" << std::hex << c.high << ", active 0x" << c.active << std::dec;
    }
  };

  void TearDown() override {
    tap_.reset();
    DeviceOpsTest::TearDown();
  }

  // Before Build: the variant's records and chips, the test scheme.
  void Use(const Variant& v) {
    mark_place_ = v.mark_place;
    UseChip(v.chip);
    const sim::nand::Geometry& g = v.chip.geometry;
    device_.parms.bbmark_word = v.bbmark_word;
    device_.parms.cmd_flags = v.cmd_flags;
    device_.parms.chip_flags = 0;
    device_.parms.adapter_no = v.adapter_no;
    device_.sets[0] = {v.chip.id_bytes[0], v.chip.id_bytes[1], g.ale_style, v.bbmark_word, v.cmd_flags, 0, 0};
    device_.ids.count = 1;
    if (v.adapter_no == 54) {
      device_.params.pin_we = PIN_LEGACY_WE;
      device_.params.pin_oe = PIN_LEGACY_OE;
      device_.params.pin_ale = PIN_LEGACY_ALE;
      device_.params.pin_cle = PIN_LEGACY_CLE;
      device_.params.pin_se = PIN_A9;
      config_.adapter.cle_pin = PIN_LEGACY_CLE;
      config_.adapter.ale_pin = PIN_LEGACY_ALE;
    }
    UseTestScheme();
  }

  // Built with the chips' logs on, the ports tapped and the chip enables watched, then
  // initialised and powered up.
  void Start() {
    Build();
    for (uint32_t d = 0; d < 4; ++d) ChipOfDut(d).SetLogLimit(kLogLimit);
    tap_.emplace(*programmer_);
    programmer_->Registers().OnWrite(sim::addr::FpgaReg(sim::fpga_reg::kControl4), [this](uint32_t before,
                                                                                           uint32_t after) {
      if ((before ^ after) & 0xF) ce_.push_back({after & 0xF, programmer_->Nand().ActiveDuts()});
    });
    Initialize();
    PowerUp();
  }

  // The image of blocks 0 .. kBlock with the variant's mark place all ones, and the
  // scheme's gang pages: page 0 of kBlock only.
  void ImageOfOnePage() {
    image_ = MakeImage(kBlock + 1, 7);
    for (uint32_t b = 0; b <= kBlock; ++b)
      for (uint32_t p = 0; p < layout_.pages; ++p) {
        const std::size_t spare = size_t{b} * layout_.BlockBytes() + size_t{p} * layout_.PageBytes() +
                                  size_t{layout_.main_words} * layout_.bus_bytes;
        for (uint32_t i = 0; i < layout_.bus_bytes; ++i) image_[spare + mark_place_ * layout_.bus_bytes + i] = 0xFF;
      }
    GangPagesFromImage([](uint32_t block, uint32_t page) { return block == kBlock && page == 0; });
  }

  std::vector<std::string> HostCalls(const std::string& name) const {
    std::vector<std::string> out;
    for (const sim::HostCall& c : programmer_->Host().Calls())
      if (name == c.name) out.push_back(c.Text());
    return out;
  }

  uint32_t mark_place_ = 0;
  std::optional<PortTap> tap_;
  std::vector<ChipEnables> ce_;
};

sim::nand::Mark SpareMark(uint32_t block, uint32_t spare_word) {
  sim::nand::Mark m = sim::nand::DefaultMark(block, 0);
  m.spare_word = spare_word;
  return m;
}

// ---- test-x8-2K: marks at byte 5 under mask 0xFF00, cmd_flags 0x110 ----

TEST_F(VariantTest, X8LargePageScanReadsByteFiveOfTheSpareUnderTheUpperByteMask) {
  Use(X8LargePage());
  SocketConfig(1).factory_marks = {SpareMark(3, 5)};
  SocketConfig(2).factory_marks = {SpareMark(4, 0)};  // not where this device marks
  Start();
  EXPECT_EQ(ReportedBackTable().at(3), 0x2);
  EXPECT_EQ(ReportedBackTable().at(4), 0x0);

  // One read per mark page (0 and 1) of every block, against all ones with the upper
  // byte, which an x8 chip does not drive, ignored.
  std::vector<uint16_t> markMasks;
  for (const PortTap::Compare& c : tap_->reads)
    if (c.value == 0xFFFF) markMasks.push_back(c.mask);
  EXPECT_EQ(markMasks, std::vector<uint16_t>(2 * kBlocks, 0xFF00));

  // The READ of block 3's second mark page: the column of spare byte 5, the address
  // masked, and 0x30 once more after the 0x00 that follows the status poll.
  EXPECT_EQ(Around(Cycles(ChipOfDut(1)), "*a(3,1,2053)", 5, 6),
            (std::vector<std::string>{"00", "*a", "*a", "*a", "*a", "*a(3,1,2053)", "30", "70", "st", "00", "30",
                                      "out"}));
}

TEST_F(VariantTest, X8LargePageMasksTheAddressCyclesAndThePageDataAndNothingElse) {
  Use(X8LargePage());
  ImageOfOnePage();
  Start();
  ClearChipLogs();
  ASSERT_EQ(Program(Window(kBlock, 1)).result, ALG_OK);
  const std::vector<std::string> program = Cycles(ChipOfDut(0));
  ClearChipLogs();
  ASSERT_EQ(Verify(Window(kBlock, 1)).result, ALG_OK);
  const std::vector<std::string> verify = Cycles(ChipOfDut(0));

  EXPECT_EQ(Around(program, "*a(1,0,0)", 7, 2),
            (std::vector<std::string>{"70", "st", "80", "*a", "*a", "*a", "*a", "*a(1,0,0)", "*in", "10"}));
  EXPECT_EQ(Around(verify, "*a(1,0,0)", 7, 6),
            (std::vector<std::string>{"70", "st", "00", "*a", "*a", "*a", "*a", "*a(1,0,0)", "30", "70", "st", "00",
                                      "30", "out"}));
  // Masked: each address cycle on its own and the 8-bit page data; never a command, a
  // status poll or a read.
  for (const std::vector<std::string>* cycles : {&program, &verify}) {
    for (const std::string& t : *cycles) {
      const bool masked = t[0] == '*';
      const std::string cycle = masked ? t.substr(1) : t;
      EXPECT_EQ(masked, cycle == "in" || cycle[0] == 'a') << t;
    }
  }
  EXPECT_EQ(ChipOfDut(0).PeekPage(kBlock, 0), [&] {
    std::vector<uint16_t> words;
    for (uint8_t byte : ImagePage(image_, kBlock, 0)) words.push_back(byte);
    return words;
  }());
}

// ---- test-x16-small-page: 256 + 8 words a page, one-cycle READ ----

TEST_F(VariantTest, X16SmallPageReadWaitsAfterItsAddress) {
  Use(X16SmallPage());
  SocketConfig(1).factory_marks = {SpareMark(3, 0)};
  ImageOfOnePage();
  Start();
  EXPECT_EQ(ReportedBackTable().at(3), 0x2);
  // The scan reads the spare area (0x50) and walks the engine's table from its start.
  const std::vector<std::string> powerUp = Cycles(ChipOfDut(1));
  EXPECT_EQ(Around(powerUp, "a(3,1,0)", 3, 4),
            (std::vector<std::string>{"50", "a", "a", "a(3,1,0)", "70", "st", "50", "out"}));

  ASSERT_EQ(Program(Window(kBlock, 1)).result, ALG_OK);
  ClearChipLogs();
  ASSERT_EQ(Verify(Window(kBlock, 1)).result, ALG_OK);
  const std::vector<std::string> verify = Cycles(ChipOfDut(0));
  // READ, address, busy until the page is loaded, READ again: no confirm cycle.
  EXPECT_EQ(Around(verify, "a(1,0,0)", 5, 4),
            (std::vector<std::string>{"70", "st", "00", "a", "a", "a(1,0,0)", "70", "st", "00", "out"}));
  for (const std::vector<std::string>* cycles : {&powerUp, &verify})
    EXPECT_EQ(std::count(cycles->begin(), cycles->end(), "30"), 0);
}

// The image's mark pages are checked where the device marks its blocks, with the
// engine's table on the small-page chip and the mark byte or word elsewhere.
TEST_F(VariantTest, TheImageMarkCheckFollowsTheVariant) {
  struct Row {
    const char* name;
    Variant (*variant)();
    uint32_t mark_place;  // spare byte or word of the image's mark
    const char* message;  // null: the page programs
  };
  const Row rows[] = {
      {"x8, byte 5", X8LargePage, 5, "Datafile has invalid bad block mark: blk=1, page=0\n"},
      {"x8, byte 0", X8LargePage, 0, nullptr},
      {"x16 small page, word 0", X16SmallPage, 0,
       "Datafile has invalid bad block mark: blk=1, page=0 BBmark != NULL i =  0\n"},
      {"x16 small page, word 1", X16SmallPage, 1, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Defaults();
    Use(row.variant());
    ImageOfOnePage();
    const std::size_t spare = size_t{kBlock} * layout_.BlockBytes() + size_t{layout_.main_words} * layout_.bus_bytes;
    image_[spare + row.mark_place * layout_.bus_bytes] = 0x00;
    Ready();
    const Outcome out = Program(Window(kBlock, 1));
    if (row.message) {
      ExpectAbort(out.abort, ERR_RUNTIME, "StdNand", row.message);
      EXPECT_TRUE(ProgrammedPages(0).empty());
    } else {
      EXPECT_FALSE(out.abort) << out.abort->Text();
      EXPECT_EQ(ProgrammedPages(0), std::vector<uint32_t>{kBlock << 12});
    }
    Finish();
  }
}

// ---- test-legacy-54: this build's chip on legacy adapter 54 ----

TEST_F(VariantTest, Legacy54PowersUpInLegacyModeWithItsPinsAndDataPinDrive) {
  Use(Legacy54());
  Start();
  EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());
  const uint32_t mode = programmer_->Registers().Reg(sim::fpga_reg::kNandMode26);
  EXPECT_EQ(mode & 0x110, 0x110u) << "legacy mode (bit 4) and the mode bit 8";
  EXPECT_EQ(programmer_->Registers().Reg(8) & 0xFF, 0x3Fu) << "pin control: bits 0-5 set, 6-7 clear";

  // CLE 164 and ALE 165 are the FPGA's own (the chips took every command and address);
  // nothing is configured at the host; SE 169 is driven low; CE never goes to the host.
  EXPECT_TRUE(HostCalls("PinConfigure").empty()) << testing::PrintToString(HostCalls("PinConfigure"));
  const std::vector<std::string> levels = HostCalls("PinLevelSet");
  EXPECT_NE(std::find(levels.begin(), levels.end(), "PinLevelSet(169, 0, 0, 0)"), levels.end())
      << testing::PrintToString(levels);
  for (const std::string& call : levels) EXPECT_NE(call.rfind("PinLevelSet(8,", 0), 0u) << call;
  for (uint32_t d = 0; d < 4; ++d)
    EXPECT_EQ(ChipOfDut(d).counters().Of(sim::nand::CommandKind::kReadId), 1 + kIdRounds + kBlocks) << "DUT " << d;

  // The identification rounds drive 0xFFFF and 0x0000 in turn, every mark read 0xFFFF.
  std::vector<uint16_t> expected;
  for (uint32_t k = 0; k < kIdRounds; ++k) expected.push_back(k % 2 == 0 ? 0xFFFF : 0x0000);
  expected.insert(expected.end(), 2 * kBlocks, 0xFFFF);
  EXPECT_EQ(tap_->driven, expected);

  // Chip enable is control bits 0-3: all high or all low while every socket is on.
  ASSERT_FALSE(ce_.empty());
  for (const ChipEnables& c : ce_) {
    EXPECT_EQ(c.active, 0xFu);
    EXPECT_TRUE(c.high == 0xF || c.high == 0x0) << c.high;
  }
}

// The legacy interface has its four bus pins fixed: any other is refused.
TEST_F(VariantTest, Legacy54RefusesAnyOtherBusPin) {
  const std::pair<const char*, PIN_NAME_E StdNandParamsPins::*> pins[] = {
      {"WE", &StdNandParamsPins::pin_we},
      {"OE", &StdNandParamsPins::pin_oe},
      {"ALE", &StdNandParamsPins::pin_ale},
      {"CLE", &StdNandParamsPins::pin_cle},
  };
  for (const auto& [name, pin] : pins) {
    SCOPED_TRACE(name);
    Defaults();
    Use(Legacy54());
    device_.params.*pin = DeviceDef::alg_params.*pin;  // this build's adapter's
    Build();
    ExpectAbort(Run([&] { Engine().Initialize(); }), ERR_ASSERT, "NANDHardwareAPI", "");
    Finish();
  }
}

TEST_F(VariantTest, Legacy54PulsesChipEnableWhenASocketGoesOff) {
  Use(Legacy54());
  image_ = MakeImage(kBlock + 1, 9);
  // Page 0 of kBlock for DUTs 0, 1 and 3 only: DUT 2 (socket 2) is switched off for it.
  Script().page_data = [this](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo&) {
    mode = BadBlockMgr::DATA_MODE_SET;
    uint8_t* p = block == kBlock && page == 0 ? image_.data() + size_t{block} * layout_.BlockBytes() : nullptr;
    for (int d = 0; d < 4; ++d) data[d] = d == 2 ? nullptr : p;
  };
  Start();
  ce_.clear();
  MarkCalls();
  ASSERT_EQ(Program(Window(kBlock, 1)).result, ALG_OK);
  EXPECT_EQ(SocketSwitches(), (std::vector<std::string>{"off 2", "on 2"}));

  // Off: high, then low for the DUTs still on (DUT 2's stays high); on again: low for all.
  const auto off = std::find_if(ce_.begin(), ce_.end(), [](const ChipEnables& c) { return c.active == 0xB; });
  ASSERT_GE(ce_.end() - off, 3) << "no chip-enable change while socket 2 was off";
  EXPECT_EQ(off[0], (ChipEnables{0xF, 0xB}));
  EXPECT_EQ(off[1], (ChipEnables{0x4, 0xB}));
  const auto on = std::find_if(off, ce_.end(), [](const ChipEnables& c) { return c.active == 0xF; });
  ASSERT_TRUE(on != ce_.end()) << "no chip-enable change after socket 2 came on";
  EXPECT_EQ(*on, (ChipEnables{0x0, 0xF}));
  EXPECT_TRUE(std::all_of(off, on, [](const ChipEnables& c) { return (c.high & 0x4) != 0; }))
      << "DUT 2's chip enable stays high while its socket is off";
  EXPECT_EQ(ProgrammedPages(0), std::vector<uint32_t>{kBlock << 12});
  EXPECT_TRUE(ProgrammedPages(2).empty());
}

}  // namespace
}  // namespace engine_test
