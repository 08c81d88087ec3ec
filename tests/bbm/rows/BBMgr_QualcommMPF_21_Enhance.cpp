// Bench rows of the QMP v2.1 scheme 266.
#include "SchemeRows.h"
#include "mpf/QmpV21Rows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(266, QmpV21Rows(false));

}  // namespace
}  // namespace bbm_test
