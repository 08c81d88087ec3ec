#include "BBMgr_NFC_ECC_Multiple_Partition.h"

#include "BBSchemeRegistry.h"

BBMgr_NFC_ECC_Multiple_Parition::BBMgr_NFC_ECC_Multiple_Parition(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_NfcMarks(THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_NFC_ECC_Multiple_Parition::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_NFC_ECC_Multiple_Parition>(params);
}

BB_SCHEME_MODULE(129, "NFC MPF", BBMgr_NFC_ECC_Multiple_Parition::Construct)
