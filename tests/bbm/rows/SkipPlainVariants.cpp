// Bench rows of the schemes whose layout on the bench is Skip's: what sets them apart
// (a mark table for the engine, erased pages left out) the bench does not see.
#include "skip/SkipVariantRows.h"

namespace bbm_test::skip {
namespace {

const bool kSpecialMark = RegisterScheme(60, PlainRows(Small(), {{"Bad Block Marker Offset", 7}}));
const bool kDrommel = RegisterScheme(150, PlainRows(Small(4, 8)));
const bool kVessin = RegisterScheme(23, PlainRows());
const bool kMlc3 = RegisterScheme(139, PlainRows());
const bool kMonahans = RegisterScheme(192, PlainRows());
const bool kBch24 = RegisterScheme(251, PlainRows());

}  // namespace
}  // namespace bbm_test::skip
