// The data paths of the accelerated FPGAs (page state machine, mass-storage stream) are
// not in this build yet: an operation that would take one is refused.
#include "StdNand.h"
#include "StdNandInternal.h"

int StdNand::Program_SM(ImagePageInfo&) {
  ENGINE_RAISE(ERR_NOT_SUPPORTED, "Program through the page state machine is not supported");
}

int StdNand::Verify_SM(ImagePageInfo&) {
  ENGINE_RAISE(ERR_NOT_SUPPORTED, "Verify through the page state machine is not supported");
}

int StdNand::PV_ZK(ImagePageInfo&, DEV_OP_E) {
  ENGINE_RAISE(ERR_NOT_SUPPORTED, "Program and Verify from mass storage are not supported");
}
