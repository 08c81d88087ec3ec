// The host-services object as the module sees it. It arrives with ALG_API_SIG and
// lives outside the module; only ExceptionThrow raises.
//
// ProgAPI holds the prefix the framework classes use; FlashProgAPI adds the rest, so
// that the operations keep one table order across both.
#pragma once

#include <cstdint>

#include "AlgorithmTypes.h"
#include "bus/BusAddr.h"

class ProgAPI {
 public:
  // level 0 switches the supply off; apply 1 applies it at once.
  virtual void PowerSupply1Set(uint16_t level, uint32_t apply) = 0;
  virtual void PowerSupply2Set(uint16_t level, uint32_t apply) = 0;
  virtual void PowerSupply3Set(uint16_t level, uint32_t apply) = 0;
  // The last two arguments are always 0.
  virtual void PinLevelSet(PIN_NAME_E pin, PIN_LEVEL_E level, uint32_t a, uint32_t b) = 0;
  // Nonzero: the user asked to stop.
  virtual uint32_t SysEvtChk() = 0;
  virtual void PinConfigure(PIN_NAME_E pin, uint32_t mode, uint32_t idle_level) = 0;
  // Waits the given number of microseconds.
  virtual void Wait(uint32_t micros) = 0;
  virtual void OTPSequenceBegin(uint32_t arg) = 0;
  // Board base address; stored only.
  virtual BusAddr BaseAddrGet() = 0;
  // The all-socket (gang) data port.
  virtual BusAddr GangSktBaseAddrGet() = 0;
  // The 16-bit compare-value and compare-mask registers.
  virtual BusAddr CompareDataRegAddrGet() = 0;
  virtual BusAddr CompareMaskRegAddrGet() = 0;

 protected:
  ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
 public:
  // 0x12: the image size in bytes as a decimal text. The text stays valid for the job.
  virtual const char* InfoStringGet(uint32_t id) = 0;
  // 8: byte order of 16-bit image words.
  virtual bool OptionGet(uint32_t id) = 0;
  // The one-socket data port.
  virtual BusAddr SingleSktBaseAddrGet() = 0;
  virtual void PinSetupBegin(uint32_t arg) = 0;
  // mask: bit d for DUT d (socket 4 - d); bits 4-7 are timeout flags. Returns false when
  // the operation is to end with its failure code.
  virtual bool SocketFailReport(AlgorithmTypes::DEV_OP_E op, uint8_t mask, uint32_t address,
                                uint16_t data) = 0;
  // kind 0: erase selection, kind 1: program, verify and read. false: skip the sector.
  virtual bool SectorSelectGet(uint32_t kind, uint32_t sector) = 0;
  // Stages a change; SectorSelectCommit (or the host's next operation) applies it.
  virtual void SectorSelectSet(uint32_t kind, uint32_t sector, uint32_t selected) = 0;
  virtual void AccessTimingSet(uint32_t value) = 0;
  // null when refused.
  virtual void* MemAlloc(uint32_t bytes) = 0;
  virtual void MemFree(void* p) = 0;
  // false when the setting is missing; *value is then left untouched.
  virtual bool SFValueGet(const char* name, uint32_t* value) = 0;
  virtual bool SFStringGet(const char* name, char** value) = 0;
  // One event-log line.
  virtual void EvtLogPost(const char* text) = 0;
  virtual bool PinValid(PIN_NAME_E pin) = 0;
  // Aborts the running operation; never returns to the caller.
  [[noreturn]] virtual void ExceptionThrow(uint32_t code, uint16_t line, const char* file,
                                           const char* message) = 0;
  // state 1 on, 4 off; socket 1-4.
  virtual void SocketStateSet(uint32_t state, uint32_t socket) = 0;
  // Word 0: the host's operation code (3 Program, 10 the verify after it, 13 a verify
  // walking the read blocks).
  virtual uint32_t* CurrentOpGet() = 0;
  // 1 = active.
  virtual uint32_t SocketStateGet(uint16_t socket) = 0;
  // Work space that persists between the operations of one job; returns its size.
  virtual uint32_t WorkSpaceGet(void** space) = 0;
  // Copies image bytes from offset into *dest (which the caller presets; never
  // repointed); returns the number copied, short at the image end.
  virtual uint32_t ImageBufGet(uint32_t offset, uint8_t** dest, uint32_t bytes) = 0;
  // 1 before a page read, 2 after.
  virtual void ReadAccessSet(uint32_t phase) = 0;
  virtual BusAddr FPGARegAddrGet(uint32_t id) = 0;
  // false at the start of the factory scan, true at its end.
  virtual void BBScanDoneSet(bool done) = 0;
  virtual void DevicePoweredSet(bool powered) = 0;
  virtual void SectorSelectCommit() = 0;
  // 1 = program job.
  virtual uint32_t JobTypeGet() = 0;
  virtual bool MassStorageCtrl(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c) = 0;

 protected:
  ~FlashProgAPI() = default;
};
