// Bench rows of "GBBM v2.2 for KDR Image Format": the GBBM 2.2 rows.
#include "gbbm/Gbbm22TestSupport.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(95, Gbbm22Rows());

}  // namespace
}  // namespace bbm_test
