// The device definition's factory: this build's algorithm object, placed in LM_Phapi's
// object buffer, or null when it could not be placed.
#pragma once

#include "DeviceRecords.h"
#include "FlashAlg64.h"

// Builds an algorithm from the device records; the flag asks for 8-bit bad-block marking.
// Answers null when the object could not be placed.
using AlgoFactory = FlashAlg64* (*)(DEVPARMS*, DEVPINS*, DEVSECTORS*, const StdNandParamsPins*,
                                    const TDeviceIdArray*, bool);

// The factory called with this build's records and false; the host view of the new
// object (its FlashAlg base), or null.
HBAlgorithm* AlgoCreate();

// The factory AlgoCreate calls, the engine's at start (null: none, a failed load);
// answers the one it replaces.
AlgoFactory AlgoFactorySet(AlgoFactory factory);
