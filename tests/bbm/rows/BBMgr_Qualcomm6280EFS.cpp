// Bench rows of the EFS scheme 56.
#include "SchemeRows.h"
#include "mpf/EfsRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(56, EfsRows(56));

}  // namespace
}  // namespace bbm_test
