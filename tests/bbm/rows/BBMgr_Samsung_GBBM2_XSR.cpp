// Bench rows of "Samsung GBBM2 XSR": the XSR rows with 3 control blocks.
#include "xsr/XsrTestSupport.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(262, XsrRows(3));

}  // namespace
}  // namespace bbm_test
