#include "FlashAlg64.h"

FlashAlg64::FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, ALGO_TYPE_E type,
                       DEVSECTORGROUPS* groups, DEVPARMS_64* parms64)
    : FlashAlg(parms, pins, sectors, type), Alg64(groups, parms64) {}

FlashAlg64::~FlashAlg64() = default;

int FlashAlg64::Program(ImagePageInfo&) { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::Verify(ImagePageInfo&) { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::VerifySecProt() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::Read(ImagePageInfo&) { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::ReadSecProt() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
void FlashAlg64::PowerUp() { ALG_NOT_SUPPORTED(0); }
void FlashAlg64::PowerDown() { ALG_NOT_SUPPORTED(0); }
int FlashAlg64::IDCheck() { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::BlankCheck() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::Erase() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::Protect() { return ALG_NOT_SUPPORTED(ALG_ADDRESS_FAIL); }
int FlashAlg64::Function1(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::Function2(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::Function3(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::Op1(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::Op2(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::Op3(void*, int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::EraseBlock(int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::ProgramBlock(int) { return ALG_NOT_SUPPORTED(0); }
int FlashAlg64::ProtectBlock(int) { return ALG_NOT_SUPPORTED(0); }
