// A host in front of the simulated host: every call goes on to it unchanged, and the
// calls the simulated host keeps no record of are written down in order: the sector
// selection (each SectorSelectSet and each SectorSelectCommit, as the module made them)
// and the names of the numeric settings asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ProgAPI.h"
#include "host/SimHost.h"

namespace bbm_test {

// Passes the programmer calls a scheme makes through to a simulated host, and keeps two logs that
// a test can compare afterwards. SectorSelectSet and SectorSelectCommit append to one shared list,
// so the position of a commit among the selections is kept. SFValueGet appends the requested name
// to a second list, which has no ordering relative to the first. Both lists grow until Forget
// empties them, so a test interested in one phase calls Forget before it and reads the lists after
// it. The remaining overrides add nothing to either list; their results come straight from the
// simulated host.
class RecordingHost final : public FlashProgAPI {
 public:
  // One selection call: a commit, or SectorSelectSet(kind, sector, selected).
  struct Selection {
    // True for a commit, whose other three fields are then zero. Entries are built by position, so
    // the field order matters: SectorSelectSet(1, 5, 0) is stored as {false, 1, 5, 0}.
    bool commit = false;
    uint32_t kind = 0;
    uint32_t sector = 0;
    uint32_t selected = 0;
    // Memberwise equality lets a test compare a whole expected list, order included, with one
    // EXPECT_EQ.
    bool operator==(const Selection&) const = default;
  };

  // Keeps a reference and takes no ownership, so the simulated host has to outlive every call made
  // through this object.
  explicit RecordingHost(sim::SimHost& host) : host_(host) {}

  // A reference to the live list: later calls extend it and Forget empties it, so copy it to keep
  // a snapshot.
  const std::vector<Selection>& Selections() const { return selections_; }
  const std::vector<std::string>& SettingsAsked() const { return settings_; }
  // Clears only what was recorded here; the simulated host keeps its own state, including the
  // sector selection already made.
  void Forget() {
    selections_.clear();
    settings_.clear();
  }

  void PowerSupply1Set(uint16_t level, uint32_t apply) override { host_.PowerSupply1Set(level, apply); }
  void PowerSupply2Set(uint16_t level, uint32_t apply) override { host_.PowerSupply2Set(level, apply); }
  void PowerSupply3Set(uint16_t level, uint32_t apply) override { host_.PowerSupply3Set(level, apply); }
  void PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level, uint32_t a, uint32_t b) override {
    host_.PinLevelSet(pin, level, a, b);
  }
  uint32_t SysEvtChk() override { return host_.SysEvtChk(); }
  void PinConfigure(PIN_NAME_E pin, uint32_t mode, uint32_t idle_level) override {
    host_.PinConfigure(pin, mode, idle_level);
  }
  void Wait(uint32_t micros) override { host_.Wait(micros); }
  void OTPSequenceBegin(uint32_t arg) override { host_.OTPSequenceBegin(arg); }
  BusAddr BaseAddrGet() override { return host_.BaseAddrGet(); }
  BusAddr GangSktBaseAddrGet() override { return host_.GangSktBaseAddrGet(); }
  BusAddr CompareDataRegAddrGet() override { return host_.CompareDataRegAddrGet(); }
  BusAddr CompareMaskRegAddrGet() override { return host_.CompareMaskRegAddrGet(); }
  const char* InfoStringGet(uint32_t id) override { return host_.InfoStringGet(id); }
  bool OptionGet(uint32_t id) override { return host_.OptionGet(id); }
  BusAddr SingleSktBaseAddrGet() override { return host_.SingleSktBaseAddrGet(); }
  void PinSetupBegin(uint32_t arg) override { host_.PinSetupBegin(arg); }
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, uint8_t mask, uint32_t address, uint16_t data) override {
    return host_.SocketFailReport(op, mask, address, data);
  }
  bool SectorSelectGet(uint32_t kind, uint32_t sector) override { return host_.SectorSelectGet(kind, sector); }
  void SectorSelectSet(uint32_t kind, uint32_t sector, uint32_t selected) override {
    // Written down before forwarding, so the attempt stays in the list even if the simulated host
    // throws.
    selections_.push_back({false, kind, sector, selected});
    host_.SectorSelectSet(kind, sector, selected);
  }
  void AccessTimingSet(uint32_t value) override { host_.AccessTimingSet(value); }
  void* MemAlloc(uint32_t bytes) override { return host_.MemAlloc(bytes); }
  void MemFree(void* p) override { host_.MemFree(p); }
  bool SFValueGet(const char* name, uint32_t* value) override {
    // A null name is logged as an empty string, because building a std::string from a null pointer
    // is undefined. The request is logged whether or not the setting is found.
    settings_.emplace_back(name ? name : "");
    return host_.SFValueGet(name, value);
  }
  bool SFStringGet(const char* name, char** value) override { return host_.SFStringGet(name, value); }
  void EvtLogPost(const char* text) override { host_.EvtLogPost(text); }
  bool PinValid(PIN_NAME_E pin) override { return host_.PinValid(pin); }
  [[noreturn]] void ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* message) override {
    // The forwarded call must not come back either: returning from a [[noreturn]] function is
    // undefined behaviour.
    host_.ExceptionThrow(code, line, file, message);
  }
  void SocketStateSet(uint32_t state, uint32_t socket) override { host_.SocketStateSet(state, socket); }
  uint32_t* CurrentOpGet() override { return host_.CurrentOpGet(); }
  uint32_t SocketStateGet(uint16_t socket) override { return host_.SocketStateGet(socket); }
  uint32_t WorkSpaceGet(void** space) override { return host_.WorkSpaceGet(space); }
  uint32_t ImageBufGet(uint32_t offset, uint8_t** dest, uint32_t bytes) override {
    return host_.ImageBufGet(offset, dest, bytes);
  }
  void ReadAccessSet(uint32_t phase) override { host_.ReadAccessSet(phase); }
  BusAddr FPGARegAddrGet(uint32_t id) override { return host_.FPGARegAddrGet(id); }
  void BBScanDoneSet(bool done) override { host_.BBScanDoneSet(done); }
  void DevicePoweredSet(bool powered) override { host_.DevicePoweredSet(powered); }
  void SectorSelectCommit() override {
    // Shares the list with SectorSelectSet, so a commit made too early shows up as a difference in
    // order.
    selections_.push_back({true, 0, 0, 0});
    host_.SectorSelectCommit();
  }
  uint32_t JobTypeGet() override { return host_.JobTypeGet(); }
  bool MassStorageCtrl(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c) override {
    return host_.MassStorageCtrl(op, a, b, c);
  }

 private:
  sim::SimHost& host_;
  std::vector<Selection> selections_;
  std::vector<std::string> settings_;
};

}  // namespace bbm_test
