// Bench rows of "Qualcomm Multiple Partition style": every chip carries each partition's
// data on the partition's own good blocks, in order, and nothing outside them.
#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(26, QmpRows());

}  // namespace
}  // namespace bbm_test
