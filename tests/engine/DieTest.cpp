// A chip of two dies, each with its own chip enable and device id, driven through the
// engine's die table: identification asks each die for its own id, and the erase
// reaches every block of both dies with the rows the chip expects, counted over the
// chip or from each die's first block.
#include <gtest/gtest.h>

#include <set>

#include "EngineFixture.h"
#include "HBAlgorithm.h"
#include "LM_Phapi.h"
#include "StdNand.h"

namespace engine_test {
namespace {

constexpr uint32_t kDieBlocks = kBlocks / 2;
constexpr uint32_t kSecondCe = 200;
constexpr uint8_t kIds[2] = {0xB1, 0xB2};

class DieTest : public EngineTest, public testing::WithParamInterface<bool> {
 protected:
  bool DieRelative() const { return GetParam(); }

  // Every socket's chip as two dies; the die table says the same.
  void SetUp() override {
    EngineTest::SetUp();
    for (auto& socket : config_.sockets) {
      socket->rows_from_die_start = DieRelative();
      socket->dies = {sim::nand::DieConfig{sim::nand::kCePin, kIds[0], 0, kDieBlocks - 1},
                      sim::nand::DieConfig{kSecondCe, kIds[1], kDieBlocks, kBlocks - 1}};
    }
    device_.parms.maker_id = 0x2C;
    device_.parms.device_id = kIds[0];
    device_.parms.chip_flags = 0x100 | (DieRelative() ? 0x1000u : 0u);
    dies_[0] = {kIds[0], PIN_CE, 0, kDieBlocks - 1, {}};
    dies_[1] = {kIds[1], static_cast<PIN_NAME_E>(kSecondCe), kDieBlocks, kBlocks - 1, {}};
  }
  void TearDown() override {
    if (nand_) HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(nand_));
    EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
    EngineTest::TearDown();
  }

  // The programmer, the engine of the die table, Initialize and PowerUp, the chips'
  // command logs from the power-up on.
  void Start() {
    BuildProgrammer();
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_->SocketChip(socket)->SetLogLimit(100000);
    nand_ = StdNand::CreateObj(&device_.parms, &device_.pins, device_.sects, &device_.params, nullptr, dies_, 0, 0, 0, 0,
                               0, false);
    ASSERT_NE(nand_, nullptr);
    nand_->ProgApiPtrSet(&Host());
    ASSERT_FALSE(Run([&] { nand_->Initialize(); }));
    ASSERT_FALSE(Run([&] { nand_->PowerUp(); }));
  }

  // The dies that saw a command of `kind` on the chip of `socket`.
  std::set<uint32_t> DiesWith(uint32_t socket, uint16_t command) const {
    std::set<uint32_t> dies;
    for (const sim::nand::LogEntry& e : programmer_->SocketChip(socket)->log())
      if (e.kind == sim::nand::CycleKind::kCommand && e.value == command) dies.insert(e.die);
    return dies;
  }

  NandDieInfo dies_[2];
  StdNand* nand_ = nullptr;
};

TEST_P(DieTest, IdentificationAsksEachDieForItsOwnId) {
  Start();
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
    EXPECT_EQ(DiesWith(socket, 0x90), (std::set<uint32_t>{0, 1})) << "socket " << socket;
  int pass = 0;
  ASSERT_FALSE(Run([&] { pass = nand_->IDCheck(); }));
  EXPECT_EQ(pass, 1);
  EXPECT_TRUE(Reports().empty()) << testing::PrintToString(Reports());
  EXPECT_EQ(TraceLines("DieNumber").size(), 1u);
  EXPECT_EQ(TraceLines("SUBTRACT_STARTBLK").size(), DieRelative() ? 1u : 0u);
}

// Under "go on" the check goes on after each report: the reports name the socket.
TEST_P(DieTest, ASecondDieAnsweringTheFirstDiesIdIsReportedOnItsSocketOnly) {
  config_.sockets[1]->dies[1].device_id = kIds[0];  // socket 2
  Start();
  const std::size_t afterPowerUp = programmer_->Host().FailReports().size();
  EXPECT_GT(afterPowerUp, 0u) << "the power-up's identification loop";
  ASSERT_FALSE(Run([&] { nand_->IDCheck(); }));
  const std::vector<sim::FailReportRecord>& reports = programmer_->Host().FailReports();
  EXPECT_GT(reports.size(), afterPowerUp) << "IDCheck";
  for (const sim::FailReportRecord& r : reports) {
    EXPECT_EQ(r.mask, 1u << sim::DutOfSocket(2)) << r.Text();
    EXPECT_EQ(r.op, AlgorithmTypes::ID_CHECK) << r.Text();
  }
}

TEST_P(DieTest, EraseReachesEveryBlockOfBothDies) {
  Start();
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) programmer_->SocketChip(socket)->ClearLog();
  int result = -1;
  ASSERT_FALSE(Run([&] { result = nand_->Erase(); }));
  EXPECT_EQ(result, ALG_OK);
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) {
    SCOPED_TRACE(socket);
    std::set<std::pair<uint32_t, int64_t>> erased;  // (die, chip block)
    for (const sim::nand::LogEntry& e : programmer_->SocketChip(socket)->log())
      if (e.kind == sim::nand::CycleKind::kAddress && e.block >= 0) erased.insert({e.die, e.block});
    std::set<std::pair<uint32_t, int64_t>> expected;
    for (uint32_t b = 0; b < kBlocks; ++b) expected.insert({b / kDieBlocks, b});
    EXPECT_EQ(erased, expected);
    EXPECT_EQ(programmer_->SocketChip(socket)->counters().blocks_erased, kBlocks);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DieTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "FromEachDiesFirstBlock" : "OverTheChip";
                         });

}  // namespace
}  // namespace engine_test
