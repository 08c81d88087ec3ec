// Scheme 181: the Skip scheme under its own id and name.
#include "BBMgr_Skip.h"
#include "BBSchemeRegistry.h"

BB_SCHEME_MODULE(181, "Skip with Atmel BBM Largepage", BBMgr_Skip::Construct)
