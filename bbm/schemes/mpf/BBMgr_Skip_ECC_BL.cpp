#include "BBMgr_Skip_ECC_BL.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "ecc/Hamming.h"

namespace {

constexpr QmpSchemeDesc kSkipECCBL{.dtor_trace = "BBMgr_Skip_ECC_BL: dtor\n", .main_bytes = {2048}};
static_assert(QmpSchemeDescValid(kSkipECCBL));

constexpr uint32_t kTableBytes = 34;
constexpr uint32_t kTableEntries = 33;  // logical blocks 1 .. 33
constexpr uint32_t kTableInPage = 8;    // main byte of the table's first entry
constexpr uint32_t kTableInPageBytes = 32;
constexpr uint32_t kPageSlack = 100;
constexpr uint32_t kChunkBytes = 256;
constexpr uint32_t kChunks = 8;
constexpr uint32_t kSlotBytes = 4;  // three code bytes and an erased one

}  // namespace

void SmartMediaChunkEcc(const uint8_t* chunk, uint8_t out[3]) {
  const HammingParity p = HammingParityGet(chunk, kChunkBytes);
  out[0] = static_cast<uint8_t>(~p.LinePairs(0, 4));
  out[1] = static_cast<uint8_t>(~p.LinePairs(4, 4));
  out[2] = static_cast<uint8_t>(~p.Columns() << 2 | 3u);
}

BBMgr_Skip_ECC_BL::BBMgr_Skip_ECC_BL(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_QmpFamily(kSkipECCBL, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BBMgr_Skip_ECC_BL::~BBMgr_Skip_ECC_BL() {
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (m_boot_block_table[d]) m_prog_api_p->MemFree(m_boot_block_table[d]);
    if (m_boot_page[d]) m_prog_api_p->MemFree(m_boot_page[d]);
    m_boot_block_table[d] = m_boot_page[d] = nullptr;
  }
}

BadBlockMgr* BBMgr_Skip_ECC_BL::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_Skip_ECC_BL>(params);
}

bool BBMgr_Skip_ECC_BL::Initialize() {
  BBMgr_QmpFamily::Initialize();
  const auto erased = [&](uint8_t*& buffer, uint32_t bytes) {
    if (buffer) return;
    buffer = static_cast<uint8_t*>(m_prog_api_p->MemAlloc(bytes));
    if (!buffer) m_prog_api_p->ExceptionThrow(ERR_RUNTIME, __LINE__, m_module, "No Enough Memory!");
    std::memset(buffer, 0xFF, bytes);
  };
  for (uint32_t d = 0; d < kDuts; ++d) {
    erased(m_boot_block_table[d], kTableBytes);
    erased(m_boot_page[d], m_full_page_sz_bytes + kPageSlack);
  }
  return true;
}

bool BBMgr_Skip_ECC_BL::BadBlocksReadNotify() {
  const bool stop = BBMgr_QmpFamily::BadBlocksReadNotify();
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_boot_block_table[d] || !m_block_map[d]) continue;
    for (uint32_t k = 0; k < kTableEntries && k + 1 < m_dev_blocks; ++k)
      m_boot_block_table[d][k] = static_cast<uint8_t>(m_block_map[d][k + 1]);
  }
  return stop;
}

void BBMgr_Skip_ECC_BL::BootPageBuild(uint32_t dut, const uint8_t* image_page) {
  uint8_t* page = m_boot_page[dut];
  std::memset(page, 0xFF, m_full_page_sz_bytes);
  // The main area's bytes, on either bus; the image's spare area is not kept.
  std::memcpy(page, image_page, m_mainarea_sz_bytes);
  std::memcpy(page + kTableInPage, m_boot_block_table[dut], kTableInPageBytes);
  uint8_t* slots = page + m_mainarea_sz_bytes;
  for (uint32_t j = 0; j < kChunks; ++j) SmartMediaChunkEcc(page + kChunkBytes * j, slots + kSlotBytes * j);
}

void BBMgr_Skip_ECC_BL::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                    ImagePageInfo& info) {
  BBMgr_QmpFamily::PageDataGet(block, page, mode, data, info);
  if (block != 0 || page != 0) return;
  // The image page; a DUT without a block for logical 0 keeps no data.
  const uint8_t* image_page = nullptr;
  for (uint32_t d = 0; d < kDuts && !image_page; ++d) image_page = data[d];
  if (!image_page) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!data[d] || !m_boot_page[d] || !m_boot_block_table[d]) continue;
    BootPageBuild(d, image_page);
    data[d] = m_boot_page[d];
  }
}

BB_SCHEME_MODULE(261, "Skip ECC BL", BBMgr_Skip_ECC_BL::Construct)
