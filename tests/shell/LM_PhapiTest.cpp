// The hardware services: initialisation and board detection, the chip select's wait
// states, the register helpers, sockets, fail records, the log wrappers and the clock.
#include <array>
#include <string>

#include "ErrorCodes.h"
#include "RecordingHost.h"
#include "ShellFixture.h"
#include "bus/Bus.h"
#include "clock/Clock.h"

namespace {

using shell_test::ShellTest;
using AT = AlgorithmTypes;
using sim::BoardType;
namespace addr = sim::addr;

// Builds a configuration that differs from the default only in its board. The low bits can be
// varied to show that detection does not depend on them.
sim::ProgrammerConfig Board(BoardType type, uint32_t scy = 8, uint32_t br_low = 0x00000801, uint16_t immr_low = 0x30) {
  sim::ProgrammerConfig c;
  c.board.type = type;
  c.board.scy = scy;
  c.board.br_low_bits = br_low;
  c.board.immr_low = immr_low;
  return c;
}

class LM_PhapiTest : public ShellTest {};

// The last two rows fill every low bit that detection must ignore, so a comparison of the whole
// register would fail there.
TEST_F(LM_PhapiTest, DetectsTheBoardAndItsWaitStates) {
  struct Case {
    const char* what;
    sim::ProgrammerConfig config;
    uint32_t type, wait_states;
  } cases[] = {
      {"type 1, SCY 0", Board(BoardType::kType1, 0), 1, 0},
      {"type 1, SCY 8", Board(BoardType::kType1, 8), 1, 8},
      {"type 1, SCY 15", Board(BoardType::kType1, 15), 1, 15},
      {"type 2, SCY 0", Board(BoardType::kType2, 0), 2, 0},
      {"type 2, SCY 15", Board(BoardType::kType2, 15), 2, 15},
      {"type 1, every BR low bit, IMMR low half all ones", Board(BoardType::kType1, 3, 0x000FFFFF, 0xFFFF), 1, 3},
      {"type 2, every BR low bit", Board(BoardType::kType2, 5, 0x000FFFFF), 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Detection runs once per registration, so each configuration needs a module that has
    // forgotten the board before.
    ModuleTestReset();
    Registered(c.config);
    EXPECT_TRUE(LM_Phapi::m_initialized);
    EXPECT_EQ(theLM_Phapi.m_BoardType, c.type);
    EXPECT_EQ(theLM_Phapi.m_WaitStates, c.wait_states);
  }

  ModuleTestReset();
  // Built without registering, so that the registration that raises can run inside Raised.
  sim::SimProgrammer& p = Build(Board(BoardType::kUnknown));
  const std::optional<HostAbort> abort = Raised([&] { LM_Phapi::LMRegisterAPI(&p.Host()); });
  ASSERT_TRUE(abort);
  EXPECT_EQ(abort->code, ERR_BOARD_TYPE);
  EXPECT_EQ(abort->message, "unable to determine Controller Board type");
  // A failed detection leaves the module uninitialised and the board type at 0.
  EXPECT_FALSE(LM_Phapi::m_initialized);
  EXPECT_EQ(theLM_Phapi.m_BoardType, 0u);
}

TEST_F(LM_PhapiTest, InitializeAsksTheHostInOrderThenRunsTheCallbacks) {
  // The callbacks are plain function pointers and can capture nothing, so they reach the local
  // list through this static pointer. It must be set before the registration that runs them.
  static std::vector<int>* order;
  std::vector<int> ran;
  order = &ran;
  using Fn = void (*)();
  // One more than the ten that are kept. The eleventh is refused with a trace line, and its 10
  // must not appear among those that ran.
  const std::array<Fn, 11> callbacks{
      [] { order->push_back(0); }, [] { order->push_back(1); }, [] { order->push_back(2); },
      [] { order->push_back(3); }, [] { order->push_back(4); }, [] { order->push_back(5); },
      [] { order->push_back(6); }, [] { order->push_back(7); }, [] { order->push_back(8); },
      [] { order->push_back(9); }, [] { order->push_back(10); }};
  for (Fn fn : callbacks) LM_Phapi::InitCallbackSet(fn);
  EXPECT_EQ(TraceLines(), std::vector<std::string>{"LM_Phapi::InitCallbackSet: Max exceeded"});
  sim::trace::Clear();

  sim::SimProgrammer& p = Build();
  shell_test::RecordingHost host(p.Host());
  // A record left from before the registration, so that the later check for NO_OP shows that
  // initialisation clears the records.
  LM_Phapi::SocketFailStatusSet(AT::ERASE, 0xF, 9);
  LM_Phapi::LMRegisterAPI(&host);
  // The whole list is compared, so an added, dropped or moved host call in the initialisation
  // fails here.
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "FPGARegAddrGet(6)", "FPGARegAddrGet(5)", "FPGARegAddrGet(26)", "FPGARegAddrGet(12)",
                            "SingleSktBaseAddrGet", "GangSktBaseAddrGet", "CompareDataRegAddrGet",
                            "CompareMaskRegAddrGet", "FPGARegAddrGet(8)", "FPGARegAddrGet(21)",
                            "SFValueGet(Debug Messages in Eventlog)"}));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.push_back("LM_Phapi: InitializeCallBack_" + std::to_string(i));
  EXPECT_EQ(TraceLines(), expected);

  const LM_Phapi& s = theLM_Phapi;
  EXPECT_EQ(s.m_FpgaReg6, addr::FpgaReg(6));
  EXPECT_EQ(s.m_ScopeReg, addr::kScopeReg);
  // No host call supplies this address: it is the upper half of register 6's address with 0x000C
  // as the lower half.
  EXPECT_EQ(s.m_ScopeReg, (addr::FpgaReg(6) & 0xFFFF0000u) | 0x000Cu);
  EXPECT_EQ(LM_Phapi::SingleSktBaseAddrGet(), addr::kSinglePort);
  EXPECT_EQ(GangSktBaseAddrGet(), addr::kGangPort);
  EXPECT_EQ(s.m_CompareMaskReg, addr::kCompareMask);
  for (const auto& record : s.m_SocketFail) EXPECT_EQ(record.op, AT::NO_OP);

  // Registered once: a second host changes the pointer but initialises nothing again.
  host.calls.clear();
  LM_Phapi::LMRegisterAPI(&host);
  // Null is ignored and leaves the registered host in place.
  LM_Phapi::LMRegisterAPI(nullptr);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &host);
  // The recording host and the list behind the callbacks are locals that end with this body. The
  // reset keeps the module from holding a pointer to a dead host.
  ModuleTestReset();
}

TEST_F(LM_PhapiTest, DebugSettingIsTrueOnlyWhenPresentAndNonzero) {
  // The three values are missing, zero and 5. The 5 shows that anything but zero counts as on, not
  // just 1.
  for (auto [value, expected] : {std::pair<std::optional<uint32_t>, bool>{std::nullopt, false}, {0u, false}, {5u, true}}) {
    ModuleTestReset();
    sim::ProgrammerConfig c;
    if (value) c.host.values["Debug Messages in Eventlog"] = *value;
    Registered(c);
    EXPECT_EQ(theLM_Phapi.m_DebugMsgInEvtLog, expected) << (value ? std::to_string(*value) : "missing");
  }
}

// The argument -1 restores the wait states found at registration, 0 to 15 set them, and anything
// else raises. The FPGA's bank is OR3 on type 1 and OR0 on type 2.
TEST_F(LM_PhapiTest, SetFPGAAccessWSWritesTheFpgaBankScy) {
  constexpr const char* kPatch = "LM_Phapi::SetFPGAAccessWS: patching mem controller setup";
  struct Case {
    BoardType type;
    int ws;
    std::optional<uint32_t> scy;  // unset: ERR_ARG_RANGE, nothing written
  } cases[] = {
      {BoardType::kType1, -1, 6}, {BoardType::kType1, 0, 0}, {BoardType::kType1, 15, 15},
      {BoardType::kType1, 16, {}}, {BoardType::kType1, -2, {}}, {BoardType::kType2, -1, 6},
      {BoardType::kType2, 0, 0},  {BoardType::kType2, 15, 15}, {BoardType::kType2, 16, {}},
      {BoardType::kType2, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " ws " << c.ws);
    ModuleTestReset();
    sim::Board& board = Registered(Board(c.type, 6)).BoardModel();
    // Someone else's SCY in the bank, so that -1 has to restore the one found.
    const BusAddr bank = c.type == BoardType::kType1 ? addr::kOr3 : addr::kOr0;
    // Replaces the four SCY bits under the mask 0xF0 with 3, while registration had found 6. A
    // call with -1 that left the register alone would end with 3 and fail.
    bus::Write32(bank, (bus::Read32(bank) & ~0xF0u) | 0x30);
    // Taken after the 3 is planted, so that a refused argument is compared with the state right
    // before the call.
    const uint32_t or0 = board.Or0(), or3 = board.Or3();
    sim::trace::Clear();
    const std::optional<HostAbort> abort = Raised([&] { LM_Phapi::SetFPGAAccessWS(c.ws); });
    if (!c.scy) {
      ASSERT_TRUE(abort);
      EXPECT_EQ(abort->code, ERR_ARG_RANGE);
      EXPECT_FALSE(abort->has_message);
      EXPECT_EQ(board.Or0(), or0);
      EXPECT_EQ(board.Or3(), or3);
      // Refused arguments have no expected SCY, and the checks below read it.
      continue;
    }
    ASSERT_FALSE(abort);
    EXPECT_EQ(board.FpgaScy(), *c.scy);
    const bool type1 = c.type == BoardType::kType1;
    // Only type 1 patches OR3's bit 0x8000; the other bank is never touched.
    EXPECT_EQ((board.Or3() & 0x8000) != 0, !type1);
    EXPECT_EQ(TraceLines(), type1 ? std::vector<std::string>{kPatch} : std::vector<std::string>{});
    EXPECT_EQ(type1 ? board.Or0() : board.Or3(), type1 ? or0 : or3);
    // The FPGA's accesses cost the new wait states from the next access on.
    const sim::clock::Nanos t0 = sim::clock::Now();
    // A single register read serves as the probe. With SCY 15 it must take the base time plus 15
    // wait states.
    LM_Phapi::FPGAVerGet();
    EXPECT_EQ(sim::clock::Now() - t0, sim::clock::kBusAccessBase + sim::clock::kPerWaitState * *c.scy);
  }

  ModuleTestReset();
  sim::SimProgrammer& p = Build(Board(BoardType::kUnknown));
  // The raise is expected and its result dropped. It leaves the module with a host but no board
  // type.
  Raised([&] { LM_Phapi::LMRegisterAPI(&p.Host()); });
  const uint32_t or0 = p.BoardModel().Or0(), or3 = p.BoardModel().Or3();
  // Both the restoring and the explicit form must name the board as the trouble and leave both
  // banks as they were.
  for (int ws : {-1, 3}) {
    const std::optional<HostAbort> abort = Raised([&] { LM_Phapi::SetFPGAAccessWS(ws); });
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, ERR_BOARD_TYPE);
    EXPECT_EQ(abort->message, "unknown Controller Board type");
  }
  EXPECT_EQ(p.BoardModel().Or0(), or0);
  EXPECT_EQ(p.BoardModel().Or3(), or3);
}

// Each row presets registers with unrelated bits on or off and compares the whole value
// afterwards, so a lost neighbour bit shows. In single mode DUT 3 gives 0x4200: the DUT counts
// from 1, so index 2 sets bit 2 of the top nibble and is also written as the 2 in the next one.
TEST_F(LM_PhapiTest, RegisterHelpersChangeTheirBitsOnly) {
  const BusAddr r5 = addr::FpgaReg(5), r6 = addr::FpgaReg(6), r8 = addr::FpgaReg(8), r21 = addr::FpgaReg(21),
                r26 = addr::FpgaReg(26), scope = addr::kScopeReg;
  struct Bits {
    // A register listed with equal values must not change, or is there because the operation reads
    // it.
    BusAddr reg;
    uint32_t before, after;
  };
  // The address shift rows show a dependence: bit 0x0002 of register 26 follows the shift when the
  // byte swap bit 0x0800 of register 6 is on, and its opposite when it is off. The 32-bit shift of
  // 1 sets 0x0400, 0 sets 0x0002, and 2 clears both.
  struct Case {
    const char* what;
    std::function<void()> op;
    std::vector<Bits> regs;
  } cases[] = {
      {"gang mode", [] { LM_Phapi::SetGangSktMode(0xA); }, {{r5, 0x0281, 0x0081}, {r6, 0x1B00, 0xAB00}}},
      {"single mode, no DUT", [] { LM_Phapi::SetSingleSktMode(0); }, {{r5, 0x0000, 0x0200}, {r6, 0xFB00, 0x0800}}},
      {"single mode, DUT 3", [] { LM_Phapi::SetSingleSktMode(3); }, {{r5, 0x0080, 0x0280}, {r6, 0x1100, 0x4200}}},
      {"single mode, DUT 4", [] { LM_Phapi::SetSingleSktMode(4); }, {{r6, 0x0000, 0x8300}}},
      {"legacy on", [] { LM_Phapi::SetNandLegacyMode(true); }, {{r26, 0x0401, 0x0411}}},
      {"legacy off", [] { LM_Phapi::SetNandLegacyMode(false); }, {{r26, 0x0013, 0x0003}}},
      {"byte swap on", [] { LM_Phapi::EnableHWByteSwap(true); }, {{r6, 0x1000, 0x1800}}},
      {"byte swap off", [] { LM_Phapi::EnableHWByteSwap(false); }, {{r6, 0x1900, 0x1100}}},
      {"shift on, swap on", [] { LM_Phapi::EnableAddressShift(true); }, {{r6, 0x0800, 0x0800}, {r26, 0x0000, 0x0002}}},
      {"shift off, swap on", [] { LM_Phapi::EnableAddressShift(false); }, {{r6, 0x0800, 0x0800}, {r26, 0x0012, 0x0010}}},
      {"shift on, swap off", [] { LM_Phapi::EnableAddressShift(true); }, {{r6, 0x0000, 0x0000}, {r26, 0x0002, 0x0000}}},
      {"shift off, swap off", [] { LM_Phapi::EnableAddressShift(false); }, {{r6, 0x0000, 0x0000}, {r26, 0x0000, 0x0002}}},
      {"32-bit shift 1", [] { LM_Phapi::Set32BitAddressShift(1); }, {{r26, 0x0012, 0x0410}}},
      {"32-bit shift 0", [] { LM_Phapi::Set32BitAddressShift(0); }, {{r26, 0x0400, 0x0002}}},
      {"32-bit shift 2", [] { LM_Phapi::Set32BitAddressShift(2); }, {{r26, 0x0412, 0x0010}}},
      {"GNG bit on", [] { LM_Phapi::SetGNGWSBit(true); }, {{r5, 0x0200, 0x0280}}},
      {"GNG bit off", [] { LM_Phapi::SetGNGWSBit(false); }, {{r5, 0x1280, 0x1200}}},
      {"scope pin on", [] { LM_Phapi::ScopePinSet(true); }, {{scope, 0x0001, 0x0081}}},
      {"scope pin off", [] { LM_Phapi::ScopePinSet(false); }, {{scope, 0xFFFF, 0xFF7F}}},
      {"oscillator on", [] { LM_Phapi::OSC_Control_A31(true, AT::OSC_FREQ_40MHZ); },
       {{r8, 0x80000001, 0x00000001}, {r21, 0x12AB3456, 0x12033456}, {r5, 0x0080, 0x1080}}},
      {"oscillator off", [] { LM_Phapi::OSC_Control_A31(false, AT::OSC_FREQ_40MHZ); },
       {{r8, 0x00000001, 0x80000001}, {r21, 0x12AB3456, 0x12AB3456}, {r5, 0x1280, 0x0280}}},
  };
  // One registration is enough, because each case sets the registers it checks before it runs.
  Registered();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All the registers are set before the operation, since some operations read one register to
    // decide what to write to another.
    for (const Bits& b : c.regs) Regs().Set(b.reg, b.before);
    c.op();
    for (const Bits& b : c.regs) EXPECT_EQ(Regs().Get(b.reg), b.after) << std::hex << "register at 0x" << b.reg;
  }
}

TEST_F(LM_PhapiTest, SocketQueriesReadTheRegisters) {
  sim::ProgrammerConfig c;
  c.fpga.version = 0x1234;
  c.fpga.revision = 7;
  Registered(c);
  // The top nibble 5 is the mask of DUT indices 0 and 2. The next digit is the read DUT's index,
  // 2, which the query reports counted from 1.
  Regs().SetReg(6, 0x5200);  // DUTs 0 and 2, read DUT 3
  Regs().SetReg(5, 0x0200);
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0x5);
  // Sockets run against the DUTs: index 0 sits in socket 4 and index 2 in socket 2, so mask 0101
  // turns into 1010.
  EXPECT_EQ(LM_Phapi::ActiveSocketMaskGet(), 0xA);  // sockets 4 and 2
  uint16_t n = 0;
  EXPECT_TRUE(LM_Phapi::ActiveReadDUTGet(&n));
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(LM_Phapi::ActiveReadSocketGet(&n));
  EXPECT_EQ(n, 2);
  // Without bit 0x0200 in register 5, the single mode bit, there is no read DUT and the query
  // answers false.
  Regs().SetReg(5, 0);
  EXPECT_FALSE(LM_Phapi::ActiveReadDUTGet(&n));
  EXPECT_EQ(LM_Phapi::FPGAVerGet(), 0x1234);
}

// Checks both directions: sockets the host switches off vanish from the module's mask, and a mask
// the module writes shows in the host's socket states.
TEST_F(LM_PhapiTest, HostAndModuleSeeOneSocketState) {
  Registered();
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0xF);  // the job starts with every socket on
  Host().SocketStateSet(sim::kSocketOff, 1);     // socket 1 holds DUT 3
  Host().SocketStateSet(sim::kSocketOff, 4);     // socket 4 holds DUT 0
  // All four give 0xF. Taking away 0x8 for DUT 3 and 0x1 for DUT 0 leaves 0x6.
  EXPECT_EQ(LM_Phapi::ActiveDUTMaskGet(), 0x6);
  // Mask 0x1 is DUT 0 alone, which the host knows as socket 4. This switches that socket back on
  // and the other two off.
  LM_Phapi::SetGangSktMode(0x1);
  EXPECT_EQ(Host().SocketStateGet(4), sim::kSocketOn);
  for (uint16_t socket : {1, 2, 3}) EXPECT_EQ(Host().SocketStateGet(socket), sim::kSocketOff) << socket;
}

TEST_F(LM_PhapiTest, BadArgumentsRaiseAndChangeNothing) {
  Registered();
  // The preset has bits that both mode setters would change, so a write made before the argument
  // check would be seen.
  Regs().SetReg(5, 0x0280);
  Regs().SetReg(6, 0x3100);
  struct Case {
    const char* what;
    std::function<void()> op;
    uint32_t code;
    const char* message;  // null: none
  } cases[] = {
      {"gang mask 16", [] { LM_Phapi::SetGangSktMode(16); }, ERR_ARG_RANGE, nullptr},
      {"single DUT 5", [] { LM_Phapi::SetSingleSktMode(5); }, ERR_ARG_RANGE, nullptr},
      {"fail record -1", [] { AT::DEV_OP_E op; uint64_t v; LM_Phapi::SocketFailStatusGet(-1, op, v); }, ERR_ASSERT,
       "assert failed: nDUT>=0"},
      {"fail record 4", [] { AT::DEV_OP_E op; uint64_t v; LM_Phapi::SocketFailStatusGet(4, op, v); }, ERR_ASSERT,
       "assert failed: nDUT<MAX_SOCKET_NUM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<HostAbort> abort = Raised(c.op);
    ASSERT_TRUE(abort);
    EXPECT_EQ(abort->code, c.code);
    EXPECT_EQ(abort->has_message, c.message != nullptr);
    // Compared only when a message is due, because a string cannot be compared with a null
    // pointer.
    if (c.message) {
      EXPECT_EQ(abort->message, c.message);
    }
    EXPECT_EQ(Regs().Reg(5), 0x0280u);
    EXPECT_EQ(Regs().Reg(6), 0x3100u);
  }
}

// Mask bit n selects the record of DUT n, and a later failure replaces an earlier one. DUT 2 is in
// both masks and ends with VERIFY and 7, DUT 0 keeps the first record, and DUTs 1 and 3 stay
// empty. The first value needs more than 32 bits, so a narrowed field would fail.
TEST_F(LM_PhapiTest, FailRecordsSetByMaskReadAndCleared) {
  Registered();
  LM_Phapi::SocketFailStatusSet(AT::PROGRAM, 0x5, 0x123456789ABull);
  LM_Phapi::SocketFailStatusSet(AT::VERIFY, 0x4, 7);
  const std::array<std::pair<AT::DEV_OP_E, uint64_t>, 4> expected{
      {{AT::PROGRAM, 0x123456789ABull}, {AT::NO_OP, 0}, {AT::VERIFY, 7}, {AT::NO_OP, 0}}};
  for (int dut = 0; dut < 4; ++dut) {
    // Seeded with an operation and a value that no record holds, so a getter that leaves its
    // outputs alone is caught.
    AT::DEV_OP_E op = AT::ID_CHECK;
    uint64_t value = 1;
    LM_Phapi::SocketFailStatusGet(dut, op, value);
    EXPECT_EQ(op, expected[dut].first) << dut;
    EXPECT_EQ(value, expected[dut].second) << dut;
  }
  LM_Phapi::SocketFailStatusClear();
  // Clearing must reset the values as well as the operations.
  for (int dut = 0; dut < 4; ++dut) {
    AT::DEV_OP_E op = AT::ID_CHECK;
    uint64_t value = 1;
    LM_Phapi::SocketFailStatusGet(dut, op, value);
    EXPECT_EQ(op, AT::NO_OP);
    EXPECT_EQ(value, 0u);
  }
}

TEST_F(LM_PhapiTest, ClockMSCountsAcrossTheMicrosecondWrap) {
  // The counter starts at 4294965795 microseconds, which makes 4294965 whole milliseconds.
  sim::clock::SetMicrosStart(0xFFFFFFFFu - 1500);
  EXPECT_EQ(LM_Phapi::ClockMS(), 4294965u);
  sim::clock::Advance(3'000'000);  // 3 ms: the counter wraps to 1499
  EXPECT_EQ(sim::clock::MicrosCounter(), 1499u);
  // A full turn of the counter is 4294967 whole milliseconds, and the 1499 microseconds after the
  // wrap add 1. Without counting the turn the clock would fall back to 1.
  EXPECT_EQ(LM_Phapi::ClockMS(), 4294967u + 1);
  sim::clock::Advance(1'000'000);
  EXPECT_EQ(LM_Phapi::ClockMS(), 4294967u + 2);
}

}  // namespace
