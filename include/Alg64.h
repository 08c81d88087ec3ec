// The 64-bit device view: sector groups and the 64-bit parameters.
#pragma once

#include "DeviceRecords.h"

class Alg64 {
 public:
  Alg64(DEVSECTORGROUPS* groups, DEVPARMS_64* parms64) : m_DevSectorGroups_p(groups), m_DevParms64_p(parms64) {}

  virtual DEVSECTORGROUPS* GetDevSectorGroups();
  virtual DEVPARMS_64* GetDevParms64();
  virtual ~Alg64();

 protected:
  DEVSECTORGROUPS* m_DevSectorGroups_p;
  DEVPARMS_64* m_DevParms64_p;
};
