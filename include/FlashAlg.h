// The flash-algorithm interface. Every operation a class does not implement reports
// ERR_NOT_SUPPORTED (no message) through the host and then returns its default value,
// which is reached only when the report returns.
#pragma once

#include <cstdint>

#include "HBAlgorithm.h"
#include "SourceFile.h"

class FlashAlg : public HBAlgorithm {
 public:
  // Type 2, interface kind 2.
  FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors);

  // Keeps p as the FlashProgAPI host too, then registers it (HBAlgorithm).
  void ProgApiPtrSet(ProgAPI* p) override;
  void PowerUp() override;
  void PowerDown() override;

  // Pass (nonzero) or fail (0).
  virtual int IDCheck();
  // Device operations answer an ALG_RESULT_E code.
  virtual int BlankCheck();
  virtual int Erase();
  virtual int Program();
  virtual int Protect();
  virtual int Verify();
  virtual DEVSECTORS* GetDevSectors();
  // DEVPARMS' num_sectors.
  virtual uint32_t GetNumSectors();
  virtual int Read();
  virtual int Function1(void* arg, int n);
  virtual int Function2(void* arg, int n);
  virtual int Function3(void* arg, int n);
  virtual int Op1(void* arg, int n);
  virtual int Op2(void* arg, int n);
  virtual int Op3(void* arg, int n);
  virtual int EraseBlock(int block);
  virtual int ProgramBlock(int block);
  virtual int ProtectBlock(int block);
  // The slot after ProtectBlock: how algorithms of types 3 and 4 are destroyed.
  virtual ~FlashAlg();

 protected:
  // For derived algorithms: their own type, interface kind 2.
  FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, ALGO_TYPE_E type);

  // Reports ERR_NOT_SUPPORTED from the default at file and line and answers value.
  // Without a host the report is traced and returns.
  int NotSupported(uint16_t line, const char* file, int value);

  FlashProgAPI* m_FlashProgAPI_p = nullptr;
  DEVSECTORS* m_DevSectors_p;
};

// A "not supported" default names its own source module and line.
#define ALG_NOT_SUPPORTED(value) NotSupported(__LINE__, THIS_MODULE, (value))
