#include "ModuleReset.h"

#include "LM_Phapi.h"
#include "StdNand.h"

void ModuleTestReset() {
  LM_Phapi::TestReset();
  StdNandTestReset();
}
