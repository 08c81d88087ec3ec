// Bench rows of "Datalight FlashFX Pro 4.1": the map layout of scheme 76.
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(210, FfxMapRows());

}  // namespace
}  // namespace bbm_test::monahans
