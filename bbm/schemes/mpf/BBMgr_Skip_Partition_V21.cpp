#include "BBMgr_Skip_Partition_V21.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"

namespace {

constexpr SmpSchemeDesc kSkipMPF_V21{
    .dtor_trace = "BBMgr_SkipMPF_V21: dtor\n", .partitions = 28, .mark_table = true, .omap_boot = false};
static_assert(SmpSchemeDescValid(kSkipMPF_V21));

}  // namespace

BBMgr_SkipMPF_V21::BBMgr_SkipMPF_V21(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_SmpFamily(kSkipMPF_V21, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_SkipMPF_V21::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_SkipMPF_V21>(params);
}

void BBMgr_SkipMPF_V21::SettingsRead() {
  m_special_range_start = 509;
  m_special_range_end = 3708;
  m_prog_api_p->SFValueGet(kRangeStartName, &m_special_range_start);
  m_prog_api_p->SFValueGet(kRangeEndName, &m_special_range_end);
  if ((m_special_range_end - m_special_range_start + 1) % 2)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "The special Range must have even number of blocks!");
}

void BBMgr_SkipMPF_V21::Walk(std::span<uint32_t> map, const QmpWalkRange& range, std::span<const uint32_t> bad) const {
  const uint64_t first = m_special_range_start;
  const uint64_t last = m_special_range_end;
  if (range.start > range.end || first < range.start || last > range.end || first > last)
    return BBMgr_SmpFamily::Walk(map, range, bad);
  std::size_t l = 0;
  while (l < bad.size() && bad[l] < range.start) ++l;
  // A data block never takes a candidate past the partition's end.
  const auto place = [&](uint64_t k, uint64_t m) {
    if (k >= map.size()) return;
    const bool data = k - range.first_logical < range.data_blocks;
    map[k] = (data && m > range.end) || m >= kQmpNone ? kQmpNone : static_cast<uint32_t>(m);
  };
  uint64_t m = range.start;
  for (uint64_t k = range.start; k <= range.end;) {
    if (k < first || k > last) {
      for (; l < bad.size() && bad[l] <= m; ++l)
        if (bad[l] == m) ++m;
      place(k++, m++);
      continue;
    }
    // A pair with a listed block is passed over whole, as often as it takes.
    for (;;) {
      while (l < bad.size() && bad[l] < m) ++l;
      if (l == bad.size() || bad[l] > m + 1) break;
      while (l < bad.size() && bad[l] <= m + 1) ++l;
      m += 2;
    }
    place(k, m);
    place(k + 1, m + 1);
    k += 2;
    m += 2;
  }
}

BB_SCHEME_MODULE(215, "Skip with Partition V21 style", BBMgr_SkipMPF_V21::Construct)
