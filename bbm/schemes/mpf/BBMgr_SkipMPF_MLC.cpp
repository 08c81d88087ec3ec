#include "BBMgr_SkipMPF_MLC.h"

#include "BBSchemeRegistry.h"

namespace {

constexpr QmpSchemeDesc kSkipMPFMLC{
    .dtor_trace = "BBMgr_SkipMPF_MLC: dtor\n", .shortage_format = kQmpShortageDut, .table = QmpMarkTable::kRule64};
static_assert(QmpSchemeDescValid(kSkipMPFMLC));

}  // namespace

BBMgr_SkipMPF_MLC::BBMgr_SkipMPF_MLC(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kSkipMPFMLC, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {
  m_erased_page.Allocate(*this, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_SkipMPF_MLC::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_SkipMPF_MLC>(params);
}

void BBMgr_SkipMPF_MLC::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                    ImagePageInfo& info) {
  BBMgr_QmpFamily::PageDataGet(block, page, mode, data, info);
  // A DUT without a block for this one has no data: the page is judged on the others'.
  uint8_t* probe[kDuts] = {};
  for (uint32_t d = 0; d < kDuts && !probe[0]; ++d) probe[0] = data[d];
  if (!probe[0]) return;
  m_erased_page.Apply(*this, block, page, probe);
  if (!probe[0])
    for (uint32_t d = 0; d < kDuts; ++d) data[d] = nullptr;
}

BB_SCHEME_MODULE(153, "Multiple Parition Skip for MLC", BBMgr_SkipMPF_MLC::Construct)
