#include "ImageOpFixture.h"

#include <algorithm>
#include <sstream>

#include "board/AddressMap.h"
#include "bus/Bus.h"
#include "fpga/Registers.h"

namespace engine_test {

namespace {

constexpr uint32_t kX8Blocks = kBlocks;
constexpr uint32_t kX8Pages = 128;
constexpr uint32_t kX8Main = 512;
constexpr uint32_t kX8Spare = 16;

// Enough for every cycle of a few blocks' operations.
constexpr std::size_t kChipLogLimit = 1u << 20;

}  // namespace

void ImageOpTest::TearDown() {
  if (programmer_ && config_.host.report_policy != sim::ReportPolicy::kSwitchOffGoOn) {
    uint32_t hostOff = 0;
    for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
      if (config_.host.socket_state[socket - 1] != sim::kSocketOn) hostOff |= 1u << socket;
    EXPECT_EQ(SocketsOff(), hostOff) << "sockets left off (bit = socket)";
  }
  EngineTest::TearDown();
}

void ImageOpTest::UseX8Device() {
  sim::nand::ChipConfig chip = sim::nand::TestDeviceX8(kX8Main);
  chip.geometry.blocks = kX8Blocks;
  chip.dies[0].last_block = kX8Blocks - 1;
  for (auto& socket : config_.sockets)
    if (socket) socket = chip;
  config_.adapter.bus_width = 8;

  device_.parms.bus_width = 8;
  device_.parms.dev_size_words = kX8Blocks * kX8Pages * (kX8Main + kX8Spare);
  device_.params.pages_per_block = kX8Pages;
  device_.params.main_words = kX8Main;
  device_.params.spare_words = kX8Spare;
  device_.params.ale_style = chip.geometry.ale_style;
  for (TDeviceIdTable& set : device_.sets) {
    set.device_id = chip.id_bytes[1];
    set.ale_style = chip.geometry.ale_style;
    set.cmd_flags = 0;  // one-cycle READ
  }
  layout_ = Layout{kX8Pages, kX8Main, kX8Spare, 1};
}

void ImageOpTest::GangPagesFromImage(std::function<bool(uint32_t block, uint32_t page)> given) {
  UseTestScheme();
  Script().page_data = [this, given](uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo&) {
    mode = BadBlockMgr::DATA_MODE_GANG;
    const size_t at = size_t{block} * layout_.BlockBytes() + size_t{page} * layout_.PageBytes();
    uint8_t* p = given(block, page) && at + layout_.PageBytes() <= image_.size() ? image_.data() + at : nullptr;
    for (int d = 0; d < 4; ++d) data[d] = p;
  };
  // Read pages go to the Read's own window, the same pages only.
  Script().page_data_read = [given](uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) {
    data = nullptr;
    if (given(block, page)) TestScheme::Live()->BadBlockMgr::PageDataGetRead(block, page, data, info);
  };
}

void ImageOpTest::Start(bool logCommands) {
  Initialize();
  PowerUp();
  for (uint32_t dut = 0; dut < 4; ++dut) {
    sim::nand::Chip* chip = programmer_->SocketChip(sim::SocketOfDut(dut));
    if (!chip) continue;
    chip->SetLogLimit(logCommands ? kChipLogLimit : 0);
    chip->ClearLog();
  }
}

std::vector<uint8_t> ImageOpTest::MakeImage(uint32_t blocks, uint32_t seed) const {
  const Layout& l = layout_;
  std::vector<uint8_t> image(size_t{blocks} * l.BlockBytes());
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t& byte : image) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    byte = static_cast<uint8_t>(x >> 8);
  }
  for (uint32_t b = 0; b < blocks; ++b) {
    for (uint32_t p = 0; p < l.pages; ++p) {
      uint8_t* page = image.data() + size_t{b} * l.BlockBytes() + size_t{p} * l.PageBytes();
      // The chips keep their factory marks at spare word 0.
      for (uint32_t i = 0; i < l.bus_bytes; ++i) page[l.main_words * l.bus_bytes + i] = 0xFF;
      if (p == 5 || (b == 2 && p >= 60)) std::fill(page, page + l.PageBytes(), 0xFF);
    }
  }
  return image;
}

ImagePageInfo ImageOpTest::WindowOver(const std::vector<uint8_t>& image, uint32_t first, uint32_t count) {
  sim::WindowSpec def = sim::BlockWindow(first, count, layout_.BlockBytes());
  def.bytes = std::min<uint64_t>(def.bytes, image.size() - std::min<uint64_t>(def.offset, image.size()));
  windows_.push_back(std::make_unique<sim::ImageWindow>(image, def));
  return windows_.back()->Info();
}

ImageOpTest::Outcome ImageOpTest::Program(ImagePageInfo window, uint32_t op) {
  Outcome out;
  out.abort = Host().RunOperation(op, [&] { out.result = engine_->Program(window); }).abort;
  return out;
}

ImageOpTest::Outcome ImageOpTest::Verify(ImagePageInfo window, uint32_t op) {
  Outcome out;
  out.abort = Host().RunOperation(op, [&] { out.result = engine_->Verify(window); }).abort;
  return out;
}

ImageOpTest::Outcome ImageOpTest::Read(uint32_t dut, std::vector<uint8_t>& dest, uint32_t first, uint32_t count) {
  const BusAddr reg6 = sim::addr::FpgaReg(sim::fpga_reg::kSockets6);
  bus::Write16(reg6, static_cast<uint16_t>((bus::Read16(reg6) & ~0x300u) | dut << 8));
  sim::WindowSpec def = sim::BlockWindow(first, count, layout_.BlockBytes());
  def.bytes = std::min<uint64_t>(def.bytes, dest.size() - def.offset);
  def.poison = true;
  sim::ImageWindow window(dest, def);
  Outcome out;
  out.abort = Host().RunOperation(sim::kHostOpNone, [&] { out.result = engine_->Read(window.Info()); }).abort;
  std::copy(window.Bytes().begin(), window.Bytes().end(), dest.begin() + static_cast<std::ptrdiff_t>(def.offset));
  return out;
}

std::vector<uint8_t> ImageOpTest::Dump(uint32_t dut, uint32_t blocks) {
  std::ostringstream out;
  ChipOfDut(dut).SaveDump(out, blocks);
  const std::string bytes = out.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> ImageOpTest::Blocks(const std::vector<uint8_t>& image, uint32_t block, uint32_t n) const {
  const size_t start = size_t{block} * layout_.BlockBytes();
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(start),
                              image.begin() + static_cast<std::ptrdiff_t>(start + size_t{n} * layout_.BlockBytes()));
}

std::vector<uint8_t> ImageOpTest::ChipPage(uint32_t dut, uint32_t block, uint32_t page) {
  std::vector<uint8_t> out;
  for (uint16_t word : ChipOfDut(dut).PeekPage(block, page)) {
    if (layout_.bus_bytes == 2) out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word));
  }
  return out;
}

std::vector<uint8_t> ImageOpTest::ImagePage(const std::vector<uint8_t>& image, uint32_t block, uint32_t page) const {
  const size_t start = size_t{block} * layout_.BlockBytes() + size_t{page} * layout_.PageBytes();
  return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(start),
                              image.begin() + static_cast<std::ptrdiff_t>(start + layout_.PageBytes()));
}

std::vector<sim::nand::LogEntry> ImageOpTest::Commands(uint32_t dut) {
  std::vector<sim::nand::LogEntry> out;
  for (const sim::nand::LogEntry& e : ChipOfDut(dut).log())
    if (e.kind == sim::nand::CycleKind::kCommand) out.push_back(e);
  return out;
}

std::vector<uint32_t> ImageOpTest::CommandRows(uint32_t dut, uint8_t command) {
  std::vector<uint32_t> rows;
  int last = -1;
  for (const sim::nand::LogEntry& e : ChipOfDut(dut).log()) {
    if (e.kind == sim::nand::CycleKind::kCommand) last = e.value;
    if (e.kind == sim::nand::CycleKind::kAddress && e.block >= 0 && last == command)
      rows.push_back(static_cast<uint32_t>(e.block) << 12 | static_cast<uint32_t>(e.page));
  }
  return rows;
}

void ImageOpTest::ClearChipLogs() {
  for (uint32_t dut = 0; dut < 4; ++dut)
    if (sim::nand::Chip* chip = programmer_->SocketChip(sim::SocketOfDut(dut))) chip->ClearLog();
}

void ImageOpTest::Inject(uint32_t dut, const sim::nand::Fault& fault) { ChipOfDut(dut).InjectFault(fault); }

std::vector<sim::FailReportRecord> ImageOpTest::ReportsOf(AlgorithmTypes::DEV_OP_E op) const {
  std::vector<sim::FailReportRecord> out;
  for (const sim::FailReportRecord& r : programmer_->Host().FailReports())
    if (r.op == op) out.push_back(r);
  return out;
}

std::vector<uint32_t> ImageOpTest::ReportAddresses(AlgorithmTypes::DEV_OP_E op, uint8_t mask) const {
  std::vector<uint32_t> out;
  for (const sim::FailReportRecord& r : programmer_->Host().FailReports()) {
    EXPECT_EQ(r.op, op) << r.Text();
    EXPECT_EQ(r.mask, mask) << r.Text();
    out.push_back(r.address);
  }
  return out;
}

uint32_t ImageOpTest::SocketsOff() {
  uint32_t off = 0;
  for (uint32_t socket = 1; socket <= sim::kSockets; ++socket)
    if (Host().SocketState(socket) != sim::kSocketOn) off |= 1u << socket;
  return off;
}

}  // namespace engine_test
