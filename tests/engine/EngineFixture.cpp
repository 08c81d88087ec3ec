/*
 * Brings the engine up on a simulated programmer and takes it down again. Defaults gives fresh
 * settings and device records, which a test may change until Build turns them into a programmer
 * and an engine joined by the host pointer. Run wraps a call as one host operation and hands back
 * its abort. Finish destroys the engine first, checks host memory and chip events while the
 * programmer still exists, and only then drops it.
 */
#include "EngineFixture.h"

#include <cstring>

#include "DeviceDef.h"
#include "LM_Phapi.h"
#include "ModuleReset.h"
#include "ose/TraceSink.h"

namespace engine_test {

void Device::Reset() {
  parms = DeviceDef::_parms;
  // Cleared so that IDs read after PowerUp come from the set selection, not from the copied
  // record.
  parms.maker_id = 0;
  parms.device_id = 0;
  parms.num_sectors = kBlocks;
  pins = DeviceDef::_pins;
  sects[0] = DeviceDef::_sects[0];
  sects[1] = DeviceDef::_sects[1];
  params = DeviceDef::alg_params;
  params.dev_blocks = kBlocks;
  params.img_blocks = kBlocks;
  params.max_bad_blocks = 4;
  sets[0] = DeviceDef::tMTI_IdTable;
  sets[1] = DeviceDef::tSAM_IdTable;
  sets[2] = DeviceDef::tYARV_IdTable;
  // Three sets count; the last two slots only hold the dummy. The pointers lead into this object's
  // own sets, so a copied Device would still point at its source.
  ids = {3, {&sets[0], &sets[1], &sets[2], &DeviceDef::tDUMMY_IdTable, &DeviceDef::tDUMMY_IdTable}};
}

sim::nand::ChipConfig TestChip(uint8_t maker) {
  sim::nand::ChipConfig c = sim::nand::Preset(maker);
  c.geometry.blocks = kBlocks;
  c.dies[0].last_block = kBlocks - 1;
  return c;
}

sim::nand::Mark MarkAt(uint32_t block, uint32_t page, uint16_t value) {
  sim::nand::Mark m;
  m.block = block;
  m.page = page;
  m.spare_word = 0;
  m.value = value;
  return m;
}

void EngineTest::SetUp() { Defaults(); }

void EngineTest::TearDown() { Finish(); }

void EngineTest::Defaults() {
  ModuleTestReset();
  ResetTestScheme();
  sim::trace::Clear();
  config_ = sim::ProgrammerConfig{};
  for (auto& socket : config_.sockets) socket = TestChip();
  // Must follow the new config_, which would otherwise wipe the setting.
  Set("Bad block handling type", 1);
  device_.Reset();
}

void EngineTest::Finish() {
  // Both guards let Finish run twice: a table test calls it per row and TearDown calls it again,
  // when engine_ and programmer_ are already null.
  if (engine_) Destroy();
  if (programmer_) {
    EXPECT_TRUE(Host().Memory().Live().empty()) << Host().Memory().Live().size() << " host blocks not given back";
    // Sockets are numbered from 1, and empty ones have no chip to check.
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket) {
      const sim::nand::Chip* chip = programmer_->SocketChip(socket);
      if (!chip) continue;
      for (const sim::nand::Event& e : chip->events())
        EXPECT_FALSE(sim::nand::IsViolation(e.code)) << "socket " << socket << ": " << e.text;
    }
  }
  ModuleTestReset();
  programmer_.reset();
}

void EngineTest::UseTestScheme() {
  device_.params.bbtype_param_name = kTestSchemeSetting;
  Set(kTestSchemeSetting, kTestSchemeId);
}

void EngineTest::Build() {
  BuildProgrammer();
  CreateEngine();
}

void EngineTest::BuildProgrammer() { programmer_ = std::make_unique<sim::SimProgrammer>(config_); }

void EngineTest::CreateEngine() {
  // The engine gets addresses, so device_ must outlive it, and a test can still change the records
  // after Build.
  engine_ = StdNand_AutoID::CreateObj(&device_.parms, &device_.pins, device_.sects, &device_.params, &device_.ids,
                                      false);
  ASSERT_NE(engine_, nullptr);
  engine_->ProgApiPtrSet(&Host());
}

std::optional<sim::AbortRecord> EngineTest::Run(const std::function<void()>& fn) {
  return Host().RunOperation(sim::kHostOpNone, fn).abort;
}

void EngineTest::Initialize() {
  const std::optional<sim::AbortRecord> abort = Run([&] { engine_->Initialize(); });
  ASSERT_FALSE(abort) << abort->Text();
}

void EngineTest::PowerUp() {
  const std::optional<sim::AbortRecord> abort = Run([&] { engine_->PowerUp(); });
  ASSERT_FALSE(abort) << abort->Text();
}

void EngineTest::Destroy() {
  HBAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(engine_));
  engine_ = nullptr;
  EXPECT_EQ(LM_Phapi::AlignedBufElements(), 0u);
}

void EngineTest::ExpectAbort(const std::optional<sim::AbortRecord>& abort, uint32_t code, const std::string& file,
                             const std::string& message) {
  // Has to be fatal, since the lines below dereference the optional.
  ASSERT_TRUE(abort) << "no abort";
  EXPECT_EQ(abort->code, code) << abort->Text();
  EXPECT_EQ(abort->file, file) << abort->Text();
  EXPECT_EQ(abort->message, message) << abort->Text();
}

std::vector<std::string> EngineTest::Reports() const {
  std::vector<std::string> out;
  for (const sim::FailReportRecord& r : programmer_->Host().FailReports()) out.push_back(r.Text());
  return out;
}

std::vector<std::string> EngineTest::LogLines(const std::string& part) const {
  std::vector<std::string> out;
  for (const std::string& line : programmer_->Host().EventLog())
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

std::vector<std::string> EngineTest::TraceLines(const std::string& part) {
  std::vector<std::string> out;
  for (const std::string& line : sim::trace::Lines())
    if (line.find(part) != std::string::npos) out.push_back(line);
  return out;
}

}  // namespace engine_test
