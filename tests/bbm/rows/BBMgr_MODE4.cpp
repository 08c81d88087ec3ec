// Bench rows of scheme 53, the bad-block list layout.
#include "device/QuorvaneRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(53, QuorvaneRows());

}  // namespace
}  // namespace bbm_test
