// This build's device: a 1-Gbit, x16, 1.8-V NAND chip of 1024 blocks of 64 pages of
// 1024 + 32 words, recognised by three identification sets.
//
// _parms is mutable: identification-set selection rewrites its maker and device ids and
// its option words at every power-up. The other records are read only.
#pragma once

#include <cstdint>

#include "DeviceRecords.h"

namespace DeviceDef {

extern DEVPARMS _parms;
extern const StdNandParamsPins alg_params;
extern DEVPINS _pins;

// The host's sector table holds the first and the last block only, although
// _parms.num_sectors is 1024; readers stop at kSectEntries.
constexpr uint32_t kSectEntries = 2;
extern DEVSECTORS _sects[kSectEntries];

extern const TDeviceIdTable tMTI_IdTable;
extern const TDeviceIdTable tSAM_IdTable;
extern const TDeviceIdTable tYARV_IdTable;
// Fills the unused slots; never tried, as the count stops before it.
extern const TDeviceIdTable tDUMMY_IdTable;
extern const TDeviceIdArray tDevIDArray;

}  // namespace DeviceDef
