// What an engine operation takes, held so that an abort gives it back: the sockets the
// engine switches off, and host memory taken for the operation. (Masked interrupts are
// the platform's IrqGuard.)
#pragma once

#include <cstdint>

#include "StdNand.h"

// Over a host operation: on every exit the sockets the engine still keeps switched off
// (m_DutsSwitchedOff) are switched on again and the mask is cleared, so that no later
// report is answered as if sockets were off.
class DutsSwitchedOffGuard {
 public:
  explicit DutsSwitchedOffGuard(StdNand& engine) : engine_(engine) {}
  ~DutsSwitchedOffGuard() { engine_.RestoreSwitchedOffDuts(); }
  DutsSwitchedOffGuard(const DutsSwitchedOffGuard&) = delete;
  DutsSwitchedOffGuard& operator=(const DutsSwitchedOffGuard&) = delete;

 private:
  StdNand& engine_;
};

// One DUT alone: every other active socket is switched off at construction and on
// again at Restore (where the sequence wants it) or, at the latest, at destruction.
class DutAloneGuard {
 public:
  DutAloneGuard(StdNand& engine, int dut) : engine_(engine), dut_(dut) { engine_.DisableAllDutsExcept(dut_, was_on_); }
  ~DutAloneGuard() { Restore(); }
  DutAloneGuard(const DutAloneGuard&) = delete;
  DutAloneGuard& operator=(const DutAloneGuard&) = delete;

  void Restore() {
    if (restored_) return;
    restored_ = true;
    engine_.EnableDutsExcept(dut_, was_on_);
  }

 private:
  StdNand& engine_;
  int dut_;
  bool was_on_[4] = {};
  bool restored_ = false;
};

// Host memory for the span of an operation. A refusal raises ERR_RUNTIME "No Enough
// Memory!" with the caller's source and line.
class HostBuffer {
 public:
  HostBuffer(FlashProgAPI* host, uint32_t bytes, uint16_t line, const char* source);
  ~HostBuffer();
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;

  uint8_t* data() const { return data_; }

 private:
  FlashProgAPI* host_;
  uint8_t* data_;
};

// The NAND bus handed to the page state machine (program and compare from the page
// buffers) while Hand() holds, and taken back on every exit; taking it back raises
// nothing. `handed` tells the engine whose cycles the chips see.
class SmBusGuard {
 public:
  SmBusGuard(NANDHardwareAPI& api, bool& handed) : api_(api), handed_(handed) {}
  ~SmBusGuard() { Back(); }
  SmBusGuard(const SmBusGuard&) = delete;
  SmBusGuard& operator=(const SmBusGuard&) = delete;

  void Hand() {
    api_.SM_SetSwitchMask(2, 1);
    handed_ = true;
  }
  void Back() {
    if (!handed_) return;
    handed_ = false;
    api_.SM_ResetSwitchMask();
  }

 private:
  NANDHardwareAPI& api_;
  bool& handed_;
};
