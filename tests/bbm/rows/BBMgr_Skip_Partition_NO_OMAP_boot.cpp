// Bench rows of "Skip with Partition style" (149).
#include "SchemeRows.h"
#include "mpf/SmpRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(149, SmpRows(false));

}  // namespace
}  // namespace bbm_test
