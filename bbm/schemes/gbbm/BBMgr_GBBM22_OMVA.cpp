#include "BBMgr_GBBM22_OMVA.h"

#include "BBSchemeRegistry.h"
#include "ose/dbgprintf.h"

BBMgr_GBBM22_OMVA::BBMgr_GBBM22_OMVA(BB_SCHEME_CTOR_PARAMS) : BBMgr_Gbbm22Family(true, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GBBM22_OMVA::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_GBBM22_OMVA>(params); }

BBMgr_GBBM22_OMVA::~BBMgr_GBBM22_OMVA() { dbgprintf("BBMgr_GBBM22_OMVA: dtor\n"); }

BB_SCHEME_MODULE(112, "OMVA GBBM v2.2", BBMgr_GBBM22_OMVA::Construct)
