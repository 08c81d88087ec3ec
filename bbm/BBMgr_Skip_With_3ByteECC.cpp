// Scheme 278: the Skip scheme under its own id and name.
#include "BBMgr_Skip.h"
#include "BBSchemeRegistry.h"

BB_SCHEME_MODULE(278, "Skip With 3 ByteECC", BBMgr_Skip::Construct)
