// Bench rows of "Skip with Partition style" (66).
#include "SchemeRows.h"
#include "mpf/SmpRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(66, SmpRows(false));

}  // namespace
}  // namespace bbm_test
