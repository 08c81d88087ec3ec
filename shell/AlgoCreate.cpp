#include "AlgoCreate.h"

#include "DeviceDef.h"

namespace {

// Without an engine this build has no algorithm to offer: a failed load.
FlashAlg64* NoAlgorithm(DEVPARMS*, DEVPINS*, DEVSECTORS*, const StdNandParamsPins*, const TDeviceIdArray*, bool) {
  return nullptr;
}

constinit AlgoFactory g_factory = NoAlgorithm;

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
