#include "schemes/monahans/BBMgr_Mixed_NX2012.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "ose/dbgprintf.h"

namespace {

constexpr uint32_t kBootBlocks = 3;
constexpr uint32_t kUnmapped = 0xFFFFFFFFu;
// The header's words beside the address, length and copy index (words 1, 2 and 3).
constexpr uint32_t kHeaderWords[20] = {0xA1ACED00, 0, 0, 0, 1, 0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C,
                                       0x00000700, 0x00800000, 0x00000080, 0x12923252, 0x000A0006, 0x1F20011F,
                                       0x02F25F13, 0x0000C621, 0x00000759, 0x10912A0A, 0x00090005};

}  // namespace

BBMgr_Mixed_NX2012::BBMgr_Mixed_NX2012(BB_SCHEME_CTOR_PARAMS)
    : ReservedPoolScheme(THIS_MODULE, 16, BB_SCHEME_CTOR_ARGS),
      m_bUpdateECC(0),
      m_bECCByteSwap(0),
      m_bForceFF(0),
      m_BootHeader_p{},
      m_BootPage_p{},
      m_dwBlockMap{},
      m_dwBootHeaderVersion(0),
      m_dwBootHeaderWords(20),
      m_dwBootHeaderLen(20),
      m_dwBootFlag(1),
      m_dwBootAddr(0x4090753C) {}

BadBlockMgr* BBMgr_Mixed_NX2012::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Mixed_NX2012>(params); }

BBMgr_Mixed_NX2012::~BBMgr_Mixed_NX2012() {
  for (uint32_t*& map : m_dwBlockMap) {
    if (map) m_prog_api_p->MemFree(map);
    map = nullptr;
  }
  for (uint32_t i = 0; i < kBootBlocks; ++i) {
    if (m_BootHeader_p[i]) m_prog_api_p->MemFree(m_BootHeader_p[i]);
    if (m_BootPage_p[i]) m_prog_api_p->MemFree(m_BootPage_p[i]);
    m_BootHeader_p[i] = nullptr;
    m_BootPage_p[i] = nullptr;
  }
  dbgprintf("BBMgr_Mixed_NX2012: dtor\n");
}

bool BBMgr_Mixed_NX2012::Initialize() {
  dbgprintf("BBMgr_Mixed_NX2012::Initialize () m_dev_word_size = #%dByte\n", static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  m_dwBootHeaderWords = 20, m_dwBootHeaderLen = 20, m_dwBootFlag = 1, m_dwBootAddr = 0x4090753C;
  FlashProgAPI* api = m_prog_api_p;
  if (m_spare_size * m_dev_word_size != 64)
    api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), "Only Large page devices supportted by this BBM now");
  MonPoolSizeRead();
  uint32_t v = 0;
  if (api->SFValueGet(m_spec_func_spare_area_type, &v) && v) {
    m_bUpdateECC = 1;
    dbgprintf("Need to Update ECC field\n");
  }
  if (api->SFValueGet("ECC Byte Swap Enable", &v) && v) m_bECCByteSwap = 1;
  if (api->SFValueGet("MON: Force filling FF to reserved bad block tables", &v) && v == 1) m_bForceFF = 1;
  api->SFValueGet("bootHeaderVersion", &m_dwBootHeaderVersion);
  api->SFValueGet("MON: Next Block of Reserved Area", &m_dwRsvAreaEnd);
  reserved_pool::Deselect(api, m_dev_blocks, m_dwRsvBlocks);
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!m_dwBlockMap[d]) m_dwBlockMap[d] = static_cast<uint32_t*>(api->MemAlloc(4 * m_dev_blocks));
    if (!m_dwBlockMap[d]) api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), reserved_pool::kMemoryMessage);
    MapIdentity(d);
  }
  for (uint32_t i = 0; i < kBootBlocks; ++i) {
    if (!m_BootHeader_p[i]) m_BootHeader_p[i] = static_cast<uint32_t*>(api->MemAlloc(4 * 20));
    if (!m_BootPage_p[i]) {
      m_BootPage_p[i] = static_cast<uint8_t*>(api->MemAlloc(4 * m_page_sz_bytes));
      if (m_BootPage_p[i]) std::memset(m_BootPage_p[i], 0xFF, m_page_sz_bytes);
    }
    if (!m_BootHeader_p[i] || !m_BootPage_p[i])
      api->ExceptionThrow(ERR_RUNTIME, __LINE__, File(), reserved_pool::kMemoryMessage);
  }
  return true;
}

void BBMgr_Mixed_NX2012::MapIdentity(uint32_t dut) {
  for (uint32_t b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[dut][b] = b;
}

void BBMgr_Mixed_NX2012::NoTable(uint32_t dut) { MapIdentity(dut); }

bool BBMgr_Mixed_NX2012::BadBlocksReadNotify() {
  m_boot_refused = false;
  const bool refused = ReservedPoolScheme::BadBlocksReadNotify();
  return refused || m_boot_refused;
}

void BBMgr_Mixed_NX2012::TableBuild(uint32_t dut) {
  const BadBlkTable* list = m_bad_blk_list[dut];
  if (m_bad_blk_cnt[dut] >= 3 && list[0].block == 1 && list[1].block == 2 && list[2].block == 3) {
    m_prog_api_p->EvtLogPost("All three bootloader block are bad. Bad device \n");
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1))
      m_boot_refused = true;
  }
  MapIdentity(dut);
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i)
    if (list[i].block <= kBootBlocks) m_dwBlockMap[dut][list[i].block] = kUnmapped;
  const uint32_t* last = m_dwBlockMap[3];
  dbgprintf("CCC m_dwBlockMap = %x, %x, %x, %x\n", last[0], last[1], last[2], last[3]);
  if (m_dwBootHeaderVersion != 0) return;
  for (uint32_t i = 0; i < kBootBlocks; ++i) {
    uint32_t* header = m_BootHeader_p[i];
    std::memcpy(header, kHeaderWords, sizeof kHeaderWords);
    header[1] = m_dwBootAddr, header[2] = m_dwBootHeaderLen, header[3] = i;
    std::memset(m_BootPage_p[i], 0xFF, m_page_sz_bytes);
    for (uint32_t w = 0; w < m_dwBootHeaderWords; ++w) StoreLE32(m_BootPage_p[i] + 4 * w, header[w]);
  }
}

void BBMgr_Mixed_NX2012::BlockNumTranslate(uint32_t logical, uint32_t phys[4], uint32_t bound) {
  (void)bound;
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical < m_dev_blocks ? m_dwBlockMap[d][logical] : logical;
}

void BBMgr_Mixed_NX2012::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                     ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk)
    m_prog_api_p->ExceptionThrow(ERR_ADDRESS, __LINE__, File(), nullptr);
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const bool boot = block >= 1 && block <= kBootBlocks;
  uint8_t* shifted = nullptr;
  if (boot && page > 0) {
    uint8_t* before[4];
    BadBlockMgr::PageDataGet(block, page - 1, mode, before, info);
    shifted = before[0];
  }
  for (uint32_t d = 0; d < kDuts; ++d) {
    // A block without a place on the chip (a bad boot block, or a bad block 0) gets nothing.
    if (m_dwBlockMap[d][block] == kUnmapped) {
      mode = DATA_MODE_SET;
      data[d] = nullptr;
    } else if (boot) {
      mode = DATA_MODE_SET;
      data[d] = page == 0 ? m_BootPage_p[block - 1] : shifted;
    }
  }
}

BB_SCHEME_MODULE(287, "BBM Mixed NX2012", BBMgr_Mixed_NX2012::Construct)
