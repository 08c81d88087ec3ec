// Bench rows of "Monahans with BCH ECC": every image block on its own block, the listed bad ones on
// their pool replacements, each chip's table in block 0's last page; x8 and x16, with and
// without the table page's code.
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(248, MonahansFamilyRows({{"Spare area", 1}}));

}  // namespace
}  // namespace bbm_test::monahans
