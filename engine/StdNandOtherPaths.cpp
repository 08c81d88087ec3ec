// The stream-fed data path of the accelerated FPGAs is not in this build yet: an
// operation that would take it is refused.
#include "StdNand.h"
#include "StdNandInternal.h"

int StdNand::PV_ZK(ImagePageInfo&, DEV_OP_E) {
  ENGINE_RAISE(ERR_NOT_SUPPORTED, "Program and Verify from mass storage are not supported");
}
