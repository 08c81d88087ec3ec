// Bench rows of "FlashFX Pro 4.1 with OMAP": the map layout of scheme 76.
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(212, FfxMapRows());

}  // namespace
}  // namespace bbm_test::monahans
