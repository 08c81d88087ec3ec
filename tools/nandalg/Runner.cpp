/*
 * Runs one job on a simulated programmer and gathers what happened into a RunResult. JobRun::Run
 * goes through Setup, LoadModule, RunOperations and Finish in that order, as each needs what the
 * one before made: the programmer, the module link, the rows. Operations go through Timed, which
 * runs them inside link_->Run and fills in their row; Program, Verify and Read hand it ImageWalk,
 * which moves the image window by window. failed_ and result_.user_stop decide whether later
 * operations are skipped, and the exit status is picked last from all that was gathered.
 */
#include "Runner.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>

#include "AlgImagePaging.h"
#include "AlgoCreate.h"
#include "Devices.h"
#include "FlashAlg.h"
#include "HBAlgorithm.h"
#include "ImagePageInfo.h"
#include "Image.h"
#include "OutputFolder.h"
#include "LM_Phapi.h"
#include "Progress.h"
#include "board/AddressMap.h"
#include "bus/Bus.h"
#include "bus/Cpu.h"
#include "contract/Contract.h"
#include "fpga/PageStateMachine.h"
#include "fpga/Registers.h"
#include "ose/Kernel.h"
#include "ose/TraceSink.h"
#include "sim/SimProgrammer.h"

namespace runner {
namespace {

namespace nand = sim::nand;

// Set only while RunOperations is in its loop. It is atomic because the Ctrl-C handler reads it
// through RequestStopFromSignal.
std::atomic<sim::SimHost*> g_running_host{nullptr};

constexpr uint16_t kSingleSocketMode = 0x0200;  // register 5 bit 9
constexpr uint16_t kReadDutBits = 0x0300;       // register 6 bits 8-9
constexpr uint16_t kActiveDutBits = 0xF000;     // register 6 bits 12-15

// Starts from the device's own chip description and lays the socket's values over it. Write
// protection is appended as one more fault, so the faults the job lists stay in force, and timings
// are replaced only when the job gives them.
nand::ChipConfig ChipOf(const Job& job, const SocketJob& s, uint32_t socket) {
  nand::ChipConfig c = FindDevice(job.device)->chip;
  c.name = "socket " + std::to_string(socket);
  c.id_bytes = {s.maker, s.device_id};
  c.id_bytes.insert(c.id_bytes.end(), s.extra_ids.begin(), s.extra_ids.end());
  c.factory_marks = s.marks;
  c.faults = s.faults;
  if (s.write_protect) {
    nand::Fault wp;
    wp.kind = nand::FaultKind::kWriteProtect;
    c.faults.push_back(wp);
  }
  if (s.timings) c.timings = *s.timings;
  return c;
}

// The code of the first operation of that kind, which a stop aimed at it counts in.
uint32_t CodeOf(const Job& job, OpKind kind) {
  for (const Operation& op : job.operations)
    if (op.kind == kind) return op.code;
  // The job has no operation of that kind.
  return 0;
}

// Translates the job into the simulator's configuration. Optional fields are copied only when the
// job sets them, so otherwise the configuration's own defaults stand. job.device must name a
// device FindDevice knows, because the result is dereferenced at once.
sim::ProgrammerConfig ConfigOf(const Job& job, std::vector<uint8_t> image) {
  sim::ProgrammerConfig config;
  sim::HostConfig& h = config.host;
  const Device& device = *FindDevice(job.device);
  h.values = job.values;
  h.strings = job.strings;
  h.image = std::move(image);
  h.image_words_high_byte_first = job.byte_order_high_first;
  h.job_type = job.job_type;
  h.sector_count = {device.geometry.blocks, device.geometry.blocks};
  for (std::size_t kind = 0; kind < 2; ++kind)
    if (job.selection[kind]) h.selection[kind] = *job.selection[kind];
  if (job.work_space) h.work_space_bytes = *job.work_space;
  if (job.memory_bytes) h.memory_bytes = *job.memory_bytes;
  if (job.valid_pins) h.valid_pins = *job.valid_pins;
  if (job.info_13) h.info_13 = *job.info_13;
  for (uint32_t s = 0; s < 4; ++s) h.socket_state[s] = job.in_use[s] ? sim::kSocketOn : sim::kSocketOff;
  h.report_policy = job.policy;
  h.report_stop_socket = job.policy_socket;
  if (job.stop) {
    sim::SysEvtStop stop;
    stop.from_call = job.stop->from_call;
    // A stop aimed at an operation is counted within that operation's code; without one the scope
    // keeps its default.
    if (job.stop->op) {
      stop.scope = sim::CountScope::kOperation;
      h.sys_evt_stop_op_code = CodeOf(job, *job.stop->op);
    }
    h.sys_evt_stop = stop;
  }
  h.mem_fail_call = job.mem_fail_call;
  h.mem_fail_above_bytes = job.mem_fail_above;
  h.image_short = job.image_short;
  config.stream_host = job.stream_host;
  config.mass_storage.faults = job.stream_faults;

  config.adapter = device.adapter;
  config.board.type = static_cast<sim::BoardType>(job.board);
  if (job.wait_states) config.board.scy = *job.wait_states;
  config.fpga.version = job.fpga_version;
  config.fpga.revision = job.fpga_revision;
  // Sockets are numbered 1 to 4 while the arrays run from 0 to 3. A socket without a chip leaves
  // its entry unset.
  for (uint32_t s = 1; s <= 4; ++s) {
    const SocketJob& sj = job.sockets[s - 1];
    if (sj.chip != ChipKind::kNone) config.sockets[s - 1] = ChipOf(job, sj, s);
  }
  return config;
}

// Joins runs of neighbouring numbers: 0, 1, 2, 5, 7, 8 becomes "0-2, 5, 7-8". The input has to be
// ascending for runs to be found.
std::string Blocks(const std::vector<uint32_t>& blocks) {
  std::string text;
  for (std::size_t i = 0; i < blocks.size();) {
    std::size_t j = i;
    while (j + 1 < blocks.size() && blocks[j + 1] == blocks[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(blocks[i]);
    if (j > i) text += "-" + std::to_string(blocks[j]);
    i = j + 1;
  }
  return text;
}

// Carries one job from set-up to result. It keeps references to the job and the options, so both
// must outlive it, and Run moves the result out, so an object serves for a single run.
class JobRun {
 public:
  JobRun(const Job& job, const RunOptions& options) : job_(job), options_(options) {}

  RunResult Run();

 private:
  void Setup();
  void LoadModule();
  void RunOperations();
  void RunOne(const Operation& op, bool skip);
  // One row: the operation inside the host's bracket, its result, time and reports.
  void Timed(const Operation& op, std::string label, const std::function<int()>& fn);
  // The image blocks the windows walk, the last padded with 0xFF.
  uint32_t ImageBlocks() const;
  // Program and Verify get the image's bytes in each window, Read an erased window that
  // then goes to `read_out`: one window in memory at a time.
  int ImageWalk(OpKind kind, std::ofstream* read_out = nullptr);
  void Finish();

  OpRow& BeginRow(const Operation& op, std::string label);
  void EndRow(OpRow& row, sim::clock::Nanos start);
  // Asks the host each time, so switch-offs made while the job runs are seen.
  bool SocketOff(uint32_t socket) { return prog_->Host().SocketState(socket) != sim::kSocketOn; }

  const Job& job_;
  const RunOptions& options_;
  RunResult result_;
  const Device* device_ = nullptr;
  std::unique_ptr<sim::SimProgrammer> prog_;
  std::optional<DeviceFactory> factory_;
  sim::ModuleLink* link_ = nullptr;
  bool failed_ = false;       // an operation failed, stopped or aborted
  // True only while Program runs, so that sectors asked about in other operations do not enter
  // program_asked_.
  bool in_program_ = false;
  std::set<uint32_t> program_asked_;
  bool program_ran_ = false;
  // Sockets the job itself switched off: each is switched once, and Finish does not blame the
  // engine for them.
  std::array<bool, 4> host_switched_off_{};
};

// The image is loaded first because the programmer's configuration takes it over, and dumps come
// after the programmer because they are loaded into its chips. Failures the job can cause are
// rethrown as SetupError with the place or the reason in front. Without an image the vector stays
// empty, and the image walks then have no blocks to visit.
void JobRun::Setup() {
  device_ = FindDevice(job_.device);
  // The host's copy is the only one: the runner's windows are cut from it.
  std::vector<uint8_t> image;
  if (job_.image) {
    try {
      image = LoadImage(*job_.image, device_->geometry);
    } catch (const std::runtime_error& e) {
      throw SetupError(e.what());
    }
    // A pattern image has no file of its own, so its bytes are saved with the run. This has to
    // happen before the vector is moved into the configuration below.
    if (job_.image->pattern && options_.outputs)
      options_.outputs->WriteWith("image.bin", [&](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
      });
  }
  try {
    prog_ = std::make_unique<sim::SimProgrammer>(ConfigOf(job_, std::move(image)));
  } catch (const std::invalid_argument& e) {
    throw SetupError(std::string("the programmer refuses the job: ") + e.what());
  }
  for (uint32_t s = 1; s <= 4; ++s) {
    const SocketJob& sj = job_.sockets[s - 1];
    result_.has_chip[s - 1] = sj.chip != ChipKind::kNone;
    if (sj.chip != ChipKind::kDump) continue;
    std::ifstream in(sj.dump, std::ios::binary);
    if (!in) throw SetupError(sj.dump_origin.where + ": dump " + sj.dump.string() + " cannot be read");
    try {
      // Relies on ConfigOf having given this socket a chip, which it does for any kind but kNone.
      prog_->SocketChip(s)->LoadDump(in);
    } catch (const std::invalid_argument& e) {
      throw SetupError(sj.dump_origin.where + ": dump " + sj.dump.string() + ": " + e.what());
    }
  }
  sim::SimHost& host = prog_->Host();
  // The callback captures this object; the host that holds it belongs to prog_, a member here.
  host.OnSectorAsk([this](uint32_t kind, uint32_t sector) {
    if (in_program_ && kind == 1) program_asked_.insert(sector);
    if (options_.progress) options_.progress->Block(sector);
  });
  host.OnSysEvtChk([this] {
    if (options_.progress) options_.progress->Tick();
  });
}

// The factory has to be in place before the module is loaded. A failed load ends in SetupError,
// with the module's own LmAlgInit trace lines added to the reason.
void JobRun::LoadModule() {
  if (options_.null_factory)
    AlgoFactorySet(nullptr);
  else
    factory_.emplace(*device_);
  // Emptied first, so that the lines quoted after a failed load come from this load.
  sim::trace::Clear();
  // The host's abort list keeps growing, so its length before the load marks where the new entries
  // begin. With 2 before and 3 after, only the entry at index 2 is copied.
  const std::size_t aborts_before = prog_->Host().Aborts().size();
  link_ = &prog_->LoadModule();
  const std::vector<sim::AbortRecord>& aborts = prog_->Host().Aborts();
  result_.thread_aborts.insert(result_.thread_aborts.end(), aborts.begin() + static_cast<std::ptrdiff_t>(aborts_before),
                               aborts.end());
  if (!link_->Loaded()) {
    std::string why = "the module did not load: " + link_->Error();
    for (const std::string& line : sim::trace::Lines())
      if (line.rfind("LmAlgInit", 0) == 0) why += "\n  module trace: " + line;
    throw SetupError(why);
  }
}

// The reference points into result_.rows and is good only until the next row is added, so a row
// must be finished before another begins.
OpRow& JobRun::BeginRow(const Operation& op, std::string label) {
  OpRow row;
  row.op = op;
  row.label = std::move(label);
  // Together with the count taken in EndRow this marks the row's reports: 3 before the operation
  // and 5 after it give the range 3 to 5, which is entries 3 and 4.
  row.reports_begin = prog_->Host().FailReports().size();
  result_.rows.push_back(row);
  return result_.rows.back();
}

void JobRun::EndRow(OpRow& row, sim::clock::Nanos start) {
  row.elapsed = sim::clock::Now() - start;
  row.reports_end = prog_->Host().FailReports().size();
  for (uint32_t s = 1; s <= 4; ++s) row.off_after[s - 1] = SocketOff(s);
}

// Rounds up to whole blocks: 300000 bytes in blocks of 131072 make 3. An empty image makes 0.
uint32_t JobRun::ImageBlocks() const {
  const uint64_t block_bytes = BlockBytes(device_->geometry);
  return static_cast<uint32_t>((prog_->Host().Config().image.size() + block_bytes - 1) / block_bytes);
}

// Cuts the image into windows of job_.window blocks and hands them on in ascending order: 10
// blocks with a window of 4 go as 4, 4 and 2. The first result other than ALG_OK ends the walk and
// is returned; with no blocks the answer is ALG_OK.
int JobRun::ImageWalk(OpKind kind, std::ofstream* read_out) {
  const uint32_t block_bytes = BlockBytes(device_->geometry);
  const uint32_t blocks = ImageBlocks();
  const std::vector<uint8_t>& image = prog_->Host().Config().image;
  AlgImagePaging* paging = link_->ImagePaging();
  std::vector<uint8_t> window;
  for (uint32_t first = 0; first < blocks; first += job_.window) {
    const uint32_t n = std::min(job_.window, blocks - first);
    const uint64_t offset = uint64_t{first} * block_bytes;
    // The 0xFF fill pads the end of the last block for Program and Verify, and is the erased
    // content that Read starts from.
    window.assign(std::size_t{n} * block_bytes, 0xFF);
    if (kind != OpKind::kRead && offset < image.size())
      std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset),
                  std::min<uint64_t>(window.size(), image.size() - offset), window.begin());
    ImagePageInfo info{};
    info.beg_data_p = window.data();
    // The end pointer is inclusive: it points at the last byte of the window, not past it.
    info.end_data_p = info.beg_data_p + window.size() - 1;
    // The byte offset can exceed 32 bits and is split in two. Block 40000 of 131072 bytes starts
    // at 5242880000, which gives a high part of 1 and a low part of 947912704.
    info.data_offset = static_cast<uint32_t>(offset);
    info.data_offset_hi = static_cast<uint32_t>(offset >> 32);
    info.first_sector = first;
    info.num_sectors = n;
    info.host_b0 = 0;
    info.host_b1 = 1;
    info.host_w0 = 1;
    info.host_w1 = 1;
    info.host_b2 = 0;
    // A stream window says where in the stream its bytes stand; Read's windows are
    // destinations and stay in memory.
    const bool stream = job_.image_source == ImageSource::kStream && kind != OpKind::kRead;
    info.source_kind = stream ? kStreamSource : kMemorySource;
    info.stream_pos = stream ? offset : kStreamPosFromOffset;
    if (options_.progress) options_.progress->Window(first, blocks);
    int r = 0;
    switch (kind) {
      case OpKind::kProgram: r = paging->Program(info); break;
      case OpKind::kVerify: r = paging->Verify(info); break;
      default: r = paging->Read(info); break;
    }
    // If the second window of 4 fails in a walk over 10 blocks, the buffer grows to the 6 blocks
    // left, and with the 4 already written the file is complete. Growing may move the buffer, so
    // the pointers in info must not be used after this.
    if (read_out) {
      // A Read that ends early still leaves a file of every window, the rest erased.
      if (r != ALG_OK) window.resize(std::size_t{blocks - first} * block_bytes, 0xFF);
      read_out->write(reinterpret_cast<const char*>(window.data()), static_cast<std::streamsize>(window.size()));
    }
    if (r != ALG_OK) return r;
  }
  return ALG_OK;
}

// One socket on the one-socket port, as the hardware services' single-socket mode sets
// it, for the life of the object; the registers (and so the socket states) come back.
class SingleSocketMode {
 public:
  explicit SingleSocketMode(uint32_t socket)
      : mode_(::bus::Read16(sim::addr::FpgaReg(sim::fpga_reg::kMode5))),
        sockets_(::bus::Read16(sim::addr::FpgaReg(sim::fpga_reg::kSockets6))) {
    // Clears the read and active DUT fields and sets them for this DUT alone, leaving the other
    // bits. Socket 1 is DUT 3, so 0xF000 becomes 0x8300. Both registers were read in the
    // initialisers, before either is written.
    const uint32_t dut = sim::DutOfSocket(socket);
    ::bus::Write16(sim::addr::FpgaReg(sim::fpga_reg::kMode5), static_cast<uint16_t>(mode_ | kSingleSocketMode));
    ::bus::Write16(sim::addr::FpgaReg(sim::fpga_reg::kSockets6),
                   static_cast<uint16_t>((sockets_ & ~(kReadDutBits | kActiveDutBits)) | (dut << 8) | (1u << (12 + dut))));
  }
  // Puts the registers back in the reverse order of the constructor's writes, also when the scope
  // is left by an exception.
  ~SingleSocketMode() {
    ::bus::Write16(sim::addr::FpgaReg(sim::fpga_reg::kSockets6), sockets_);
    ::bus::Write16(sim::addr::FpgaReg(sim::fpga_reg::kMode5), mode_);
  }
  SingleSocketMode(const SingleSocketMode&) = delete;
  SingleSocketMode& operator=(const SingleSocketMode&) = delete;

 private:
  uint16_t mode_;
  uint16_t sockets_;
};

// Runs fn as one operation and records its row. fn's value goes to row.result from inside
// link_->Run, and whatever the outcome, the checks after it still run and the row is closed by
// EndRow.
void JobRun::Timed(const Operation& op, std::string label, const std::function<int()>& fn) {
  OpRow& row = BeginRow(op, std::move(label));
  const sim::clock::Nanos start = sim::clock::Now();
  if (options_.progress) {
    // Erase and blank check show progress against the whole device, the rest against the image's
    // blocks.
    const bool whole_device = op.kind == OpKind::kErase || op.kind == OpKind::kBlankCheck;
    options_.progress->Begin(row.label, whole_device ? device_->geometry.blocks : ImageBlocks());
  }
  // The counter runs on through the job, so the row gets the difference across the operation.
  const uint32_t seeks = prog_->StreamHandler().Seeks();
  const sim::OperationOutcome outcome = link_->Run(op.code, [&] { row.result = fn(); });
  row.seeks = prog_->StreamHandler().Seeks() - seeks;
  // Whatever way the operation ended, the processor has its interrupts and its bus back.
  if (IrqMaskDepth() != 0) result_.warnings.push_back("interrupts left masked after " + row.label);
  const sim::FpgaRegisters& regs = prog_->Registers();
  if (regs.Defines(sim::sm_reg::kDataMask) && regs.Get(sim::sm_reg::kDataMask) != 0)
    result_.warnings.push_back("the NAND bus left with the page state machine after " + row.label);
  row.ran = true;
  row.abort = outcome.abort;
  // IDCheck reports failure as 0, while the other operations report success as ALG_OK. failed_ is
  // never cleared again, so one failure affects all later operations.
  const bool ok = op.kind == OpKind::kIDCheck ? row.result != 0 : row.result == ALG_OK;
  if (outcome.failed || !ok) failed_ = true;
  EndRow(row, start);
}

// Applies the switch-offs due before this kind of operation, then records a skipped row or runs
// the operation. The switch-offs come first and so happen even when the operation is skipped.
void JobRun::RunOne(const Operation& op, bool skip) {
  for (const SwitchOff& off : job_.switch_off) {
    if (off.before != op.kind || host_switched_off_[off.socket - 1]) continue;
    host_switched_off_[off.socket - 1] = true;
    prog_->Nand().StateSet(sim::kSocketOff, off.socket);
  }
  if (skip) {
    OpRow& row = BeginRow(op, op.name);
    // An empty report range; ran stays unset, so the summary shows the row as skipped.
    row.reports_end = row.reports_begin;
    return;
  }
  const bool image_op = op.kind == OpKind::kProgram || op.kind == OpKind::kVerify || op.kind == OpKind::kRead;
  if (image_op && !link_->ImagePaging()) {
    OpRow& row = BeginRow(op, op.name);
    // An abort record made by the runner itself, so that the missing image operations are treated
    // like a host abort: later operations are skipped and the exit code is 3.
    row.abort = sim::AbortRecord{0, 0, "nandalg", "the algorithm has no image operations", true, true};
    row.ran = true;
    failed_ = true;
    return;
  }
  FlashAlg* flash = link_->Flash();
  switch (op.kind) {
    // Initialize, PowerUp and PowerDown give no result to judge, so ALG_OK stands in; an abort or
    // a failed outcome from link_->Run still counts.
    case OpKind::kInitialize: Timed(op, op.name, [&] { flash->Initialize(); return ALG_OK; }); break;
    case OpKind::kPowerUp: Timed(op, op.name, [&] { flash->PowerUp(); return ALG_OK; }); break;
    case OpKind::kPowerDown: Timed(op, op.name, [&] { flash->PowerDown(); return ALG_OK; }); break;
    case OpKind::kIDCheck: Timed(op, op.name, [&] { return flash->IDCheck(); }); break;
    case OpKind::kErase: Timed(op, op.name, [&] { return flash->Erase(); }); break;
    case OpKind::kBlankCheck: Timed(op, op.name, [&] { return flash->BlankCheck(); }); break;
    case OpKind::kProgram:
      program_ran_ = true;
      in_program_ = true;
      Timed(op, op.name, [&] { return ImageWalk(op.kind); });
      in_program_ = false;
      break;
    case OpKind::kVerify: Timed(op, op.name, [&] { return ImageWalk(op.kind); }); break;
    case OpKind::kRead: {
      // Without a list from the job, the sockets read are those in use and still on, chosen once
      // before the first read.
      std::vector<uint32_t> sockets;
      if (job_.read_sockets) {
        sockets = *job_.read_sockets;
      } else {
        for (uint32_t s = 1; s <= 4; ++s)
          if (job_.in_use[s - 1] && !SocketOff(s)) sockets.push_back(s);
      }
      for (uint32_t s : sockets) {
        // A failed read ends the loop, and the remaining sockets get neither a row nor a file.
        if (failed_) break;
        const std::string name = "read-socket" + std::to_string(s) + ".bin";
        std::ofstream out;
        if (options_.outputs) out = options_.outputs->Open(name);
        {
          SingleSocketMode single(s);
          Timed(op, "Read socket " + std::to_string(s), [&] { return ImageWalk(op.kind, options_.outputs ? &out : nullptr); });
        }
        // EndRow ran while the single-socket registers were in force and took the socket states
        // from them. They are read again here, after the registers have been restored.
        for (uint32_t t = 1; t <= 4; ++t) result_.rows.back().off_after[t - 1] = SocketOff(t);
        if (options_.outputs) options_.outputs->Close(out, name);
      }
      break;
    }
  }
}

void JobRun::RunOperations() {
  g_running_host.store(&prog_->Host());
  for (const Operation& op : job_.operations) {
    // After a failure only a PowerDown of powered chips runs.
    const bool stop = failed_ || result_.user_stop;
    // PowerDown is the exception so that a failed or stopped job does not leave the chips powered.
    RunOne(op, stop && (op.kind != OpKind::kPowerDown || !prog_->Nand().Powered()));
    // A Ctrl-C that came before the loop found no running host, so it takes effect here, after the
    // first operation.
    if (StopRequested()) result_.user_stop = true;
  }
  g_running_host.store(nullptr);
  if (options_.progress) options_.progress->End();
}

// Destroys the algorithm and ends the link before copying the host's logs, so that reports, events
// and aborts from destruction are included. The warnings come after that, as some of them concern
// what destruction left behind.
void JobRun::Finish() {
  sim::SimHost& host = prog_->Host();
  const std::size_t aborts_before = host.Aborts().size();
  if (!link_->Destroy()) result_.breaks.push_back("host: ALG_DESTRUCT_SIG: " + link_->Error());
  link_->End();
  const std::vector<sim::AbortRecord>& aborts = host.Aborts();
  result_.thread_aborts.insert(result_.thread_aborts.end(), aborts.begin() + static_cast<std::ptrdiff_t>(aborts_before),
                               aborts.end());

  result_.reports = host.FailReports();
  result_.events = host.EventLog();
  result_.trace = sim::trace::Text();

  for (uint32_t s = 1; s <= 4; ++s) {
    nand::Chip* chip = prog_->SocketChip(s);
    // A socket without a chip has nothing to dump.
    if (!chip) continue;
    if (options_.outputs)
      options_.outputs->WriteWith("socket" + std::to_string(s) + ".dump",
                                  [&](std::ostream& out) { chip->SaveDump(out, job_.dump_blocks); });
  }

  // Warnings.
  for (const auto& [name, value] : job_.values)
    if (!host.SettingsAsked().count(name)) result_.warnings.push_back("setting \"" + name + "\" was never read");
  // Numbers and strings are separate in the job, but the host keeps the names asked for in one
  // set.
  for (const auto& [name, value] : job_.strings)
    if (!host.SettingsAsked().count(name)) result_.warnings.push_back("setting \"" + name + "\" was never read");
  // Checked only if Program was started. With 4 image blocks and questions about 0, 1 and 3, the
  // warning names block 2.
  if (program_ran_) {
    std::vector<uint32_t> never;
    for (uint32_t b = 0; b < ImageBlocks(); ++b)
      if (!program_asked_.count(b)) never.push_back(b);
    if (!never.empty()) result_.warnings.push_back("image blocks no Program asked about: " + Blocks(never));
  }
  const std::vector<sim::Allocation> live = host.Memory().Live();
  if (!live.empty()) {
    uint64_t bytes = 0;
    std::string calls;
    for (const sim::Allocation& a : live) {
      bytes += a.bytes;
      calls += (calls.empty() ? "" : ", ") + std::to_string(a.call);
    }
    result_.warnings.push_back("host memory held after destruction: " + std::to_string(live.size()) + " blocks, " +
                               std::to_string(bytes) + " bytes (MemAlloc calls " + calls + ")");
  }
  for (uint32_t s = 1; s <= 4; ++s) {
    const nand::Chip* chip = prog_->SocketChip(s);
    // One warning per chip: the total count and the text of the first violation only.
    if (!chip || chip->Violations() == 0) continue;
    for (const nand::Event& e : chip->events()) {
      if (!nand::IsViolation(e.code)) continue;
      result_.warnings.push_back("socket " + std::to_string(s) + ": " + std::to_string(chip->Violations()) +
                                 " breaks of the chip's protocol, the first: " + e.text);
      break;
    }
  }
  if (const uint32_t left = LM_Phapi::AlignedBufElements())
    result_.warnings.push_back("object-buffer elements left: " + std::to_string(left));
  for (uint32_t s = 1; s <= 4; ++s) {
    // Warns only about a socket in use that is off without the job having switched it off itself.
    // Under the switch-off policy a failure report that names the socket explains its state, and
    // no warning is given.
    if (!job_.in_use[s - 1] || !SocketOff(s) || host_switched_off_[s - 1]) continue;
    if (job_.policy == sim::ReportPolicy::kSwitchOffGoOn &&
        std::any_of(result_.reports.begin(), result_.reports.end(),
                    [&](const sim::FailReportRecord& r) { return r.mask & (1u << sim::DutOfSocket(s)); }))
      continue;
    result_.warnings.push_back("socket " + std::to_string(s) + " was left off by the engine");
  }

  // Taken last, so that violations during destruction count too; a failed Destroy recorded above
  // stays first in the list.
  for (std::string& b : sim::TakeContractViolations()) result_.breaks.push_back(std::move(b));
}

// Runs the phases and then picks one exit code and reason. Code 3 stands for aborts and broken
// contracts and is looked for before code 1, a failed operation or report, so an abort in a late
// row outranks a failure in an early one.
RunResult JobRun::Run() {
  Setup();
  LoadModule();
  RunOperations();
  Finish();

  // Exit status, most serious first.
  for (const OpRow& row : result_.rows) {
    if (row.abort) {
      result_.exit_code = 3;
      result_.why = "host abort in " + row.label + ": " + row.abort->Text();
      // result_ is a member, so without the move the whole result would be copied.
      return std::move(result_);
    }
  }
  if (!result_.thread_aborts.empty()) {
    result_.exit_code = 3;
    result_.why = "host abort on the module's thread: " + result_.thread_aborts.front().Text();
    return std::move(result_);
  }
  if (!result_.breaks.empty()) {
    result_.exit_code = 3;
    result_.why = "break of the platform's contract: " + result_.breaks.front();
    return std::move(result_);
  }
  for (const OpRow& row : result_.rows) {
    // A skipped row has no result of its own to judge.
    if (!row.ran) continue;
    if (row.op.kind == OpKind::kIDCheck && row.result == 0) {
      result_.exit_code = 1;
      result_.why = row.label + " failed";
      return std::move(result_);
    }
    if (row.op.kind != OpKind::kIDCheck && row.result != ALG_OK) {
      result_.exit_code = 1;
      result_.why = row.label + " ended with " + ResultName(row.result) + " (" + std::to_string(row.result) + ")";
      if (result_.user_stop) result_.why += " on the user's stop request";
      return std::move(result_);
    }
  }
  // Operations can all return ALG_OK and still leave failure reports, so a report on a socket in
  // use makes the job fail as well. Reports on unused sockets are passed over.
  for (const sim::FailReportRecord& r : result_.reports) {
    for (uint32_t s = 1; s <= 4; ++s) {
      if (job_.in_use[s - 1] && (r.mask & (1u << sim::DutOfSocket(s)))) {
        result_.exit_code = 1;
        result_.why = "a failure report named socket " + std::to_string(s);
        return std::move(result_);
      }
    }
  }
  result_.exit_code = 0;
  result_.why = "every operation succeeded on every socket in use";
  return std::move(result_);
}

}  // namespace

const char* ResultName(int result) {
  switch (result) {
    case ALG_OK: return "ALG_OK";
    case ALG_STOPPED: return "ALG_STOPPED";
    case ALG_ADDRESS_FAIL: return "ALG_ADDRESS_FAIL";
    case ALG_BLANK_FAIL: return "ALG_BLANK_FAIL";
    case ALG_PROGRAM_FAIL: return "ALG_PROGRAM_FAIL";
    case ALG_ERASE_FAIL: return "ALG_ERASE_FAIL";
    case ALG_VERIFY_FAIL: return "ALG_VERIFY_FAIL";
    case ALG_READ_FAIL: return "ALG_READ_FAIL";
  }
  // Any number not listed above, so callers print the number next to the name.
  return "unknown result";
}

RunResult RunJob(const Job& job, const RunOptions& options) {
  // The kernel gives back what its last life left queued (a module that ended with an
  // unanswered request) once the programmer is gone.
  struct KernelReset {
    ~KernelReset() { sim::ose::Reset(); }
  } reset;
  // Declared after reset and therefore destroyed before it, also when Run throws.
  JobRun run(job, options);
  return run.Run();
}

void RequestStopFromSignal() {
  // Does nothing when no operations are running, as the pointer is then null.
  if (sim::SimHost* host = g_running_host.load()) host->RequestStop();
}

}  // namespace runner
