#include "ImxSkipMap.h"

#include <cstdio>

#include "ErrorCodes.h"
#include "ImxSupport.h"

namespace {
constexpr uint32_t kNone = 0xFFFFFFFFu;
}  // namespace

BBMgr_ImxSkipMap::BBMgr_ImxSkipMap(const ImxSkipLayout& layout, BB_SCHEME_CTOR_PARAMS)
    : BBMgr_Skip(BB_SCHEME_CTOR_ARGS),
      m_main_bytes(m_page_size * m_dev_word_size),
      m_spare_bytes(m_spare_size * m_dev_word_size),
      m_page_bytes(m_main_bytes + m_spare_bytes),
      m_block_bytes(m_page_bytes * m_pages_per_blk),
      m_layout(layout) {}

void BBMgr_ImxSkipMap::BlockNumTranslate(uint32_t logical, uint32_t phys[4]) {
  for (uint32_t d = 0; d < kDuts; ++d)
    phys[d] = logical < m_dev_blocks && m_block_map[d] ? m_block_map[d][logical] : kNone;
}

void BBMgr_ImxSkipMap::MapsAllocate() {
  if (uint64_t{m_blk_bad_max} + m_layout.top_blocks > m_dev_blocks)
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_layout.file, kImxGeometryMessage);
  m_block_map.Allocate(m_prog_api_p, m_dev_blocks, 0xFF);
}

bool BBMgr_ImxSkipMap::OnTopBlock(uint32_t dut, uint32_t logical) const {
  if (logical >= TopStart() || logical >= BodyBlocks() || !m_block_map[dut]) return false;
  // The body ascends and the top blocks descend from the device end, the lowest being the
  // first of them.
  const uint32_t lowest_top = m_block_map[dut][TopStart()];
  return m_block_map[dut][logical] != kNone && m_block_map[dut][logical] >= lowest_top;
}

bool BBMgr_ImxSkipMap::MapsBuild() {
  for (uint32_t d = 0; d < kDuts; ++d)
    for (uint32_t k = 0; k < m_dev_blocks; ++k) m_block_map[d][k] = kNone;
  SkipMapFill(*this, BodyBlocks(), [this](uint32_t i, const uint32_t phys[4]) {
    for (uint32_t d = 0; d < kDuts; ++d) m_block_map[d][i] = phys[d];
  });
  for (uint32_t j = TopStart(); j < m_dev_blocks; ++j)
    for (uint32_t d = 0; d < kDuts; ++d) m_block_map[d][j] = SkipFromTop(d, j);

  bool refused = false;
  const uint32_t body_end = BodyBlocks() < TopStart() ? BodyBlocks() : TopStart();
  for (uint32_t d = 0; d < kDuts; ++d) {
    bool selected = false;
    for (uint32_t b = body_end; b-- > 0 && OnTopBlock(d, b) && !selected;)
      selected = m_prog_api_p->SectorSelectGet(1, b);
    if (!selected) continue;
    char message[96];
    std::snprintf(message, sizeof message, "%s%d", m_layout.overlap_message, static_cast<int>(4 - d));
    m_prog_api_p->EvtLogPost(message);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) refused = true;
  }
  return refused;
}

void BBMgr_ImxSkipMap::ImagePageGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                    ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  for (uint32_t d = 0; d < kDuts; ++d)
    if (OnTopBlock(d, block)) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
    }
}
