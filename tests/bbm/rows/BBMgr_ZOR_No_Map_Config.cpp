// Bench rows of "ZOR No Map Config style".
#include "ErrorCodes.h"
#include "device/ZorRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(169, ZorRows(), ExpectedAbort{ERR_ADDRESS, "Device with these parameters is not found in table"});

}  // namespace
}  // namespace bbm_test
