// Driver of the programmer's FPGA NAND interface.
//
// It finds the interface's registers through the host, recognises the FPGA version and
// what it offers, assigns the NAND control pins, drives chip enable per socket and offers
// the processor-driven data path: command, address and data cycles through the gang data
// port, per-socket data through the four per-DUT data registers, and gang compares that
// count bit errors per DUT. The page state machine, its page buffers and the mass-storage
// stream of the accelerated FPGAs are the second half of the same class.
//
// A DUT index d (0 to 3) is bit d of every socket mask and sits in socket 4 - d. Every
// register address is a bus address, accessed at the register's width.
//
// Caller's contract: one thread, one operation at a time. Sequences that must not be
// interrupted are bracketed by the caller. Every raise goes through the host's
// ExceptionThrow and does not return.
#pragma once

#include <cstdint>

#include "AlgorithmTypes.h"
#include "ProgAPI.h"
#include "bus/Bus.h"
#include "bus/BusAddr.h"

// The state machine's geometry and timing, filled by the engine (DeviceRecords.h).
struct NAND_API_PARMS;

// Test only: the self test's values back to their start (the module's test reset).
void NANDHardwareAPITestReset();

// 1 << (pin - 160) for the address-bus pins 160 to 191, else 0.
constexpr uint32_t GetAdxRegValue(PIN_NAME_E pin) {
  return pin >= 160 && pin <= 191 ? uint32_t{1} << (pin - 160) : 0;
}

class NANDHardwareAPI {
 public:
  // Places a new object in the hardware services' object buffer; null when refused.
  static NANDHardwareAPI* CreateObj();
  // Runs the destructor and pops one element of the object buffer.
  void DeleteObj();

  NANDHardwareAPI();
  // Restores the hardware defaults; a raise on the way is traced, never passed on.
  virtual ~NANDHardwareAPI();
  NANDHardwareAPI(const NANDHardwareAPI&) = delete;
  NANDHardwareAPI& operator=(const NANDHardwareAPI&) = delete;

  // Register discovery, version recognition, the self tests of an accelerated FPGA and
  // the bit-error settings. Returns 1 for a null host, else 0. Raises ERR_CONFIG for a
  // register or port the host has no address for, ERR_RUNTIME for an FPGA older than
  // version 8 or a bit-error setting out of range, ERR_ASSERT for an obsolete revision
  // or a failed self test.
  int Initialize(FlashProgAPI* host, bool legacyMode);

  bool SpeedUpInstalled() const { return m_SMPresent; }
  // Per-DUT chip enables and external pins: state machine from revision 5 on.
  bool IsDUTSpecificCESupported() const { return m_SMPresent && m_Revision >= 5; }
  // The mass-storage stream.
  bool IsZKSupported() const { return m_ZKRevision >= 2 || m_FPGAVersion == 0xF117; }

  // Assigns the control pins and configures them at the host. Raises ERR_NOT_SUPPORTED
  // for a pin the FPGA cannot route, ERR_ASSERT for legacy pins other than WE 166, OE 167,
  // ALE 165, CLE 164.
  void InitPins(PIN_NAME_E ce, PIN_NAME_E we, PIN_NAME_E oe, PIN_NAME_E ale, PIN_NAME_E cle);
  // In legacy mode the CE pin is the control register's per-DUT bits; a level other than
  // 0 or 1 there is ERR_RUNTIME. Every other pin goes to the host.
  void PinSet(PIN_NAME_E pin, PIN_LEVEL_E level);

  void SetCLE(bool on) { SetControlBits(m_CLEMask, on); }
  void SetALE(bool on) { SetControlBits(m_ALEMask, on); }
  // One address cycle with its own byte per DUT (values[d] for DUT d). The per-DUT data
  // registers end at 0 and the data-select register at its previous value.
  void AddrWriteSet(const uint16_t* values);

  // Each byte to the gang port, as one 16-bit write.
  void DataWriteBuff8(const uint8_t* data, uint32_t bytes);
  // Each 16-bit bus word to the gang port; word k is data[2k] (D15-D8) and data[2k + 1].
  void DataWriteBuff16(const uint8_t* data, uint32_t words);

  // Plain gang compares: the OR of every element's mismatch mask (bit d: DUT d differs).
  uint32_t DataCompareBuff8(const uint8_t* data, uint32_t bytes);
  uint32_t DataCompareBuff16(const uint8_t* data, uint32_t words);
  // Gang compares counting bit errors per DUT (bits 0-7 of a byte, 0-15 of a word) up to
  // `allowed`. Bit d of the result: DUT d's count exceeds it. With `records` (four
  // entries), records[d] is set when DUT d's count first exceeds the allowance: the
  // element index in bits 0-23, the count, saturated at 255, in bits 24-31; the entries
  // of the other DUTs are left as they are.
  uint32_t DataCompareBuff8(const uint8_t* data, uint32_t bytes, int allowed, uint32_t* records);
  uint32_t DataCompareBuff16(const uint8_t* data, uint32_t words, int allowed, uint32_t* records);

  // Legacy mode only (nothing otherwise): drives value onto the data pins (drive) or
  // reads the gang port once (not drive), with the pin-control register's drive bit set
  // around it. The control register's drive bit stays set.
  void SetDataPins(uint16_t value, bool drive);

  // Need IsDUTSpecificCESupported, else ERR_ASSERT. ExtPinSet raises ERR_ARG_RANGE for a
  // pin without an external output or a level other than 0 or 1.
  void ExtPinEnable(bool enable);
  void ExtPinSet(PIN_NAME_E pin, PIN_LEVEL_E level, uint8_t value);

  // State-machine registers back to 0, the machine reset, the external pins off, all
  // checked (ERR_ASSERT).
  void SetFPGADefaults();
  // Legacy mode off, chip-select wait states and host access timing back to their
  // defaults, the legacy mode bit cleared; with a state machine the bus taken back from
  // it and the machine reset. Nothing without a host. An unknown board raises
  // ERR_BOARD_TYPE on the way, a machine that does not reset ERR_ASSERT.
  void RestoreHWDefaults();

  [[noreturn]] void ExceptionThrow(uint32_t code, uint16_t line, const char* file, const char* message);

  // Self tests of the accelerated FPGAs (registers, then the page buffers).
  void FPGARegisterTest();
  void FPGATest_BRAM();

  // The page state machine and the mass-storage stream. Caller's contract: the bus is
  // handed to the machine (SM_SetSwitchMask) before a start and taken back
  // (SM_ResetSwitchMask, which raises nothing) before any processor-driven cycle; a
  // start only after the previous result was taken. CopyData2BRAM stores byte n of
  // the data as byte n of the buffer; a last partial word is padded with 0xFF.
  // SM_ProgData_GetResult: 0, 0xFF for a machine that never finished, or
  // (1 << d) | (0x10 << d) for DUTs that failed or stayed busy. SM_VerData_GetResult:
  // the failing-DUT mask; an invalid compare result raises ERR_ASSERT. GetBitErrStatus
  // adds each record's counts into errs[row][d] (rows below 16, saturating at 255).
  void SM_InitNandParameters(const NAND_API_PARMS* params);
  void SM_Clear();
  void SM_SetNandAddr(const uint32_t* addr, bool slot1);
  void CopyData2BRAM(const uint8_t* data, bool second, uint32_t bytes);
  void SM_DataWriteBuff8(uint32_t words, bool second);
  int SM_DataCompareBuff8(uint32_t words, bool second, bool fresh);
  uint32_t SM_ProgData_GetResult();
  uint32_t SM_VerData_GetResult();
  void SM_SetInterleavedVerify(bool on);
  void SM_SetSwitchMask(int mux, int input);
  void SM_ResetSwitchMask();
  void ZK_DataInputSel(int input);
  void ZK_SetBRAM_Mux(int mux);
  uint32_t GetBitErrStatus(uint8_t (*errs)[4], uint16_t mainBytes);
  void ZK_StartOp(AlgorithmTypes::DEV_OP_E op, uint32_t words, uint32_t ringOffset, bool fresh,
                  bool setLength, bool second);
  void SD_MassStorageWaitDone();
  void SD_MassStorageLoad(int pages);
  void SD_MassStorageLoad(bool upperHalf);
  void SD_MassStorageSetNumPages(int pages);
  void ZK_MassStorageSetAddrWrapMode(int on);
  uint32_t ZK_MassStorageGetCurrentBRAMBuffer();
  void ZK_MassStorageSetBRAMAddr(uint32_t addr);
  void ZK_CopyBRAMBuffer(uint8_t* dest, uint32_t bytes, uint32_t offset, bool setLength);
  void ZK_Reset();

  // Per-sector bit-error counts: the record buffer of versions 0xF116 and 0xF117.
  bool HasBitErrRecordBuffer() const { return m_BIT_ERR_RECORD_p != 0; }

  // Registers, in the order they are kept.
  BusAddr m_SingleSktPort = 0;     // reads the socket the FPGA selects for reading
  BusAddr m_GangSktPort = 0;       // 16-bit; writes every enabled socket, reads mismatch masks
  BusAddr m_CompareDataReg = 0;    // 16-bit compare value
  BusAddr m_ControlReg = 0;        // 32-bit, id 4
  BusAddr m_DutDataReg[4] = {};    // 16-bit, ids 0-3
  BusAddr m_ReadBackReg[4] = {};   // 16-bit, ids 13-16: each DUT's word at the last read
  BusAddr m_DataSelReg = 0;        // 16-bit, id 7
  BusAddr m_ModeReg = 0;           // 16-bit, id 26
  BusAddr m_StrobeReg = 0;         // 16-bit, id 21
  BusAddr m_PinCtrlReg = 0;        // 32-bit, id 8
  BusAddr m_PinLevelReg = 0;       // 16-bit, id 9
  BusAddr m_ExtPinFlagsReg = 0;    // 16-bit, id 5
  BusAddr m_ExtPinOutReg = 0;      // 32-bit, id 27
  // State machine and streaming, derived from the control register's address.
  BusAddr m_FPGA_BRAM_p = 0;       // page buffer 0
  BusAddr m_SM_ADDR_BUF_p = 0;     // two address slots
  BusAddr m_FPGA_BRAM3_p = 0;      // the second page buffer
  BusAddr m_SM_CTRL_REG = 0;
  BusAddr m_SM_COUNT_REG = 0;      // configuration
  BusAddr m_SM_START_ADDR_REG = 0; // length
  BusAddr m_SM_COMP_Q_REG = 0;
  BusAddr m_SM_DATA_MASK_REG = 0;
  BusAddr m_SM_PIN_FLAGS_REG = 0;
  BusAddr m_SM_STROBE_FLAGS_REG = 0;
  BusAddr m_SM_PIN_ROUTE_REG = 0;
  BusAddr m_SM_BIT_ERR_REG = 0;
  BusAddr m_SM_BUSYWAIT_REG = 0;
  BusAddr m_ZK_BUF2_OFFSET_REG = 0;
  BusAddr m_ZK_BRAM_ADDR_REG = 0;
  BusAddr m_BIT_ERR_RECORD_p = 0;  // 0 on versions without one
  BusAddr m_MS_CTRL_REG = 0;
  BusAddr m_MS_LENGTH_REG = 0;
  BusAddr m_MS_LENGTH2_REG = 0;
  BusAddr m_ZK_RING_p = 0;

  uint32_t m_ALEMask = 0, m_CLEMask = 0;       // control-register bits of ALE and CLE
  uint32_t m_PinFlags = 0, m_StrobeKinds = 0;  // routing bits for the state machine
  FlashProgAPI* m_flashapi_p = nullptr;
  PIN_NAME_E m_pinCE = PIN_NONE, m_pinWE = PIN_NONE, m_pinOE = PIN_NONE, m_pinALE = PIN_NONE,
             m_pinCLE = PIN_NONE;
  uint16_t m_FPGAVersion = 12;
  uint8_t m_Revision = 0;
  uint8_t m_ZKRevision = 0;                    // streaming revision
  uint8_t m_BusWidth = 8;
  bool m_LegacyMode = false;
  bool m_SMPresent = false;
  uint8_t m_ErrBitsAllowedPerSector = 0;
  uint8_t m_SectorStructure = 0;
  // Kept for the state machine by SM_InitNandParameters.
  uint32_t m_DataMask = 0;
  uint32_t m_Buf2OffsetField = 0;
  uint32_t m_ZKHalfSize = 0;
  uint32_t m_PageWords = 0;  // the page the bit-error records belong to

 private:
  void SetControlBits(uint32_t mask, bool on) {
    const uint32_t v = bus::Read32(m_ControlReg);
    bus::Write32(m_ControlReg, on ? v | mask : v & ~mask);
  }
  // The state machine's block: the control register's address with its low half cleared.
  BusAddr BlockBase() const { return m_ControlReg & 0xFFFF0000u; }
  BusAddr RegisterAddr(uint32_t id);
  BusAddr PortAddr(BusAddr addr, const char* name);
  void RecogniseVersion();
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void RaiseF(uint32_t code, uint16_t line, const char* file, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  void RequireDUTSpecificCE(uint16_t line, const char* file);
  // The state-machine half's helpers.
  bool StreamingFPGA() const;
  void ReadBitErrSettings();
  void SetSMLength(uint32_t words, bool second);
  void PulseSMReset();
  uint32_t SMWaitIdle(int32_t polls);
  uint32_t SMTimeoutMask(const char* op, uint32_t control);
};
