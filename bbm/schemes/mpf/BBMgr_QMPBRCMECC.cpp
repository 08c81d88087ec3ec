/*
 * Each call passes straight to BBMgr_QualcommMPF, and its Initialize result is returned unchanged,
 * so a change to that base alters this scheme too. The module line registers Construct as the
 * factory.
 */
#include "BBMgr_QMPBRCMECC.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_QMP_BRCM_ECC::BBMgr_QMP_BRCM_ECC(BB_SCHEME_CTOR_PARAMS) : BBMgr_QualcommMPF(BB_SCHEME_CTOR_ARGS) {
  dbgprintf("BBMgr_QMP_BRCM_ECC construct\n");
}

BBMgr_QMP_BRCM_ECC::~BBMgr_QMP_BRCM_ECC() { dbgprintf("BBMgr_QMP_BRCM_ECC Destruct()\n"); }

BadBlockMgr* BBMgr_QMP_BRCM_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_QMP_BRCM_ECC>(params);
}

bool BBMgr_QMP_BRCM_ECC::Initialize() {
  dbgprintf("BBMgr_QMP_BRCM_ECC Initialize()\n");
  return BBMgr_QualcommMPF::Initialize();
}

BB_SCHEME_MODULE(231, "QMP with BRCM ECC", BBMgr_QMP_BRCM_ECC::Construct)
