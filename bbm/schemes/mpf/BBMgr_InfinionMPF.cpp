#include "BBMgr_InfinionMPF.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kInfinionMPF{
    .dtor_trace = "BBMgr_InfinionMPF: dtor\n",
    .names = {.start = "IMP Partition %d Start", .end = "IMP Partition %d End", .length = "IMP Partition %d Length"},
    .shortage_format = kQmpShortageDut,
    .table = QmpMarkTable::kFixed55,
    .table_use = QmpMarkUse::kMainAbove512Words};
static_assert(QmpSchemeDescValid(kInfinionMPF));

}  // namespace

BBMgr_InfinionMPF::BBMgr_InfinionMPF(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kInfinionMPF, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_InfinionMPF::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_InfinionMPF>(params);
}

BB_SCHEME_MODULE(136, "Infinion Multiple Partitions style", BBMgr_InfinionMPF::Construct)
