// The device definition's factory: this build's algorithm object, placed in
// LM_Phapi's object buffer, or null when it could not be placed.
#pragma once

#include "DeviceRecords.h"
#include "FlashAlg64.h"

// Builds an algorithm from the device records (the last argument: 8-bit marking).
using AlgoFactory = FlashAlg64* (*)(DEVPARMS*, DEVPINS*, DEVSECTORS*, const StdNandParamsPins*,
                                    const TDeviceIdArray*, bool);

// The host view of a new algorithm, or null.
HBAlgorithm* AlgoCreate();

// The factory AlgoCreate calls; answers the one it replaces. Tests put their own
// algorithm here.
AlgoFactory AlgoFactorySet(AlgoFactory factory);
AlgoFactory AlgoFactoryGet();
