// Bench rows of "FlashFX Pro 3.0 with MarvelECC": the map layout of scheme 76 where its
// rules agree (no pattern here has two bad blocks among the reserved area's top three).
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(142, FfxMapRows(false));

}  // namespace
}  // namespace bbm_test::monahans
