// Bench rows of "Skip with Partition style" (120).
#include "SchemeRows.h"
#include "mpf/SmpRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(120, SmpRows(true));

}  // namespace
}  // namespace bbm_test
