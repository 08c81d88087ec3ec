#include "host/SimHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "contract/Contract.h"

namespace sim {
namespace {

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

std::string Quoted(const char* s) {
  if (!s) return "null";
  std::string q(1, '"');
  q.append(s).push_back('"');
  return q;
}

std::string Pointer(const void* p) { return p ? "ptr" : "null"; }

std::vector<uint8_t> InitialSelection(const HostConfig& c, std::size_t kind) {
  if (c.selection[kind].empty()) return std::vector<uint8_t>(c.sector_count[kind], 1);
  return std::vector<uint8_t>(c.selection[kind].begin(), c.selection[kind].end());
}

HostConfig Checked(HostConfig c) {
  ValidateHostConfig(c);
  return c;
}

}  // namespace

SimHost::SimHost(HostConfig config)
    : config_(Checked(std::move(config))),
      image_size_text_(config_.image_size_text.value_or(
          std::to_string(config_.image_size.value_or(config_.image.size())))),
      work_space_(config_.work_space_bytes, 0),
      memory_(config_.memory_bytes, config_.mem_fail_call, config_.mem_fail_above_bytes),
      own_states_(config_.socket_state),
      port_(&own_states_),
      applied_{InitialSelection(config_, 0), InitialSelection(config_, 1)},
      staged_(applied_) {}

SimHost::~SimHost() = default;

// --- Wiring -----------------------------------------------------------------------

void SimHost::SetSocketStatePort(SocketStatePort* port) {
  SocketStatePort* next = port ? port : &own_states_;
  if (next == port_) return;
  for (uint32_t socket = 1; socket <= kSockets; ++socket) next->StateSet(port_->StateGet(socket), socket);
  port_ = next;
}

void SimHost::SetAddressTable(const HostAddressTable& table, const std::vector<uint32_t>& required_ids) {
  for (uint32_t id : required_ids) {
    if (id >= kFpgaRegIds)
      throw std::invalid_argument("address table: required register id " + std::to_string(id) + " is not an id 0-31");
    if (!table.fpga_reg[id])
      throw std::invalid_argument("address table: fpga_reg[" + std::to_string(id) + "] missing");
  }
  addresses_ = table;
}

void SimHost::OnSupply(SupplyListener listener) { supply_listeners_.push_back(std::move(listener)); }
void SimHost::OnPin(PinListener listener) { pin_listeners_.push_back(std::move(listener)); }
void SimHost::SetMassStorageHandler(MassStorageHandler handler) { mass_storage_ = std::move(handler); }
void SimHost::OnSysEvtChk(std::function<void()> listener) { sys_evt_listener_ = std::move(listener); }
void SimHost::OnSectorAsk(std::function<void(uint32_t, uint32_t)> listener) { sector_listener_ = std::move(listener); }

// --- Operation bracket --------------------------------------------------------------

void SimHost::BeginOperation(uint32_t op_code) {
  if (in_operation_) throw std::logic_error("SimHost::BeginOperation inside a running operation");
  in_operation_ = true;
  current_op_ = op_code;
  sys_evt_op_calls_ = 0;
  SectorSelectCommit();
}

void SimHost::EndOperation() {
  if (!in_operation_) throw std::logic_error("SimHost::EndOperation without an operation");
  in_operation_ = false;
}

OperationOutcome SimHost::RunOperation(uint32_t op_code, const std::function<void()>& fn) {
  OperationOutcome outcome;
  BeginOperation(op_code);
  try {
    fn();
  } catch (const HostAbort& abort) {
    // The record to mark is the latest one of this abort not yet caught; a module
    // that caught an earlier abort and went on leaves that one unmarked.
    auto it = std::find_if(aborts_.rbegin(), aborts_.rend(), [&](const AbortRecord& r) {
      return !r.reached_host && r.code == abort.code && r.line == abort.line && r.file == abort.file &&
             r.message == abort.message && r.has_message == abort.has_message;
    });
    if (it == aborts_.rend()) {
      aborts_.push_back({abort.code, abort.line, abort.file, abort.message, abort.has_message, false});
      it = aborts_.rbegin();
    }
    it->reached_host = true;
    outcome.failed = true;
    outcome.abort = *it;
  } catch (...) {
    EndOperation();
    throw;
  }
  EndOperation();
  return outcome;
}

// --- Logs -------------------------------------------------------------------------

std::vector<std::string> SimHost::CallTexts() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const HostCall& c : calls_) out.push_back(c.Text());
  return out;
}

void SimHost::Break(const std::string& what) {
  breaks_.push_back("host: " + what);
  ContractViolation(breaks_.back());
}

void SimHost::Record(const char* name, std::vector<uint64_t> args, std::optional<uint64_t> answer) {
  calls_.push_back({name, std::move(args), answer, clock::Now()});
}

// --- Supplies, pins and the recorded calls -------------------------------------------

void SimHost::Supply(unsigned supply, uint16_t level, uint32_t apply) {
  static constexpr const char* kNames[] = {"PowerSupply1Set", "PowerSupply2Set", "PowerSupply3Set"};
  Record(kNames[supply - 1], {level, apply});
  for (const SupplyListener& l : supply_listeners_) l(supply, level, apply);
}

void SimHost::PowerSupply1Set(uint16_t level, uint32_t apply) { Supply(1, level, apply); }
void SimHost::PowerSupply2Set(uint16_t level, uint32_t apply) { Supply(2, level, apply); }
void SimHost::PowerSupply3Set(uint16_t level, uint32_t apply) { Supply(3, level, apply); }

void SimHost::PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level, uint32_t a, uint32_t b) {
  Record("PinLevelSet", {pin, level, a, b});
  for (const PinListener& l : pin_listeners_) l(pin, level);
}

void SimHost::PinConfigure(PIN_NAME_E pin, uint32_t mode, uint32_t idle_level) {
  Record("PinConfigure", {pin, mode, idle_level});
}

void SimHost::Wait(uint32_t micros) {
  Record("Wait", {micros});
  clock::Advance(static_cast<clock::Nanos>(micros) * 1000u);
}

void SimHost::OTPSequenceBegin(uint32_t arg) {
  Record("OTPSequenceBegin", {arg});
  clock::Advance(config_.otp_sequence_wait_ns);
}
void SimHost::PinSetupBegin(uint32_t arg) { Record("PinSetupBegin", {arg}); }
void SimHost::AccessTimingSet(uint32_t value) { Record("AccessTimingSet", {value}); }
void SimHost::ReadAccessSet(uint32_t phase) { Record("ReadAccessSet", {phase}); }
void SimHost::BBScanDoneSet(bool done) { Record("BBScanDoneSet", {done}); }
void SimHost::DevicePoweredSet(bool powered) { Record("DevicePoweredSet", {powered}); }

bool SimHost::PinValid(PIN_NAME_E pin) {
  if (pin == PIN_NONE) return false;
  return !config_.valid_pins || config_.valid_pins->count(pin) != 0;
}

// --- Stop requests and failure reports -------------------------------------------------

uint32_t SimHost::SysEvtChk() {
  ++sys_evt_job_calls_;
  ++sys_evt_op_calls_;
  if (sys_evt_listener_) sys_evt_listener_();
  if (stop_requested_.load(std::memory_order_relaxed)) return 1;
  if (!config_.sys_evt_stop) return 0;
  const SysEvtStop& stop = *config_.sys_evt_stop;
  if (stop.scope == CountScope::kJob) return sys_evt_job_calls_ >= stop.from_call ? 1 : 0;
  if (config_.sys_evt_stop_op_code && *config_.sys_evt_stop_op_code != current_op_) return 0;
  return sys_evt_op_calls_ >= stop.from_call ? 1 : 0;
}

bool SimHost::AnswerReport(uint8_t mask) {
  // Bits 4-7 flag timeouts; only bits 0-3 name DUTs.
  switch (config_.report_policy) {
    case ReportPolicy::kGoOn:
      return true;
    case ReportPolicy::kStop:
      return false;
    case ReportPolicy::kStopForSocket:
      return (mask & (1u << DutOfSocket(config_.report_stop_socket))) == 0;
    case ReportPolicy::kSwitchOffGoOn:
      for (uint32_t dut = 0; dut < kSockets; ++dut)
        if (mask & (1u << dut)) port_->StateSet(kSocketOff, SocketOfDut(dut));
      return true;
  }
  return true;
}

bool SimHost::SocketFailReport(AlgorithmTypes::DEV_OP_E op, uint8_t mask, uint32_t address, uint16_t data) {
  const bool answer = AnswerReport(mask);
  reports_.push_back({op, mask, address, data, answer});
  return answer;
}

// --- Sockets ------------------------------------------------------------------------

bool SimHost::SocketInRange(const char* call, uint32_t state_arg, uint32_t socket, bool check_state) {
  const bool state_ok = !check_state || state_arg == kSocketOn || state_arg == kSocketOff;
  const bool socket_ok = socket >= 1 && socket <= kSockets;
  if (state_ok && socket_ok) return true;
  const std::string head = std::string(call) + "(" +
                           (check_state ? std::to_string(state_arg) + ", " : std::string()) +
                           std::to_string(socket) + ")";
  if (!state_ok) Break(head + ": state not 1 (on) or 4 (off)");
  if (!socket_ok) Break(head + ": socket outside 1-4");
  return false;
}

void SimHost::SocketStateSet(uint32_t state, uint32_t socket) {
  Record("SocketStateSet", {state, socket});
  if (SocketInRange("SocketStateSet", state, socket, true)) port_->StateSet(state, socket);
}

uint32_t SimHost::SocketStateGet(uint16_t socket) {
  if (!SocketInRange("SocketStateGet", 0, socket, false)) return 0;
  return port_->StateGet(socket);
}

// --- Sector selection ---------------------------------------------------------------

bool SimHost::SectorInRange(const std::string& call, uint32_t kind, uint32_t sector) {
  if (kind > 1) {
    Break(call + ": kind not 0 (erase) or 1 (program)");
    return false;
  }
  if (sector >= applied_[kind].size()) {
    Break(call + ": sector beyond the device's " + std::to_string(applied_[kind].size()) + " sectors");
    return false;
  }
  return true;
}

bool SimHost::SectorSelectGet(uint32_t kind, uint32_t sector) {
  const auto call = [&] { return "SectorSelectGet(" + std::to_string(kind) + ", " + std::to_string(sector) + ")"; };
  if (kind > 1 || sector >= applied_[kind].size()) return SectorInRange(call(), kind, sector);
  if (sector_listener_) sector_listener_(kind, sector);
  return applied_[kind][sector] != 0;
}

void SimHost::SectorSelectSet(uint32_t kind, uint32_t sector, uint32_t selected) {
  const std::string call = "SectorSelectSet(" + std::to_string(kind) + ", " + std::to_string(sector) + ", " +
                           std::to_string(selected) + ")";
  if (!SectorInRange(call, kind, sector)) return;
  if (selected > 1) {
    Break(call + ": selection not 0 or 1");
    return;
  }
  staged_[kind][sector] = static_cast<uint8_t>(selected);
  selection_staged_ = true;
}

void SimHost::SectorSelectCommit() {
  if (!selection_staged_) return;
  applied_ = staged_;
  selection_staged_ = false;
}

// --- Memory -------------------------------------------------------------------------

void* SimHost::MemAlloc(uint32_t bytes) { return memory_.Alloc(bytes); }

void SimHost::MemFree(void* p) {
  if (memory_.Free(p) == HostMemory::FreeResult::kForeign)
    Break("MemFree(ptr): a pointer the host did not hand out or has freed already");
}

uint32_t SimHost::WorkSpaceGet(void** space) {
  if (!space) {
    Break("WorkSpaceGet(null)");
    return 0;
  }
  *space = work_space_.empty() ? nullptr : work_space_.data();
  return static_cast<uint32_t>(work_space_.size());
}

// --- Settings, texts and options -------------------------------------------------------

void SimHost::SettingSet(const std::string& name, std::optional<uint32_t> value) {
  if (value) {
    config_.values[name] = *value;
  } else {
    config_.values.erase(name);
  }
}

bool SimHost::SFValueGet(const char* name, uint32_t* value) {
  if (!name || !value) {
    Break("SFValueGet(" + Quoted(name) + ", " + Pointer(value) + ")");
    return false;
  }
  settings_asked_.insert(name);
  const auto it = config_.values.find(name);
  if (it == config_.values.end()) return false;
  *value = it->second;
  return true;
}

bool SimHost::SFStringGet(const char* name, char** value) {
  if (!name || !value) {
    Break("SFStringGet(" + Quoted(name) + ", " + Pointer(value) + ")");
    return false;
  }
  settings_asked_.insert(name);
  const auto it = config_.strings.find(name);
  if (it == config_.strings.end()) return false;
  // The map's own text: it stays in place for the host's life.
  *value = it->second.data();
  return true;
}

void SimHost::EvtLogPost(const char* text) {
  if (!text) {
    Break("EvtLogPost(null)");
    return;
  }
  event_log_.emplace_back(text);
}

const char* SimHost::InfoStringGet(uint32_t id) {
  if (id == 0x12) return image_size_text_.c_str();
  if (id == 0x13) return config_.info_13.c_str();
  Break("InfoStringGet(" + Hex(id) + "): info id not 0x12 or 0x13");
  return "";
}

bool SimHost::OptionGet(uint32_t id) {
  if (id == 8) return config_.image_words_high_byte_first;
  Break("OptionGet(" + std::to_string(id) + "): option id not 8");
  return false;
}

// --- Image ----------------------------------------------------------------------------

uint32_t SimHost::ImageBufGet(uint32_t offset, uint8_t** dest, uint32_t bytes) {
  ++image_calls_;
  if (!dest || !*dest) {
    Break("ImageBufGet(" + std::to_string(offset) + ", " + (dest ? "&null" : "null") + ", " + std::to_string(bytes) +
          "): no destination");
    return 0;
  }
  const std::size_t size = config_.image.size();
  uint32_t n = offset < size ? static_cast<uint32_t>(std::min<std::size_t>(bytes, size - offset)) : 0;
  if (config_.image_short && config_.image_short->call == image_calls_) n = std::min(n, config_.image_short->bytes);
  if (n) std::memcpy(*dest, config_.image.data() + offset, n);
  return n;
}

// --- Aborts ---------------------------------------------------------------------------

void SimHost::ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* message) {
  if (!file) Break("ExceptionThrow(" + std::to_string(code) + ", " + std::to_string(line) + ", null, ...): no file");
  HostAbort abort{code, line, file ? file : "", message ? message : "", message != nullptr};
  aborts_.push_back({abort.code, abort.line, abort.file, abort.message, abort.has_message, false});
  throw abort;
}

// --- Addresses ------------------------------------------------------------------------

BusAddr SimHost::Address(const char* call, BusAddr HostAddressTable::*field) {
  if (!addresses_) {
    Break(std::string(call) + "(): no address table installed");
    return 0;
  }
  return (*addresses_).*field;
}

BusAddr SimHost::BaseAddrGet() { return Address("BaseAddrGet", &HostAddressTable::base); }
BusAddr SimHost::GangSktBaseAddrGet() { return Address("GangSktBaseAddrGet", &HostAddressTable::gang_port); }
BusAddr SimHost::SingleSktBaseAddrGet() { return Address("SingleSktBaseAddrGet", &HostAddressTable::single_port); }
BusAddr SimHost::CompareDataRegAddrGet() { return Address("CompareDataRegAddrGet", &HostAddressTable::compare_data); }
BusAddr SimHost::CompareMaskRegAddrGet() { return Address("CompareMaskRegAddrGet", &HostAddressTable::compare_mask); }

BusAddr SimHost::FPGARegAddrGet(uint32_t id) {
  const std::string head = "FPGARegAddrGet(" + std::to_string(id) + ")";
  if (id >= kFpgaRegIds) {
    Break(head + ": unknown register id");
    return 0;
  }
  if (!addresses_ || !addresses_->fpga_reg[id]) {
    Break(head + ": register id " + std::to_string(id) + " not in the address table");
    return 0;
  }
  return *addresses_->fpga_reg[id];
}

// --- Mass storage ---------------------------------------------------------------------

bool SimHost::MassStorageCtrl(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c) {
  if (!a || !b || !c) {
    Record("MassStorageCtrl", {op}, 0);
    Break("MassStorageCtrl(" + std::to_string(op) + ", " + Pointer(a) + ", " + Pointer(b) + ", " + Pointer(c) +
          "): null value");
    return false;
  }
  std::vector<uint64_t> args{op, *a, *b, *c};
  const bool answer = mass_storage_ ? mass_storage_(op, a, b, c) : false;
  Record("MassStorageCtrl", std::move(args), answer);
  return answer;
}

}  // namespace sim
