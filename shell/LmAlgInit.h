// The load module's application process.
#pragma once

// Process entry (name "lm_alg_main", priority 13, stack 4000): runs LmAlgInit, which
// never returns.
extern "C" void lm_alg_main();

// Builds the algorithm, exchanges the host-services pointer for the algorithm's host
// view on ALG_API_SIG, then answers every ALG_DESTRUCT_SIG (destroying the object the
// first time); any other signal is traced and freed. When the algorithm cannot be
// built, ALG_API_SIG is never answered: the host's sign of a failed load.
[[noreturn]] void LmAlgInit();
