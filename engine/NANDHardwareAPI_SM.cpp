// The page state machine, its self tests and the mass-storage stream of the accelerated
// FPGAs. Not built yet: each operation reports itself as not supported. Nothing reaches
// them on a standard FPGA.
#include "ErrorCodes.h"
#include "NANDHardwareAPI.h"
#include "SourceFile.h"

#define NAND_NOT_BUILT(name) RaiseF(ERR_NOT_SUPPORTED, __LINE__, THIS_MODULE, "%s", "NANDHardwareAPI::" name)

void NANDHardwareAPI::SetFPGADefaults() { NAND_NOT_BUILT("SetFPGADefaults"); }
void NANDHardwareAPI::FPGARegisterTest() { NAND_NOT_BUILT("FPGARegisterTest"); }
void NANDHardwareAPI::FPGATest_BRAM() { NAND_NOT_BUILT("FPGATest_BRAM"); }
void NANDHardwareAPI::SM_InitNandParameters(const NAND_API_PARMS*) { NAND_NOT_BUILT("SM_InitNandParameters"); }
void NANDHardwareAPI::SM_Clear() { NAND_NOT_BUILT("SM_Clear"); }
void NANDHardwareAPI::SM_SetNandAddr(const uint32_t*, bool) { NAND_NOT_BUILT("SM_SetNandAddr"); }
void NANDHardwareAPI::CopyData2BRAM(const uint8_t*, bool, uint32_t) { NAND_NOT_BUILT("CopyData2BRAM"); }
void NANDHardwareAPI::SM_DataWriteBuff8(uint32_t, bool) { NAND_NOT_BUILT("SM_DataWriteBuff8"); }
int NANDHardwareAPI::SM_DataCompareBuff8(uint32_t, bool, bool) { NAND_NOT_BUILT("SM_DataCompareBuff8"); }
uint32_t NANDHardwareAPI::SM_ProgData_GetResult() { NAND_NOT_BUILT("SM_ProgData_GetResult"); }
uint32_t NANDHardwareAPI::SM_VerData_GetResult() { NAND_NOT_BUILT("SM_VerData_GetResult"); }
void NANDHardwareAPI::SM_SetInterleavedVerify(bool) { NAND_NOT_BUILT("SM_SetInterleavedVerify"); }
void NANDHardwareAPI::SM_SetSwitchMask(int, int) { NAND_NOT_BUILT("SM_SetSwitchMask"); }
void NANDHardwareAPI::SM_ResetSwitchMask() { NAND_NOT_BUILT("SM_ResetSwitchMask"); }
void NANDHardwareAPI::ZK_DataInputSel(int) { NAND_NOT_BUILT("ZK_DataInputSel"); }
void NANDHardwareAPI::ZK_SetBRAM_Mux(int) { NAND_NOT_BUILT("ZK_SetBRAM_Mux"); }
uint32_t NANDHardwareAPI::GetBitErrStatus(uint8_t (*)[4], uint16_t) { NAND_NOT_BUILT("GetBitErrStatus"); }
void NANDHardwareAPI::ZK_StartOp(AlgorithmTypes::DEV_OP_E, uint32_t, uint32_t, bool, bool, bool) {
  NAND_NOT_BUILT("ZK_StartOp");
}
void NANDHardwareAPI::SD_MassStorageWaitDone() { NAND_NOT_BUILT("SD_MassStorageWaitDone"); }
void NANDHardwareAPI::SD_MassStorageLoad(int) { NAND_NOT_BUILT("SD_MassStorageLoad"); }
void NANDHardwareAPI::SD_MassStorageLoad(bool) { NAND_NOT_BUILT("SD_MassStorageLoad"); }
void NANDHardwareAPI::SD_MassStorageSetNumPages(int) { NAND_NOT_BUILT("SD_MassStorageSetNumPages"); }
void NANDHardwareAPI::ZK_MassStorageSetAddrWrapMode(int) { NAND_NOT_BUILT("ZK_MassStorageSetAddrWrapMode"); }
uint32_t NANDHardwareAPI::ZK_MassStorageGetCurrentBRAMBuffer() { NAND_NOT_BUILT("ZK_MassStorageGetCurrentBRAMBuffer"); }
void NANDHardwareAPI::ZK_MassStorageSetBRAMAddr(uint32_t) { NAND_NOT_BUILT("ZK_MassStorageSetBRAMAddr"); }
void NANDHardwareAPI::ZK_CopyBRAMBuffer(uint8_t*, uint32_t, uint32_t, bool) { NAND_NOT_BUILT("ZK_CopyBRAMBuffer"); }
void NANDHardwareAPI::ZK_Reset() { NAND_NOT_BUILT("ZK_Reset"); }
