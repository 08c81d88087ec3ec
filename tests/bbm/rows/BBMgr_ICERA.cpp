// Bench rows of "BBM ICERA": the ICERA layout with its 16-bit fragment codes.
#include "device/IceraRows.h"
#include "schemes/device/BBMgr_ICERA.h"

namespace bbm_test {
namespace {

bool CodesOk(const std::vector<uint8_t>& page, uint32_t main_bytes) {
  std::vector<uint8_t> copy = page;
  for (uint32_t f = 0; f < copy.size() / 528; ++f) {
    const uint32_t at = main_bytes + 8 + 16 * f;
    const uint32_t stored = copy[at] | uint32_t{copy[at + 1]} << 8;
    copy[at] = copy[at + 1] = 0;
    if (BBMgr_ICERA::mphalnand_ECCCalculate(copy.data() + 528 * f, 528) != stored) return false;
    copy[at] = page[at], copy[at + 1] = page[at + 1];
  }
  return true;
}

const bool kRows = RegisterScheme(152, IceraRows(CodesOk, {}));

}  // namespace
}  // namespace bbm_test
