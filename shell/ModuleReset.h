// Test only: returns the module's process-wide state to what the static initialisers
// leave, so that one process can run the module more than once. Nothing of the module
// may be alive (no algorithm object, no scheme) when it runs.
#pragma once

void ModuleTestReset();
