/*
 * Registers scheme 105 by handing a constant descriptor to the shared QMP family base, which does
 * all the work. The static_assert checks that descriptor at compile time, so an invalid
 * combination of fields stops the build.
 */
#include "BBMgr_Marvell.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kMarvell{.dtor_trace = "BBMgr_Marvell: dtor\n",
                                 .commit = QmpCommit::kNever,
                                 .shortage_format = kQmpShortageDut,
                                 .table = QmpMarkTable::kFixed7};
static_assert(QmpSchemeDescValid(kMarvell));

}  // namespace

BBMgr_Marvell::BBMgr_Marvell(BB_SCHEME_CTOR_PARAMS) : BBMgr_QmpFamily(kMarvell, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_Marvell::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Marvell>(params); }

BB_SCHEME_MODULE(105, "Marvell File System", BBMgr_Marvell::Construct)
