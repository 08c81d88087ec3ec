// The driver's set-up: versions, derived addresses, pins, external pins, the hardware
// defaults, and the bad inputs that end in the host's abort.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorCodes.h"
#include "FpgaFixture.h"
#include "bus/Cpu.h"
#include "clock/Clock.h"

namespace fpga_test {
namespace {

using Lines = std::vector<std::string>;

sim::ProgrammerConfig Fpga(uint32_t version, uint32_t revision) {
  sim::ProgrammerConfig c;
  c.fpga.version = version;
  c.fpga.revision = revision;
  return c;
}

class DriverTest : public FpgaTest {
 protected:
  // Initialize on a fresh driver; the abort it raised, if any.
  std::optional<HostAbort> Init(bool legacy = false) {
    // Stored in api_ before Initialize runs, so that a driver whose set-up aborts is still deleted
    // by Drop.
    api_ = NANDHardwareAPI::CreateObj();
    return Raised([&] { api_->Initialize(&Host(), legacy); });
  }
};

const char* const kOld = "I expect to see a standard FPGA version 8 or higher, but this is version 0x7\n";
// One FPGA and what Initialize must leave behind. The flags and revisions are checked after an
// abort too, so a refused row also pins how far the set-up got: 0xF112 revision 1 already has the
// state machine (sm) and its zk_rev, but not zk.
struct VersionCase {
  uint32_t version, revision;
  uint32_t code;  // 0: accepted
  const char* message;
  bool sm, dut_ce, zk;
  uint32_t rev, zk_rev;
  Lines log;    // after the version line
  Lines trace;  // after the version line and the log
};

// Neighbouring rows pin the limits: version 7 is refused and 8 accepted, 0xF110 needs revision 3,
// and 0xF112 needs revision 2. The 0xF112 and 0xF117 rows expect the revision in zk_rev and leave
// rev at 0. 0xF113 is accepted without a log line of its own.
const VersionCase kVersionCases[] = {
    {0x0007, 0, ERR_RUNTIME, "wrong FPGA version", false, false, false, 0, 0, {kOld}, {}},
    {0x0008, 0, 0, "", false, false, false, 0, 0, {"Using standard FPGA (0x8)\n"}, {}},
    {0x0FFF, 9, 0, "", false, false, false, 9, 0, {"Using standard FPGA (0xFFF)\n"}, {}},
    {0xF019, 1, 0, "", false, false, false, 1, 0, {"Using Nandx16 TSOP FPGA (0xF019)\n"}, {}},
    {0xF110, 2, ERR_ASSERT, "obsolete FPGA revision 0x2", false, false, false, 2, 0,
     {"Using Nand accelerated FPGA (0xF110; revision 2)\n"}, {"obsolete FPGA revision 0x2"}},
    {0xF110, 3, 0, "", true, false, false, 3, 0, {"Using Nand accelerated FPGA (0xF110; revision 3)\n"}, {}},
    {0xF111, 5, 0, "", true, true, false, 5, 0, {"Using Nand accelerated FPGA (0xF111; revision 5)\n"}, {}},
    {0xF116, 2, 0, "", true, false, false, 2, 0, {"Using Nand accelerated FPGA (0xF116; revision 2)\n"}, {}},
    {0xF112, 1, ERR_ASSERT, "obsolete FPGA revision 0x1", true, false, false, 0, 1,
     {"Using Nand-ZK FPGA (0xF112; revision 1)\n"}, {"obsolete FPGA revision 0x1"}},
    {0xF112, 2, 0, "", true, false, true, 0, 2, {"Using Nand-ZK FPGA (0xF112; revision 2)\n"}, {}},
    {0xF117, 0, 0, "", true, false, true, 0, 0, {"Using Nand-ZK FPGA (0xF117; revision 0)\n"}, {}},
    {0xF113, 4, 0, "", false, false, false, 4, 0, {}, {}},
};

class VersionTest : public DriverTest, public testing::WithParamInterface<VersionCase> {};

// One case per test: an accelerated FPGA's self tests cost about 10 M bus accesses.
TEST_P(VersionTest, DecidesWhatTheInterfaceOffers) {
  const VersionCase& c = GetParam();
  sim::ProgrammerConfig config = Fpga(c.version, c.revision);
  config.board.or3_bit15 = false;  // no patch line from the wait states
  Build(config);
  // Cleared after Build, so that the trace compared at the end holds what Initialize wrote and
  // nothing from the programmer's own set-up.
  sim::trace::Clear();
  const std::optional<HostAbort> abort = Init();
  EXPECT_EQ(abort ? abort->code : 0u, c.code);
  if (abort) {
    EXPECT_EQ(abort->message, c.message);
  }
  EXPECT_EQ(api_->SpeedUpInstalled(), c.sm);
  EXPECT_EQ(api_->IsDUTSpecificCESupported(), c.dut_ce);
  EXPECT_EQ(api_->IsZKSupported(), c.zk);
  EXPECT_EQ(api_->m_FPGAVersion, c.version);
  EXPECT_EQ(api_->m_Revision, c.rev);
  EXPECT_EQ(api_->m_ZKRevision, c.zk_rev);

  char first[64];
  std::snprintf(first, sizeof first, "FPGA version (0x%X; revision %u)\n", c.version, c.revision);
  Lines log{first};
  log.insert(log.end(), c.log.begin(), c.log.end());
  EXPECT_EQ(Host().EventLog(), log);
  Lines trace;
  // The host's log lines end in a newline and the trace lines do not, so the last character is
  // cut. Every log string in the table must therefore end in "\n", or a real character would be
  // lost here.
  for (const std::string& line : log) trace.push_back(line.substr(0, line.size() - 1));
  trace.insert(trace.end(), c.trace.begin(), c.trace.end());
  // An accelerated FPGA that is accepted tests itself.
  if (c.sm && c.code == 0) trace.insert(trace.end(), {"FPGARegisterTest", "FPGATest_BRAM"});
  EXPECT_EQ(sim::trace::Lines(), trace);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionTest, testing::ValuesIn(kVersionCases),
                         [](const testing::TestParamInfo<VersionCase>& info) {
                           // Version and revision together make the test name, for example
                           // "vF110_r2". GoogleTest wants unique names of letters, digits and
                           // underscores, so a second row with the same pair would need something
                           // more in its name.
                           char name[32];
                           std::snprintf(name, sizeof name, "v%X_r%u", info.param.version, info.param.revision);
                           return std::string(name);
                         });

// The address members are compared with the simulator's own map, for a standard FPGA, an
// accelerated one and a ZK one. On 0xF117 both page buffers are halves of the stream buffer, so
// the second starts kStreamBufferBytes / 2 after the first. A standard FPGA has no bit-error
// records, which the driver shows as address 0.
TEST_F(DriverTest, StateMachineAddressesLandOnTheAddressMap) {
  struct Case {
    uint32_t version, revision;
    BusAddr page0, page1, records;
  } cases[] = {
      {0x0008, 0, addr::kPageBuffer0, addr::kPageBuffer1, 0},
      {0xF116, 4, addr::kPageBuffer0, addr::kPageBuffer1, addr::kBitErrorRecords},
      {0xF117, 0, addr::kStreamBuffer, addr::kStreamBuffer + addr::kStreamBufferBytes / 2, addr::kBitErrorRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    // The comma expression builds the programmer first and then yields the driver. The standard
    // FPGA runs no self test and is initialised in full; the accelerated ones stop at the memory
    // test, by which time the addresses below are already set.
    NANDHardwareAPI& api = c.version == 0x0008 ? (Build(Fpga(c.version, c.revision)), Driver())
                                               : DriverWithoutMemoryTest(Fpga(c.version, c.revision));
    EXPECT_EQ(api.m_FPGA_BRAM_p, c.page0);
    EXPECT_EQ(api.m_FPGA_BRAM3_p, c.page1);
    EXPECT_EQ(api.m_BIT_ERR_RECORD_p, c.records);
    EXPECT_EQ(api.HasBitErrRecordBuffer(), c.records != 0);
    EXPECT_EQ(api.m_SM_ADDR_BUF_p, addr::kAddressSlots);
    EXPECT_EQ(api.m_SM_CTRL_REG, addr::kStateMachineFirst);
    // kStateMachineLast is the last byte of the block, and this register takes four bytes, hence
    // the + 3.
    EXPECT_EQ(api.m_ZK_BUF2_OFFSET_REG + 3, addr::kStateMachineLast);
    EXPECT_EQ(api.m_ZK_BRAM_ADDR_REG, addr::kStateMachineExtra);
    EXPECT_EQ(api.m_MS_CTRL_REG, addr::kMassStorage0);
    EXPECT_EQ(api.m_MS_LENGTH_REG, addr::kMassStorage1);
    EXPECT_EQ(api.m_MS_LENGTH2_REG, addr::kMassStorage2);
    EXPECT_EQ(api.m_ZK_RING_p, addr::kRingWindow);
    // Every state-machine register sits in the block the map reserves for it.
    for (BusAddr r : {api.m_SM_COUNT_REG, api.m_SM_START_ADDR_REG, api.m_SM_COMP_Q_REG, api.m_SM_DATA_MASK_REG,
                      api.m_SM_PIN_FLAGS_REG, api.m_SM_STROBE_FLAGS_REG, api.m_SM_PIN_ROUTE_REG,
                      api.m_SM_BIT_ERR_REG, api.m_SM_BUSYWAIT_REG}) {
      EXPECT_GT(r, addr::kStateMachineFirst);
      EXPECT_LT(r, api.m_ZK_BUF2_OFFSET_REG);
    }
    EXPECT_EQ(api.m_SM_PIN_ROUTE_REG, addr::kPinRouting);
  }
}

// One driver object goes through several failed calls of Initialize, so a failed set-up must leave
// it fit for another attempt.
TEST_F(DriverTest, TheHostMustAnswerEveryAddress) {
  Build();
  NANDHardwareAPI* api = NANDHardwareAPI::CreateObj();
  api_ = api;
  // A null host is answered with the return value 1 and not with an abort, since there is no host
  // to raise one. That is why this call is not wrapped in Raised.
  EXPECT_EQ(api->Initialize(nullptr, false), 1);

  struct Case {
    const char* what;
    void (*edit)(sim::HostAddressTable&);
    const char* message;
  } cases[] = {
      {"gang port", [](sim::HostAddressTable& t) { t.gang_port = 0; }, "no address for the gang data port"},
      {"compare register", [](sim::HostAddressTable& t) { t.compare_data = 0; },
       "no address for the compare-value register"},
      {"pin level", [](sim::HostAddressTable& t) { t.fpga_reg[9] = 0; }, "no address for FPGA register 9"},
      {"external pins", [](sim::HostAddressTable& t) { t.fpga_reg[27] = 0; }, "no address for FPGA register 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh, complete table for each case, so that the one entry set to 0 is the one the abort
    // has to name.
    sim::HostAddressTable table = sim::ProgrammerAddressTable();
    c.edit(table);
    Host().SetAddressTable(table);
    const std::optional<HostAbort> abort = Raised([&] { api->Initialize(&Host(), false); });
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_CONFIG);
    EXPECT_EQ(abort->message, c.message);
  }
}

// ALE and CLE are address-bus pins here: pin 160 + n gives mask bit n. ALE 188 gives bit 28,
// 0x10000000; ALE 161 gives bit 1, 0x2. The legacy pins have fixed masks instead, 0x20 and 0x10.
// Which pins are accepted depends on the FPGA too: ALE 161 passes on the standard one and is
// refused with a state machine.
TEST_F(DriverTest, InitPinsRoutesWhatTheFpgaCan) {
  using P = PIN_NAME_E;
  struct Case {
    const char* what;
    uint32_t version, revision;
    bool legacy;
    P ce, we, oe, ale, cle;
    uint32_t code;  // 0: accepted
    const char* message;
    uint32_t ale_mask, cle_mask, pin_flags, strobe_kinds, routing;
    uint16_t strobe;  // register 21's upper half, from 0xFFFF
  } cases[] = {
      {"this build, standard", 0x0008, 0, false, kCe, kWe, kOe, kAle, kCle, 0, "", 0x10000000, 0x20000000,
       0x8000000, 0x2, 0x400000, 0xF800},
      {"this build, state machine", 0xF116, 5, false, kCe, kWe, kOe, kAle, kCle, 0, "", 0x10000000, 0x20000000,
       0x38000000, 0x2, 0xE400000, 0xF800},
      {"state machine, 178 and 177", 0xF116, 5, false, kCe, PIN_WE_6, PIN_OE_9, PIN_ALE_178, PIN_CLE_177, 0, "",
       0x40000, 0x20000, 0x60000, 0x3, 0, 0xFFFF},
      {"state machine, ALE 190", 0xF116, 5, false, kCe, PIN_WE_186, kOe, PIN_ALE_190, kCle, 0, "", 0x40000000,
       0x20000000, 0x6C000000, 0, 0x2C400000, 0xF900},
      {"ALE 161 with a state machine", 0xF116, 5, false, kCe, kWe, kOe, static_cast<P>(161), kCle,
       ERR_NOT_SUPPORTED, "unsupported setting for ALE pin", 0, 0, 0, 0, 0, 0},
      {"CLE 178 with a state machine", 0xF116, 5, false, kCe, kWe, kOe, kAle, PIN_ALE_178, ERR_NOT_SUPPORTED,
       "unsupported setting for CLE pin", 0, 0, 0, 0, 0, 0},
      {"WE 186, OE 5, ALE 161", 0x0008, 0, false, kCe, PIN_WE_186, PIN_OE_5, static_cast<P>(161), kCle, 0, "", 0x2,
       0x20000000, 0x4000000, 0x1, 0, 0xFD00},
      {"legacy", 0x0008, 0, true, kCe, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE, 0, "", 0x20,
       0x10, 0xF0, 0, 0, 0xFFFF},
      {"OE 6", 0x0008, 0, false, kCe, kWe, PIN_WE_6, kAle, kCle, ERR_NOT_SUPPORTED, "unsupported setting for OE pin", 0, 0, 0, 0, 0, 0},
      {"WE 5", 0x0008, 0, false, kCe, PIN_OE_5, kOe, kAle, kCle, ERR_NOT_SUPPORTED, "unsupported setting for WE pin", 0, 0, 0, 0, 0, 0},
      {"CLE off the address bus", 0x0008, 0, false, kCe, kWe, kOe, kAle, PIN_UNUSED, ERR_NOT_SUPPORTED,
       "unsupported setting for CLE pin", 0, 0, 0, 0, 0, 0},
      {"legacy with this build's CLE", 0x0008, 0, true, kCe, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, kCle,
       ERR_ASSERT, nullptr, 0, 0, 0, 0, 0, 0},
  };
  // Cases on the same FPGA share one driver.
  std::string built;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The key joins version, revision and mode, "8/0" against "8/0L", because a legacy driver
    // needs another adapter wiring as well as another Initialize. Only the last key is remembered,
    // so rows for one FPGA should stand together; a scattered row just costs another Build.
    const std::string fpga = std::to_string(c.version) + "/" + std::to_string(c.revision) + (c.legacy ? "L" : "");
    if (fpga != built) {
      sim::ProgrammerConfig config = Fpga(c.version, c.revision);
      if (c.legacy) config.adapter = {PIN_LEGACY_CLE, PIN_LEGACY_ALE, 16};
      if (config.fpga.version == 0xF116) {
        DriverWithoutMemoryTest(config);
      } else {
        Build(config);
        Driver(c.legacy);
      }
      built = fpga;
    }
    NANDHardwareAPI& api = *api_;
    // Both registers are filled again for every case, because cases share a driver and would
    // otherwise see the bits an earlier one cleared. A 16-bit read at register 21's address gives
    // its upper half on this big-endian bus, so the strobe column is what InitPins leaves of
    // 0xFFFF.
    bus::Write32(addr::FpgaReg(21), 0xFFFF00AB);
    bus::Write32(addr::FpgaReg(4), 0xFFFFFFF0);
    // Counted just before InitPins, so that the host calls made by the set-up or by earlier cases
    // stay out of the comparison below.
    const std::size_t calls = Host().Calls().size();
    const std::optional<HostAbort> abort = Raised([&] { api.InitPins(c.ce, c.we, c.oe, c.ale, c.cle); });
    EXPECT_EQ(abort ? abort->code : 0u, c.code);
    if (abort) {
      // A null message in the table means an abort raised without any text, which is not the same
      // as one with an empty text.
      EXPECT_EQ(abort->has_message, c.message != nullptr);
      EXPECT_EQ(abort->message, c.message ? c.message : "");
      continue;
    }
    EXPECT_EQ(api.m_ALEMask, c.ale_mask);
    EXPECT_EQ(api.m_CLEMask, c.cle_mask);
    EXPECT_EQ(api.m_PinFlags, c.pin_flags);
    EXPECT_EQ(api.m_StrobeKinds, c.strobe_kinds);
    EXPECT_EQ(Regs().Get(addr::kPinRouting), c.routing);
    EXPECT_EQ(bus::Read16(addr::FpgaReg(21)), c.strobe);
    // InitPins must drive ALE and CLE low and leave the other bits alone. With ALE 188 and CLE 189
    // the register goes from 0xFFFFFFF0 to 0xCFFFFFF0.
    EXPECT_EQ(bus::Read32(addr::FpgaReg(4)), 0xFFFFFFF0 & ~(c.ale_mask | c.cle_mask));

    const std::vector<std::string> all = Host().CallTexts();
    const std::vector<std::string> made(all.begin() + static_cast<long>(calls), all.end());
    // The whole call list is compared, so order counts: ALE, CLE, CE, WE, OE. ALE and CLE idle
    // low, the other three high. Pin 161 as ALE, for example, must appear as "PinConfigure(161, 1,
    // 0)". In legacy mode the host is asked for PinSetupBegin and nothing else.
    std::vector<std::string> expected{"PinSetupBegin(16)"};
    if (!c.legacy) {
      for (const auto& [pin, mode, idle] :
           {std::tuple{c.ale, 1, 0}, {c.cle, 1, 0}, {c.ce, 1, 1}, {c.we, 4, 1}, {c.oe, 4, 1}})
        expected.push_back("PinConfigure(" + std::to_string(pin) + ", " + std::to_string(mode) + ", " +
                           std::to_string(idle) + ")");
    }
    EXPECT_EQ(made, expected);
    // Both bits of 0x110 mark legacy mode, so the test is for the pair and not for either one.
    const uint16_t mode = bus::Read16(addr::FpgaReg(26));
    EXPECT_EQ((mode & 0x110) == 0x110, c.legacy) << std::hex << mode;
  }
}

TEST_F(DriverTest, LegacyPinsTakeTheFpgaIntoLegacyMode) {
  sim::ProgrammerConfig config;
  config.adapter = {PIN_LEGACY_CLE, PIN_LEGACY_ALE, 16};
  Build(config);
  NANDHardwareAPI& api = Driver(true);
  // The start values show which bits InitPins owns. In register 8 it clears bits 7 and 6, sets
  // bits 5 to 0 and keeps bit 31: 0x800000C0 becomes 0x8000003F. In register 9 it clears the two
  // lowest bits, 0xFF to 0xFC.
  bus::Write32(addr::FpgaReg(8), 0x800000C0);
  bus::Write16(addr::FpgaReg(9), 0x00FF);
  api.InitPins(kCe, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE);
  EXPECT_EQ(bus::Read32(addr::FpgaReg(8)), 0x8000003Fu);
  EXPECT_EQ(bus::Read16(addr::FpgaReg(9)), 0x00FC);
  EXPECT_EQ(bus::Read16(addr::FpgaReg(26)), 0x0110);
}

TEST_F(DriverTest, ExternalPinsOnDutSpecificChipEnables) {
  NANDHardwareAPI& api = DriverWithoutMemoryTest(Fpga(0xF110, 5));
  const BusAddr flags = addr::FpgaReg(5), out = addr::FpgaReg(27);
  // Bit 0x4000 is the enable. The other bits of 0x8024 are there to prove that ExtPinEnable
  // changes this one alone, in both directions.
  bus::Write16(flags, 0x8024);
  api.ExtPinEnable(true);
  EXPECT_EQ(bus::Read16(flags), 0xC024);
  EXPECT_EQ(bus::Read32(out), 0xFF0F00u);

  // The pin picks a position in register 27, and level 1 sets the value's bits there while level 0
  // clears them. Pins 225 to 228 start at bits 0, 4, 8 and 12, pins 4 and 8 at bit 16, pin 26 at
  // bit 20. Pin 226 with 0xF turns 0x5 into 0xF5. The value is not cut to four bits: 0xFF on pin
  // 225 at level 0 turns 0xFFF into 0xF00.
  struct Case {
    uint32_t pin, level, value, before, after;
  } cases[] = {
      {225, 1, 0x5, 0, 0x5},           {226, 1, 0xF, 0x5, 0xF5},      {227, 1, 0x3, 0, 0x300},
      {228, 0, 0xF, 0xFFFF, 0x0FFF},   {8, 1, 0x9, 0, 0x90000},       {4, 0, 0x1, 0xF0000, 0xE0000},
      {26, 1, 0xA, 0x1, 0xA00001},     {225, 0, 0xFF, 0xFFF, 0xF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pin " << c.pin << " level " << c.level);
    bus::Write32(out, c.before);
    api.ExtPinSet(static_cast<PIN_NAME_E>(c.pin), static_cast<PIN_LEVEL_E>(c.level), static_cast<uint8_t>(c.value));
    EXPECT_EQ(bus::Read32(out), c.after);
  }

  for (const auto& [pin, level] : {std::pair{9u, 1u}, {224u, 0u}, {225u, 2u}}) {
    // Structured bindings cannot be captured by reference in C++17, so pin and level are copied
    // into the lambda by name.
    const std::optional<HostAbort> abort = Raised([&, pin = pin, level = level] {
      api.ExtPinSet(static_cast<PIN_NAME_E>(pin), static_cast<PIN_LEVEL_E>(level), 1);
    });
    ASSERT_TRUE(abort) << pin;
    EXPECT_EQ(abort->code, ERR_ARG_RANGE);
  }
  api.ExtPinEnable(false);
  EXPECT_EQ(bus::Read16(flags), 0x8024);

  // Revision 4 has no DUT-specific chip enables.
  for (const auto& [version, revision] : {std::pair{0xF110u, 4u}, {0x0008u, 9u}}) {
    NANDHardwareAPI& old =
        version == 0x0008 ? (Build(Fpga(version, revision)), Driver()) : DriverWithoutMemoryTest(Fpga(version, revision));
    for (const std::function<void()>& call : std::vector<std::function<void()>>{
             [&] { old.ExtPinEnable(true); }, [&] { old.ExtPinSet(static_cast<PIN_NAME_E>(225), PIN_HIGH, 1); }}) {
      const std::optional<HostAbort> abort = Raised(call);
      ASSERT_TRUE(abort);
      EXPECT_EQ(abort->code, ERR_ASSERT);
      EXPECT_EQ(abort->message, "assert failed: IsDUTSpecificCESupported()==true");
    }
    // The refusal comes before any write, so the output register still has its start value.
    EXPECT_EQ(bus::Read32(out), 0u);
  }
}

TEST_F(DriverTest, DeleteObjRestoresTheHardwareDefaults) {
  sim::ProgrammerConfig config;
  config.adapter = {PIN_LEGACY_CLE, PIN_LEGACY_ALE, 16};
  Build(config);
  // Taken before the driver exists, so an equal count after DeleteObj means its element went back
  // to the object buffer.
  const uint32_t before = LM_Phapi::AlignedBufElements();
  NANDHardwareAPI& api = Driver(true);
  api.InitPins(kCe, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE);
  // A value other than the default 8, since otherwise the restored wait states could not be told
  // from untouched ones.
  LM_Phapi::SetFPGAAccessWS(3);
  ASSERT_EQ(sim::clock::FpgaWaitStates(), 3u);
  ASSERT_EQ(bus::Read16(addr::FpgaReg(26)) & 0x110, 0x110);
  api.DeleteObj();
  // DeleteObj has ended the object's life; a pointer left in api_ would make Drop delete it a
  // second time.
  api_ = nullptr;
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), before);
  EXPECT_EQ(bus::Read16(addr::FpgaReg(26)) & 0x110, 0);
  EXPECT_EQ(sim::clock::FpgaWaitStates(), 8u);
  EXPECT_EQ(Host().CallTexts().back(), "AccessTimingSet(0)");

  // On a board the services cannot place the restore raises; the destructor keeps it.
  sim::ProgrammerConfig unknown;
  unknown.board.type = sim::BoardType::kUnknown;
  Drop();
  ShellTest::Build(unknown);
  // Registered by hand under Raised, because an abort is possible on a board of unknown type. Its
  // outcome is not checked; the one from Initialize below is.
  Raised([&] { LM_Phapi::LMRegisterAPI(&Host()); });
  NANDHardwareAPI* lost = NANDHardwareAPI::CreateObj();
  const std::optional<HostAbort> init = Raised([&] { lost->Initialize(&Host(), false); });
  ASSERT_TRUE(init);
  EXPECT_EQ(init->code, ERR_BOARD_TYPE);
  sim::trace::Clear();
  // The destructor runs the restore, and an exception leaving a destructor would end the process.
  // It has to catch the abort and write it to the trace instead. This driver was never put into
  // api_, so it is deleted here.
  EXPECT_NO_THROW(lost->DeleteObj());
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
  EXPECT_EQ(sim::trace::Lines(),
            Lines{"~NANDHardwareAPI: hardware defaults not restored (error 37: unable to determine Controller Board type)"});
}

TEST_F(DriverTest, LegacyChipEnableLevels) {
  sim::ProgrammerConfig config;
  config.adapter = {PIN_LEGACY_CLE, PIN_LEGACY_ALE, 16};
  Build(config);
  NANDHardwareAPI& api = Driver(true);
  api.InitPins(kCe, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE);
  const BusAddr control = addr::FpgaReg(4);
  // Bits 3 to 0 are the chip enables of DUTs 3 to 0, and 0x80 is a foreign bit that must survive.
  // High sets all four, 0x8F. Low clears those of the active DUTs only: DUT 2 is off and keeps bit
  // 2, which gives 0x84.
  bus::Write32(control, 0x80);
  Host().SocketStateSet(sim::kSocketOff, 2);  // DUT 2
  api.PinSet(kCe, PIN_HIGH);
  EXPECT_EQ(bus::Read32(control), 0x8Fu);
  api.PinSet(kCe, PIN_LOW);
  EXPECT_EQ(bus::Read32(control), 0x84u);
  const std::optional<HostAbort> abort = Raised([&] { api.PinSet(kCe, static_cast<PIN_LEVEL_E>(2)); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_RUNTIME);
  EXPECT_FALSE(abort->has_message);
  EXPECT_EQ(bus::Read32(control), 0x84u);

  // Other pins, and CE off legacy mode, are the host's.
  const std::size_t calls = Host().Calls().size();
  api.PinSet(PIN_WP, PIN_LOW);
  // The count taken before the call is the index of the first call made after it.
  EXPECT_EQ(Host().CallTexts().at(calls), "PinLevelSet(12, 0, 0, 0)");
  Build();
  NANDHardwareAPI& plain = Driver();
  plain.PinSet(kCe, PIN_LOW);
  EXPECT_EQ(Host().CallTexts().back(), "PinLevelSet(8, 0, 0, 0)");
  // Off legacy mode the chip enable goes through the host, so the driver leaves the control
  // register at 0.
  EXPECT_EQ(bus::Read32(control), 0u);
}

}  // namespace
}  // namespace fpga_test
