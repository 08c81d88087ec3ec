// Bench rows of "Datalight FlashFX Tera": the header on the last logical block, received by
// the upper header block, a reserved area of D x 20 / 1024 blocks.
#include "monahans/MonahansTestSupport.h"

namespace bbm_test::monahans {
namespace {

const bool kRows = RegisterScheme(263, HeaderRows(263, 20, 1, true, [](SchemeRow& row) {
                                    row.setup.settings["ECC store from"] = 8;
                                  }));

}  // namespace
}  // namespace bbm_test::monahans
