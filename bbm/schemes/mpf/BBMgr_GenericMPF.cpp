#include "BBMgr_GenericMPF.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kGenericMPF{.dtor_trace = "BBMgr_GenericMPF: dtor\n",
                                    .selection = QmpSelection::kReselect,
                                    .commit = QmpCommit::kNever,
                                    .shortage_format = kQmpShortageDut,
                                    .table = QmpMarkTable::kFixed7,
                                    .table_use = QmpMarkUse::kMainUpTo512Words};
static_assert(QmpSchemeDescValid(kGenericMPF));

}  // namespace

BBMgr_GenericMPF::BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kGenericMPF, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GenericMPF::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_GenericMPF>(params); }

BB_SCHEME_MODULE(116, "Generic Multiple Partition", BBMgr_GenericMPF::Construct)
