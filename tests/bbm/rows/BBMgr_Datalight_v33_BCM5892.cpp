// Bench rows of "FlashFX Pro 3.3 with BCM5892": the layout of scheme 206.
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(208, HeaderRows(208, 24, 2, false));

}  // namespace
}  // namespace bbm_test::monahans
