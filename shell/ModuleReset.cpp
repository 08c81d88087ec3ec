#include "ModuleReset.h"

#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "StdNand.h"

void ModuleTestReset() {
  LM_Phapi::TestReset();
  StdNandTestReset();
  NANDHardwareAPITestReset();
}
