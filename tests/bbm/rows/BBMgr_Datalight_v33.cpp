// Bench rows of "Datalight FlashFX Pro 3.3": the image block for block, each listed bad
// block below the reserved area on the next free block down from the top (past the two
// header blocks), the header block on the receiving one with its header pages the
// scheme's own.
#include <gtest/gtest.h>

#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(206, HeaderRows(206, 24, 2, false));

}  // namespace
}  // namespace bbm_test::monahans
