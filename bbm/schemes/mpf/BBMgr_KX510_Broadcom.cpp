#include "BBMgr_KX510_Broadcom.h"

#include <algorithm>
#include <cstdio>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

namespace {

constexpr QmpSchemeDesc kKX510Broadcom{
    .dtor_trace = "BBMgr_KX510_Broadcom: dtor\n", .shortage_format = kQmpShortageDut, .table = QmpMarkTable::kNone};
static_assert(QmpSchemeDescValid(kKX510Broadcom));

constexpr uint32_t kWindowXor = 0x1FC00000;

}  // namespace

BBMgr_KX510_Broadcom::BBMgr_KX510_Broadcom(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kKX510Broadcom, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgr_KX510_Broadcom::~BBMgr_KX510_Broadcom() {
  for (uint32_t*& list : m_xlat_bad_list) {
    if (list) m_prog_api_p->MemFree(list);
    list = nullptr;
  }
}

BadBlockMgr* BBMgr_KX510_Broadcom::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_KX510_Broadcom>(params);
}

uint32_t BBMgr_KX510_Broadcom::StartOffset() const {
  const uint32_t device = BlockBytes() * m_dev_blocks;
  if (device <= 0x8000000u) return 0x18000000u;
  if (device <= 0x10000000u) return 0x10000000u;
  return 0;
}

uint32_t BBMgr_KX510_Broadcom::Translated(uint32_t p) const {
  const uint32_t b = BlockBytes();
  return b ? ((p * b ^ kWindowXor) - m_dwStartOffset) / b : kQmpNone;
}

uint32_t BBMgr_KX510_Broadcom::Physical(uint32_t t) const {
  const uint32_t b = BlockBytes();
  if (!b) return kQmpNone;
  const uint32_t p = ((t * b + m_dwStartOffset) ^ kWindowXor) / b;
  return p < m_dev_blocks ? p : kQmpNone;
}

std::span<const uint32_t> BBMgr_KX510_Broadcom::BadBlocks(uint32_t dut) const {
  return {m_xlat_bad_list[dut], m_xlat_bad_cnt[dut]};
}

void BBMgr_KX510_Broadcom::PartitionSettingsRead() {
  m_dwStartOffset = StartOffset();
  dbgprintf("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", static_cast<int>(m_dev_blocks), m_dwStartOffset);
  // Every translated block a partition walks must stand for its own block of the
  // device, or a data block would be programmed outside it or onto another's. An End at
  // the device's block count is left to the mapping's assertion.
  for (uint32_t n = 0; n < kQmpPartitions; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const uint32_t start = m_parts.m_part_start[n];
    const uint32_t last = std::min(m_parts.m_part_end[n], m_dev_blocks - 1);
    for (uint64_t t = start; t <= last; ++t) {
      const uint32_t p = Physical(static_cast<uint32_t>(t));
      if (p != kQmpNone && Translated(p) == t) continue;
      char name[96];
      char message[128];
      const QmpSetting which = t == start ? QmpSetting::kStart : QmpSetting::kEnd;
      std::snprintf(message, sizeof message, "Invalid partition setting: %s",
                    QmpSettingName(m_desc.names, which, n, name));
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, message);
    }
  }
}

bool BBMgr_KX510_Broadcom::Initialize() {
  BBMgr_QmpFamily::Initialize();
  for (uint32_t*& list : m_xlat_bad_list) {
    if (list) continue;
    list = static_cast<uint32_t*>(m_prog_api_p->MemAlloc((m_blk_bad_max + 1) * sizeof(uint32_t)));
    if (!list) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "No Enough Memory!");
  }
  return true;
}

bool BBMgr_KX510_Broadcom::BadBlocksReadNotify() {
  if (BBMgr_Qualcomm::BadBlocksReadNotify()) return true;
  m_dwStartOffset = StartOffset();
  for (uint32_t d = 0; d < kDuts; ++d) {
    m_xlat_bad_cnt[d] = 0;
    if (!m_xlat_bad_list[d]) continue;
    m_xlat_bad_cnt[d] = std::min(m_bad_blk_cnt[d], m_blk_bad_max + 1);
    for (uint32_t i = 0; i < m_xlat_bad_cnt[d]; ++i) m_xlat_bad_list[d][i] = Translated(m_bad_blk_list[d][i].block);
    std::sort(m_xlat_bad_list[d], m_xlat_bad_list[d] + m_xlat_bad_cnt[d]);
  }
  QmpMapBlocks(*this, m_parts, m_block_map, m_desc.shortage_format, m_module, this);
  return false;
}

BB_SCHEME_MODULE(86, "BroadCom XOR Remapping", BBMgr_KX510_Broadcom::Construct)
