// Bench rows of the QMP v2.1 scheme 182.
#include "SchemeRows.h"
#include "mpf/QmpV21Rows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(182, QmpV21Rows(true));

}  // namespace
}  // namespace bbm_test
