// Bench rows of "Datalight FlashFX Pro 3.0": the user area 1:1, each listed bad block on
// a free reserved block from the top down, the two map pages on the highest pair of good
// neighbouring reserved blocks; the map blocks' pages the scheme's own.
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(76, FfxMapRows());

}  // namespace
}  // namespace bbm_test::monahans
