// Bench rows of "Skip MPF KRVS".
#include "SchemeRows.h"
#include "mpf/KrvsRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(237, KrvsRows());

}  // namespace
}  // namespace bbm_test
