// Bench rows of the EFS scheme 9.
#include "SchemeRows.h"
#include "mpf/EfsRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(9, EfsRows(9));

}  // namespace
}  // namespace bbm_test
