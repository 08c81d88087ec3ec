// Bench rows of "MPF IECC": every used partition skipping its bad blocks, no tables.
#include "bbt/ImxTestSupport.h"
#include "bbt/MpfTableSupport.h"

namespace bbm_test {
namespace {

const std::vector<Partition> kParts{{0, 19, 12}, {20, 43, 16}, {44, 63, 12}};

const bool kRows = RegisterScheme(257, MpfRows(Imx2K(4), kParts, TableArea::kNone, false, false,
                                               {{"Internal ECC Starting Block #", 20}}));

}  // namespace
}  // namespace bbm_test
