#include "LmAlgInit.h"

#include "AlgSignals.h"
#include "AlgoCreate.h"
#include "HBAlgorithm.h"
#include "HostAbort.h"
#include "ose/dbgprintf.h"

namespace {

const SIGSELECT kApiSigOnly[] = {1, ALG_API_SIG};
const SIGSELECT kAnySig[] = {0};

// A host abort raised on this process would end it and leave the host waiting for an
// answer that never comes; it is traced here and the signal is answered as usual.
void TraceAbort(const char* call, const HostAbort& abort) {
  dbgprintf("LmAlgInit(): %s aborted: error %u at %s line %u%s%s\n", call, static_cast<unsigned>(abort.code),
            abort.file.c_str(), static_cast<unsigned>(abort.line), abort.has_message ? ": " : "",
            abort.message.c_str());
}

HBAlgorithm* Create() {
  try {
    return AlgoCreate();
  } catch (const HostAbort& abort) {
    TraceAbort("AlgoCreate", abort);
    return nullptr;
  }
}

}  // namespace

extern "C" void lm_alg_main() {
  LmAlgInit();
  stop(current_process());
}

void LmAlgInit() {
  HBAlgorithm* alg = Create();
  if (!alg) {
    dbgprintf("LmAlgInit():  Unable to create algorithm.\n");
  } else {
    union SIGNAL* sig = receive(kApiSigOnly);
    if (sig->sigNo == ALG_API_SIG) {
      dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
      try {
        alg->ProgApiPtrSet(sig->algApiSig.progApi_p);
      } catch (const HostAbort& abort) {
        // The object stands; the host's next operation meets the error again.
        TraceAbort("ProgApiPtrSet", abort);
      }
      union SIGNAL* reply = alloc(sizeof(AlgApiSig), ALG_API_SIG);
      reply->algApiSig.hbAlg_p = alg;
      send(&reply, sender(&sig));
      dbgprintf("LmAlgInit():  Sent ptr to HBAlgorithm.\n");
    } else {
      dbgprintf("LmAlgInit():  Received unknown signal.\n");
    }
    free_buf(&sig);
  }

  for (;;) {
    union SIGNAL* sig = receive(kAnySig);
    if (sig->sigNo == ALG_DESTRUCT_SIG) {
      if (alg) {
        HBAlgorithm* doomed = alg;
        alg = nullptr;
        try {
          HBAlgorithm::AlgorithmDestruct(doomed);
        } catch (const HostAbort& abort) {
          TraceAbort("AlgorithmDestruct", abort);
        }
      }
      union SIGNAL* reply = alloc(sizeof(AlgDestructSig), ALG_DESTRUCT_SIG);
      send(&reply, sender(&sig));
    } else {
      dbgprintf("LmAlgInit(): Received unknown signal\n");
    }
    free_buf(&sig);
  }
}
