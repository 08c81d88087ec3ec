// The simulated programmer host: the host-services object the module receives with
// ALG_API_SIG, answering from a HostConfig and recording everything the module asks.
//
// Contract towards the module:
// - Only ExceptionThrow raises; it throws HostAbort after recording the abort.
// - A call outside the interface's contract (a socket state other than 1 or 4, a socket
//   outside 1-4, an unknown register id or one missing from the address table, a
//   MemFree of a pointer the host did not hand out, a sector beyond the device or a
//   selection kind other than 0 and 1, an info id other than 0x12 and 0x13, an option
//   id other than 8, a null pointer where the host must write or read) is recorded as a
//   break of the platform's contract ("host: <call and arguments>: <why>"), which fails
//   the test. The call answers harmlessly (0, false, "", nothing changed) and is still
//   written to the logs.
//
// Contract towards whoever drives the module (tests, later the runner):
// - Every operation the host calls on the module is bracketed by BeginOperation and
//   EndOperation, or run through RunOperation, which catches HostAbort. Only an abort
//   that reaches that catch fails the operation; one the module caught itself fails
//   nothing. BeginOperation applies the staged sector selections.
// - Wiring (socket-state port, address table, listeners, mass-storage handler) is done
//   before the module is started and outlives it.
// - One host serves one job; its work space and settings live as long as it does.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HostAbort.h"
#include "ProgAPI.h"
#include "host/HostConfig.h"
#include "host/HostMemory.h"
#include "host/HostRecords.h"
#include "host/SocketStatePort.h"

namespace sim {

constexpr uint32_t kFpgaRegIds = 32;

// The bus addresses the host hands out, installed by the board and FPGA models.
struct HostAddressTable {
  BusAddr base = 0;          // BaseAddrGet
  BusAddr gang_port = 0;     // GangSktBaseAddrGet
  BusAddr single_port = 0;   // SingleSktBaseAddrGet
  BusAddr compare_data = 0;  // CompareDataRegAddrGet
  BusAddr compare_mask = 0;  // CompareMaskRegAddrGet
  std::array<std::optional<BusAddr>, kFpgaRegIds> fpga_reg{};  // FPGARegAddrGet by id
};

// The FPGA register ids the module asks for (the hardware services and the NAND
// interface driver); a table that installs them all passes SetAddressTable's check.
inline const std::vector<uint32_t> kModuleFpgaRegIds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 21, 26, 27};

// Host operation codes the module reads through CurrentOpGet; any other operation
// leaves kHostOpNone.
constexpr uint32_t kHostOpNone = 0;
constexpr uint32_t kHostOpProgram = 3;
constexpr uint32_t kHostOpVerifyAfterProgram = 10;
constexpr uint32_t kHostOpVerifyRead = 13;

struct OperationOutcome {
  bool failed = false;               // an abort reached the host's catch
  std::optional<AbortRecord> abort;  // that abort
};

class SimHost final : public FlashProgAPI {
 public:
  using SupplyListener = std::function<void(unsigned supply, uint16_t level, uint32_t apply)>;
  using PinListener = std::function<void(PIN_NAME_E pin, PIN_LEVEL_E level)>;
  using MassStorageHandler = std::function<bool(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c)>;

  // Throws std::invalid_argument naming the field of an impossible configuration.
  explicit SimHost(HostConfig config);
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // --- Wiring ---------------------------------------------------------------------

  // Hands the socket states to port (null: the host's own). The new owner takes the
  // current states, so the job's configuration stays in force. The port must outlive
  // the host or be handed back first.
  void SetSocketStatePort(SocketStatePort* port);
  // Throws std::invalid_argument when the table lacks one of required_ids (or names an
  // id of 32 or more): the ids the module is known to ask for.
  void SetAddressTable(const HostAddressTable& table, const std::vector<uint32_t>& required_ids = {});
  // Called after the supply or pin call is recorded, in the order they were added.
  void OnSupply(SupplyListener listener);
  void OnPin(PinListener listener);
  // Without a handler MassStorageCtrl answers false.
  void SetMassStorageHandler(MassStorageHandler handler);
  // Called on the calling thread at every SysEvtChk, before it answers, and at every
  // SectorSelectGet within the contract, with its kind and sector.
  void OnSysEvtChk(std::function<void()> listener);
  void OnSectorAsk(std::function<void(uint32_t kind, uint32_t sector)> listener);

  // A stop request from outside the operation (any thread, a signal handler too):
  // SysEvtChk answers nonzero from then on.
  void RequestStop() { stop_requested_.store(true, std::memory_order_relaxed); }

  // --- Operation bracket ----------------------------------------------------------

  // Sets the current operation code, restarts the per-operation SysEvtChk count and
  // applies staged sector selections. Operations do not nest (std::logic_error).
  void BeginOperation(uint32_t op_code = kHostOpNone);
  void EndOperation();
  // Begin, fn, End; an abort that leaves fn is caught and fails the operation.
  OperationOutcome RunOperation(uint32_t op_code, const std::function<void()>& fn);
  void SetCurrentOp(uint32_t op_code) { current_op_ = op_code; }
  // The user changes a named setting between operations (nullopt removes it).
  void SettingSet(const std::string& name, std::optional<uint32_t> value);

  // --- Logs -----------------------------------------------------------------------

  const std::vector<std::string>& EventLog() const { return event_log_; }
  const std::vector<FailReportRecord>& FailReports() const { return reports_; }
  // Supplies, pins, PinConfigure, PinSetupBegin, DevicePoweredSet, BBScanDoneSet,
  // AccessTimingSet, ReadAccessSet, OTPSequenceBegin, Wait, SocketStateSet and
  // MassStorageCtrl, in call order.
  const std::vector<HostCall>& Calls() const { return calls_; }
  std::vector<std::string> CallTexts() const;
  const std::vector<AbortRecord>& Aborts() const { return aborts_; }
  // The breaks of the contract this host recorded (also sent to sim::ContractViolation).
  const std::vector<std::string>& ContractBreaks() const { return breaks_; }
  const HostMemory& Memory() const { return memory_; }
  // The nth MemAlloc from now answers null (one refusal, as mem_fail_call gives it).
  void RefuseMemAlloc(uint32_t nth = 1) { memory_.RefuseCall(memory_.Calls() + nth); }
  uint32_t SysEvtChkCalls() const { return sys_evt_job_calls_; }
  // Every name SFValueGet or SFStringGet was asked for, found or not.
  const std::set<std::string>& SettingsAsked() const { return settings_asked_; }
  uint32_t ImageBufGetCalls() const { return image_calls_; }

  // The applied selection, as SectorSelectGet answers it (no contract check).
  bool Selected(uint32_t kind, uint32_t sector) const { return applied_.at(kind).at(sector) != 0; }
  // A socket's state as the current port holds it (no contract check).
  uint32_t SocketState(uint32_t socket) const { return port_->StateGet(socket); }
  const HostConfig& Config() const { return config_; }

  // --- FlashProgAPI -----------------------------------------------------------------

  void PowerSupply1Set(uint16_t level, uint32_t apply) override;
  void PowerSupply2Set(uint16_t level, uint32_t apply) override;
  void PowerSupply3Set(uint16_t level, uint32_t apply) override;
  void PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level, uint32_t a, uint32_t b) override;
  uint32_t SysEvtChk() override;
  void PinConfigure(PIN_NAME_E pin, uint32_t mode, uint32_t idle_level) override;
  void Wait(uint32_t micros) override;
  void OTPSequenceBegin(uint32_t arg) override;
  BusAddr BaseAddrGet() override;
  BusAddr GangSktBaseAddrGet() override;
  BusAddr CompareDataRegAddrGet() override;
  BusAddr CompareMaskRegAddrGet() override;

  const char* InfoStringGet(uint32_t id) override;
  bool OptionGet(uint32_t id) override;
  BusAddr SingleSktBaseAddrGet() override;
  void PinSetupBegin(uint32_t arg) override;
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, uint8_t mask, uint32_t address, uint16_t data) override;
  bool SectorSelectGet(uint32_t kind, uint32_t sector) override;
  void SectorSelectSet(uint32_t kind, uint32_t sector, uint32_t selected) override;
  void AccessTimingSet(uint32_t value) override;
  void* MemAlloc(uint32_t bytes) override;
  void MemFree(void* p) override;
  bool SFValueGet(const char* name, uint32_t* value) override;
  bool SFStringGet(const char* name, char** value) override;
  void EvtLogPost(const char* text) override;
  bool PinValid(PIN_NAME_E pin) override;
  [[noreturn]] void ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* message) override;
  void SocketStateSet(uint32_t state, uint32_t socket) override;
  uint32_t* CurrentOpGet() override { return &current_op_; }
  uint32_t SocketStateGet(uint16_t socket) override;
  uint32_t WorkSpaceGet(void** space) override;
  uint32_t ImageBufGet(uint32_t offset, uint8_t** dest, uint32_t bytes) override;
  void ReadAccessSet(uint32_t phase) override;
  BusAddr FPGARegAddrGet(uint32_t id) override;
  void BBScanDoneSet(bool done) override;
  void DevicePoweredSet(bool powered) override;
  void SectorSelectCommit() override;
  uint32_t JobTypeGet() override { return config_.job_type; }
  bool MassStorageCtrl(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c) override;

 private:
  class OwnSocketStates final : public SocketStatePort {
   public:
    explicit OwnSocketStates(const std::array<uint32_t, kSockets>& initial) : state_(initial) {}
    uint32_t StateGet(uint32_t socket) override { return state_[socket - 1]; }
    void StateSet(uint32_t state, uint32_t socket) override { state_[socket - 1] = state; }

   private:
    std::array<uint32_t, kSockets> state_;
  };

  void Break(const std::string& what);
  void Record(const char* name, std::vector<uint64_t> args, std::optional<uint64_t> answer = std::nullopt);
  void Supply(unsigned supply, uint16_t level, uint32_t apply);
  // Checks the kind and sector of a selection call; false (and a break) when outside.
  bool SectorInRange(const std::string& call, uint32_t kind, uint32_t sector);
  bool SocketInRange(const char* call, uint32_t state_arg, uint32_t socket, bool check_state);
  BusAddr Address(const char* call, BusAddr HostAddressTable::*field);
  bool AnswerReport(uint8_t mask);

  HostConfig config_;
  std::string image_size_text_;
  std::vector<uint8_t> work_space_;
  HostMemory memory_;

  OwnSocketStates own_states_;
  SocketStatePort* port_;
  std::optional<HostAddressTable> addresses_;
  std::vector<SupplyListener> supply_listeners_;
  std::vector<PinListener> pin_listeners_;
  MassStorageHandler mass_storage_;
  std::function<void()> sys_evt_listener_;
  std::function<void(uint32_t, uint32_t)> sector_listener_;
  static_assert(std::atomic<bool>::is_always_lock_free, "a stop request comes from a signal handler");
  std::atomic<bool> stop_requested_{false};
  std::set<std::string> settings_asked_;

  std::array<std::vector<uint8_t>, 2> applied_;
  std::array<std::vector<uint8_t>, 2> staged_;
  bool selection_staged_ = false;

  uint32_t current_op_ = kHostOpNone;
  bool in_operation_ = false;
  uint32_t sys_evt_job_calls_ = 0;
  uint32_t sys_evt_op_calls_ = 0;
  uint32_t image_calls_ = 0;

  std::vector<std::string> event_log_;
  std::vector<FailReportRecord> reports_;
  std::vector<HostCall> calls_;
  std::vector<AbortRecord> aborts_;
  std::vector<std::string> breaks_;
};

}  // namespace sim
