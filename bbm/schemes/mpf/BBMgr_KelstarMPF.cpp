#include "BBMgr_KelstarMPF.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kKelstarMPF{
    .dtor_trace = "BBMgr_KelstarMPF: dtor\n", .shortage_format = kQmpShortageDut, .table = QmpMarkTable::kRule64};
static_assert(QmpSchemeDescValid(kKelstarMPF));

}  // namespace

BBMgr_KelstarMPF::BBMgr_KelstarMPF(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kKelstarMPF, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_KelstarMPF::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_KelstarMPF>(params); }

BB_SCHEME_MODULE(190, "Kelstar Multiple Partition style", BBMgr_KelstarMPF::Construct)
