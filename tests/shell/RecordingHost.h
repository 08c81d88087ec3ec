// A host that passes every call on to a simulated host and writes down, in order, the
// calls the hardware services' initialisation makes.
#pragma once

#include <string>
#include <vector>

#include "host/SimHost.h"

namespace shell_test {

// Stands between the module and a simulated host without changing any answer. Only the calls that
// go through Note are listed; the rest are passed on silently, so a test that compares the whole
// list does not notice them.
class RecordingHost final : public FlashProgAPI {
 public:
  // The simulated host is borrowed, not owned, and has to outlive this object.
  explicit RecordingHost(sim::SimHost& host) : h_(host) {}
  // Public so that tests can compare it and also empty it between two steps. Nothing here clears
  // it by itself.
  std::vector<std::string> calls;

  // Not noted here: the simulated host keeps its own record of supply calls, with their levels,
  // which tests read from there.
  void PowerSupply1Set(uint16_t l, uint32_t a) override { h_.PowerSupply1Set(l, a); }
  void PowerSupply2Set(uint16_t l, uint32_t a) override { h_.PowerSupply2Set(l, a); }
  void PowerSupply3Set(uint16_t l, uint32_t a) override { h_.PowerSupply3Set(l, a); }
  void PinLevelSet(PIN_NAME_E p, PIN_LEVEL_E l, uint32_t a, uint32_t b) override { h_.PinLevelSet(p, l, a, b); }
  // The comma runs Note first and then returns the host's answer. The call is therefore listed
  // even if the host raises, and the list keeps the order in which calls were made.
  uint32_t SysEvtChk() override { return Note("SysEvtChk"), h_.SysEvtChk(); }
  void PinConfigure(PIN_NAME_E p, uint32_t m, uint32_t i) override { h_.PinConfigure(p, m, i); }
  void Wait(uint32_t us) override { h_.Wait(us); }
  void OTPSequenceBegin(uint32_t a) override { h_.OTPSequenceBegin(a); }
  BusAddr BaseAddrGet() override { return Note("BaseAddrGet"), h_.BaseAddrGet(); }
  BusAddr GangSktBaseAddrGet() override { return Note("GangSktBaseAddrGet"), h_.GangSktBaseAddrGet(); }
  BusAddr CompareDataRegAddrGet() override { return Note("CompareDataRegAddrGet"), h_.CompareDataRegAddrGet(); }
  BusAddr CompareMaskRegAddrGet() override { return Note("CompareMaskRegAddrGet"), h_.CompareMaskRegAddrGet(); }
  const char* InfoStringGet(uint32_t id) override { return h_.InfoStringGet(id); }
  bool OptionGet(uint32_t id) override { return h_.OptionGet(id); }
  BusAddr SingleSktBaseAddrGet() override { return Note("SingleSktBaseAddrGet"), h_.SingleSktBaseAddrGet(); }
  void PinSetupBegin(uint32_t a) override { h_.PinSetupBegin(a); }
  bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, uint8_t m, uint32_t a, uint16_t d) override {
    return h_.SocketFailReport(op, m, a, d);
  }
  bool SectorSelectGet(uint32_t k, uint32_t s) override { return h_.SectorSelectGet(k, s); }
  void SectorSelectSet(uint32_t k, uint32_t s, uint32_t v) override { h_.SectorSelectSet(k, s, v); }
  void AccessTimingSet(uint32_t v) override { h_.AccessTimingSet(v); }
  void* MemAlloc(uint32_t n) override { return h_.MemAlloc(n); }
  void MemFree(void* p) override { h_.MemFree(p); }
  // The setting's name becomes part of the entry, so a test sees which setting was asked for. It
  // is joined to a string and must not be null.
  bool SFValueGet(const char* name, uint32_t* v) override {
    return Note(std::string("SFValueGet(") + name + ")"), h_.SFValueGet(name, v);
  }
  bool SFStringGet(const char* name, char** v) override { return h_.SFStringGet(name, v); }
  // Passed on without a note, so log lines have to be checked in the simulated host's event log.
  void EvtLogPost(const char* text) override { h_.EvtLogPost(text); }
  bool PinValid(PIN_NAME_E p) override { return h_.PinValid(p); }
  // Noted before it is passed on, because nothing after the host's raise would run. As this
  // function may not return, the host's must not either.
  [[noreturn]] void ExceptionThrow(uint32_t c, uint16_t l, const char* f, const char* m) override {
    Note("ExceptionThrow");
    h_.ExceptionThrow(c, l, f, m);
  }
  void SocketStateSet(uint32_t st, uint32_t s) override { h_.SocketStateSet(st, s); }
  // The host's own pointer is handed through, so whatever the caller writes there lands in the
  // simulated host.
  uint32_t* CurrentOpGet() override { return h_.CurrentOpGet(); }
  uint32_t SocketStateGet(uint16_t s) override { return h_.SocketStateGet(s); }
  uint32_t WorkSpaceGet(void** s) override { return h_.WorkSpaceGet(s); }
  uint32_t ImageBufGet(uint32_t o, uint8_t** d, uint32_t n) override { return h_.ImageBufGet(o, d, n); }
  void ReadAccessSet(uint32_t p) override { h_.ReadAccessSet(p); }
  // The register number goes into the entry, as in "FPGARegAddrGet(6)", because initialisation
  // asks for several registers and their order is checked.
  BusAddr FPGARegAddrGet(uint32_t id) override {
    return Note("FPGARegAddrGet(" + std::to_string(id) + ")"), h_.FPGARegAddrGet(id);
  }
  void BBScanDoneSet(bool d) override { h_.BBScanDoneSet(d); }
  void DevicePoweredSet(bool p) override { h_.DevicePoweredSet(p); }
  void SectorSelectCommit() override { h_.SectorSelectCommit(); }
  uint32_t JobTypeGet() override { return h_.JobTypeGet(); }
  bool MassStorageCtrl(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c) override {
    return h_.MassStorageCtrl(op, a, b, c);
  }

 private:
  // Takes the text by value and moves it into the list, so a name put together at the call is not
  // copied again.
  void Note(std::string call) { calls.push_back(std::move(call)); }
  // A reference, so the host is fixed at construction and cannot be exchanged later.
  sim::SimHost& h_;
};

}  // namespace shell_test
