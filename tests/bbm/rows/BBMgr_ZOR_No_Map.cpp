// Bench rows of "ZOR No Map style".
#include "ErrorCodes.h"
#include "device/ZorRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(127, ZorRows(), ExpectedAbort{ERR_ADDRESS, "Device with these parameters is not found in table"});

}  // namespace
}  // namespace bbm_test
