// Bench rows of the EFS scheme 43.
#include "SchemeRows.h"
#include "mpf/EfsRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(43, EfsRows(43));

}  // namespace
}  // namespace bbm_test
