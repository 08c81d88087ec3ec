// Bench rows of the partition schemes whose layout on the bench is scheme 26's: what
// sets them apart (mark tables, commits, shortage lines, trace lines, the chip's ECC
// state, the page-check scan, erased pages that a bench image never has) the bench does
// not see.
#include "mpf/QmpRows.h"

namespace bbm_test {
namespace {

const bool kMarvell = RegisterScheme(105, QmpRows());
const bool kInfinion = RegisterScheme(136, QmpRows(QmpGeometry(), [](const std::vector<Partition>& partitions) {
                                        return QmpSettings(partitions, "IMP Partition ");
                                      }));
const bool kMlc = RegisterScheme(153, QmpRows());
const bool kKelstar = RegisterScheme(190, QmpRows());
const bool kOmap = RegisterScheme(217, QmpRows());
const bool kSpecialMark = RegisterScheme(219, QmpRows());
const bool kBrcmEcc = RegisterScheme(231, QmpRows());
const bool kMixedEcc = RegisterScheme(259, QmpRows());

}  // namespace
}  // namespace bbm_test
