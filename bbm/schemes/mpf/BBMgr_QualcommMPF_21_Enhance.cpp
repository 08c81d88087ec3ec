// Scheme 266, "QMP v2.1 Enhance": scheme 115 under its own id.
#include "BBMgr_QualcommMPF_21.h"
#include "BBSchemeRegistry.h"

BB_SCHEME_MODULE(266, "QMP v2.1 Enhance", BBMgr_QualcommMPF_21::Construct)
