// Bench rows of "Qualcomm MSM6100 style": the Skip scheme under its own id.
#include <gtest/gtest.h>

#include "SchemeRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(6, SkipPatternRows(Geometry{}, ExpectSkipLayout));

}  // namespace
}  // namespace bbm_test
