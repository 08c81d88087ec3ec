#include "Alg64.h"

DEVSECTORGROUPS* Alg64::GetDevSectorGroups() { return m_DevSectorGroups_p; }
DEVPARMS_64* Alg64::GetDevParms64() { return m_DevParms64_p; }
Alg64::~Alg64() = default;
