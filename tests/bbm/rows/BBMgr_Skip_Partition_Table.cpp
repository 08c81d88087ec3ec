// Bench rows of "Skip in Partitions with Table".
#include "SchemeRows.h"
#include "mpf/SkipPartitionTableRows.h"

namespace bbm_test {
namespace {

const bool kRows = RegisterScheme(183, SpwtRows());

}  // namespace
}  // namespace bbm_test
