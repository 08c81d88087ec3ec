#include "FlashAlg.h"

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "SourceFile.h"

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors)
    : FlashAlg(parms, pins, sectors, ALGO_TYPE_FLASHALG) {}

FlashAlg::FlashAlg(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, ALGO_TYPE_E type)
    : HBAlgorithm(parms, pins, type, PROG_API_TYPE_FLASHPROGAPI), m_DevSectors_p(sectors) {}

FlashAlg::~FlashAlg() = default;

void FlashAlg::ProgApiPtrSet(ProgAPI* p) {
  // Kept before the registration, which may raise: the host's next operation then
  // meets the same error through its own host pointer.
  m_FlashProgAPI_p = static_cast<FlashProgAPI*>(p);
  HBAlgorithm::ProgApiPtrSet(p);
}

int FlashAlg::NotSupported(uint16_t line, const char* file, int value) {
  // Before ALG_API_SIG there is no host of our own: the hardware services trace it.
  if (m_FlashProgAPI_p) {
    m_FlashProgAPI_p->ExceptionThrow(ERR_NOT_SUPPORTED, line, file, nullptr);
  } else {
    LM_Phapi::ExceptionThrow(ERR_NOT_SUPPORTED, line, file, nullptr);
  }
  return value;
}

void FlashAlg::PowerUp() { ALG_NOT_SUPPORTED(0); }
void FlashAlg::PowerDown() { ALG_NOT_SUPPORTED(0); }

int FlashAlg::IDCheck() { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::BlankCheck() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg::Erase() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg::Program() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg::Protect() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg::Verify() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
DEVSECTORS* FlashAlg::GetDevSectors() { return m_DevSectors_p; }
uint32_t FlashAlg::GetNumSectors() { return m_DevParms_p->num_sectors; }
int FlashAlg::Read() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg::Function1(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::Function2(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::Function3(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::Op1(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::Op2(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::Op3(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::EraseBlock(int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::ProgramBlock(int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg::ProtectBlock(int) { return ALG_NOT_SUPPORTED(0); }
