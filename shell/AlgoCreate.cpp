#include "AlgoCreate.h"

#include "DeviceDef.h"
#include "StdNand_AutoID.h"

namespace {

// This build's algorithm: the engine that picks the identification set at power-up.
FlashAlg64* EngineAlgorithm(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            const TDeviceIdArray* ids, bool use8BitMarking) {
  StdNand_AutoID* engine = StdNand_AutoID::CreateObj(parms, pins, sectors, params, ids, use8BitMarking);
  // The host's sector table lists fewer sectors than the device has.
  if (engine && sectors == DeviceDef::_sects) engine->SectorTableEntriesSet(DeviceDef::kSectEntries);
  return engine;
}

// No algorithm to offer: a failed load.
FlashAlg64* NoAlgorithm(DEVPARMS*, DEVPINS*, DEVSECTORS*, const StdNandParamsPins*, const TDeviceIdArray*, bool) {
  return nullptr;
}

constinit AlgoFactory g_factory = EngineAlgorithm;

}  // namespace

HBAlgorithm* AlgoCreate() {
  using namespace DeviceDef;
  FlashAlg64* alg = g_factory(&_parms, &_pins, _sects, &alg_params, &tDevIDArray, false);
  // The host holds the object by the HBAlgorithm inside its FlashAlg base.
  return alg ? static_cast<FlashAlg*>(alg) : nullptr;
}

AlgoFactory AlgoFactorySet(AlgoFactory factory) {
  const AlgoFactory old = g_factory;
  g_factory = factory ? factory : NoAlgorithm;
  return old;
}
