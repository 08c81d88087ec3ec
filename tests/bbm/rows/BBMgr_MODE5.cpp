// Bench rows of scheme 72, the bad-block list layout.
#include "device/QuorvaneRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(72, QuorvaneRows());

}  // namespace
}  // namespace bbm_test
