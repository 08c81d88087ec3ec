/*
 * Changes the base scheme at its virtual hooks and leaves the page building to it. CodeImagesCheck
 * records where the U-image sits, and ListPlanGet and SpaceExtraGet derive their counts and slots
 * from that index, so the check has to come before them. PartitionPlaced reorders one partition's
 * entries in a socket's two block maps, and ExHeaderFor patches its buffer afresh at each request.
 */
#include "BBMgr_MTK_JVR_V306.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ose/Heap.h"

BBMgr_MTK_JVR_V306::BBMgr_MTK_JVR_V306(BB_SCHEME_CTOR_PARAMS) : BBMgr_MTK_JVR(BB_SCHEME_CTOR_ARGS) {
  m_module = THIS_MODULE;
}

BBMgr_MTK_JVR_V306::~BBMgr_MTK_JVR_V306() {
  heap_free(m_ex_header_one);
  m_ex_header_one = nullptr;
}

BadBlockMgr* BBMgr_MTK_JVR_V306::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_MTK_JVR_V306>(params);
}

bool BBMgr_MTK_JVR_V306::Initialize() {
  m_uimage_idx = -1;
  BBMgr_MTK_JVR::Initialize();
  if (FeatureMode() == 1 && !m_ex_header_one) m_ex_header_one = HeapBytes(FotaSuperBlockHeader::kExHeaderBytes, 0xFF);
  return true;
}

void BBMgr_MTK_JVR_V306::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  if (!Fdm5()) return;
  for (uint32_t d = 0; d < kDuts; ++d)
    if (m_dwReMapIndex[d]) std::memset(m_dwReMapIndex[d], 0xFF, m_blk_bad_max * sizeof(ReMapRecord));
}

void BBMgr_MTK_JVR_V306::CodeImagesCheck() {
  const uint32_t n = m_num_code_partitions;
  const bool b_last = n > 0 && (Attr(n - 1) & ATTR_B_IMAGE);
  // The last partition is not visited, so a U-image there leaves m_uimage_idx at -1.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (Attr(i) & ATTR_B_IMAGE)
      m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "B-Image is not the last code image");
    if (!(Attr(i) & ATTR_U_IMAGE)) continue;
    if (!b_last) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "U-Image is not the last code image");
    m_uimage_idx = static_cast<int32_t>(i);
  }
}

void BBMgr_MTK_JVR_V306::ListPlanGet(ListPlan& plan) const {
  BBMgr_MTK_JVR::ListPlanGet(plan);
  if (FeatureMode() != 1) return;
  const uint32_t n = m_num_code_partitions;
  const bool b_last = n > 0 && (Attr(n - 1) & ATTR_B_IMAGE);
  // A trailing B-image is cut from both ranges. With six code partitions, the B-image last and the
  // U-image at index 4, l is 5, list_count 2 and space_count 1.
  const uint32_t l = b_last ? n - 1 : n;
  const bool u_inside = m_uimage_idx > 0 && static_cast<uint32_t>(m_uimage_idx) < l;
  plan.list_end = plan.space_end = l;
  plan.list_untouched = plan.space_excluded = m_uimage_idx;
  plan.list_count = u_inside ? l - 3 : l - 2;
  plan.space_count = u_inside ? l - 4 : l - 3;
}

void BBMgr_MTK_JVR_V306::SpaceExtraGet(uint32_t dut, uint8_t extra[16]) const {
  BBMgr_MtkFdm::SpaceExtraGet(dut, extra);
  if (FeatureMode() != 1) return;
  const uint32_t n = m_num_code_partitions;
  const bool b_last = n > 0 && (Attr(n - 1) & ATTR_B_IMAGE);
  const uint32_t l = b_last ? n - 1 : n;
  if (m_uimage_idx > 0 && static_cast<uint32_t>(m_uimage_idx) < l)
    FotaSuperBlockHeader::SlotEnds(ListView(dut), static_cast<uint32_t>(m_uimage_idx), extra);
  if (b_last) FotaSuperBlockHeader::SlotEnds(ListView(dut), n - 1, extra + 8);
}

void BBMgr_MTK_JVR_V306::PartitionPlaced(uint32_t dut, uint32_t partition) {
  if (!(Attr(partition) & ATTR_ROTATE) || Size(partition) < 2) return;
  const uint32_t first = Start(partition), last = first + Size(partition) - 1;
  if (last >= m_dev_blocks) return;
  // Both maps turn together so that a logical block's physical block and its table index stay
  // paired: entries 10, 11, 12 become 11, 12, 10.
  for (uint32_t* map : {m_dwBlockMap[dut], m_dwBlockIndexMap[dut]}) {
    const uint32_t head = map[first];
    std::memmove(map + first, map + first + 1, 4 * (last - first));
    map[last] = head;
  }
}

const uint8_t* BBMgr_MTK_JVR_V306::ExHeaderFor(uint32_t dut) {
  // One buffer serves every socket, so the returned bytes hold only until the next call.
  if (!m_ex_header_one) return nullptr;
  MakeExHeaderPage(m_ex_header_one, dut);
  return m_ex_header_one;
}

BB_SCHEME_MODULE(185, "MTK JVR/TQ7/RM3 Style V306", BBMgr_MTK_JVR_V306::Construct)
