// Bench rows of "OMVA GBBM v2.2": the GBBM 2.2 rows.
#include "gbbm/Gbbm22TestSupport.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(112, Gbbm22Rows());

}  // namespace
}  // namespace bbm_test
