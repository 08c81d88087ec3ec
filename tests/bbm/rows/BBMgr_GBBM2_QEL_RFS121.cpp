// Bench rows of "Samsung GBBM2.2 For QEL File": the XSR rows with 6 control blocks.
#include "xsr/XsrTestSupport.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(77, XsrRows(6));

}  // namespace
}  // namespace bbm_test
