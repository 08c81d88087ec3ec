#include "ModuleReset.h"

#include "LM_Phapi.h"

void ModuleTestReset() { LM_Phapi::TestReset(); }
