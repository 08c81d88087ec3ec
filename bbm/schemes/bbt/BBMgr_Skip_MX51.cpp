#include "BBMgr_Skip_MX51.h"

#include <cstdio>
#include <cstring>

#include "BBSchemeRegistry.h"
#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "Imx51Bch.h"
#include "ImxSupport.h"
#include "Raise.h"
#include "SpecialBBmarkRule.h"
#include "ose/dbgprintf.h"

namespace {
constexpr uint32_t kMainBytes = 4096;
constexpr uint32_t kSpareBytes = 224;
constexpr uint32_t kMarkEntries = 200;
constexpr const char* kNoMemory = "No Enough memory allocated\n";
}  // namespace

BBMgr_Skip_MX51::BBMgr_Skip_MX51(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_ImxWKTSkip(
          {{kTopBlocks, "WKT blocks overlap image blocks on Skt", THIS_MODULE}, kAreaBytes, kCopyPages, 26},
          BB_SCHEME_CTOR_ARGS) {
  dbgprintf("page pattern: %d + %d\n", static_cast<int>(m_main_bytes), static_cast<int>(m_spare_bytes));
  uint32_t offset = 0;
  if (!m_prog_api_p->SFValueGet("Bad Block Marker Offset", &offset) || (offset != 0 && offset != 2 && offset != 3))
    return;
  if (m_page_size != kMainBytes) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Invalid setting for \"BB Marker Offset\"");
  m_bb_mark_offset = offset == 0 ? 0 : offset == 2 ? 96 : 183;
}

BadBlockMgr* BBMgr_Skip_MX51::Construct(BB_SCHEME_PARAMS* params) { return ConstructScheme<BBMgr_Skip_MX51>(params); }

BBMgr_Skip_MX51::~BBMgr_Skip_MX51() {
  dbgprintf("BBMgr_Skip_MX51: dtor\n");
  SpecialBBmarkTableFree(m_prog_api_p, m_mark_table);
}

bool BBMgr_Skip_MX51::Initialize() {
  BadBlockMgr::Initialize();
  if (m_main_bytes != kMainBytes || m_spare_bytes != kSpareBytes) {
    dbgprintf("BBM Skip_MX51 only support device with 4096 + 224 bytes page size.\n");
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
  MapsAllocate();
  // The host decides up to the body's end and for block n - 4.
  const uint32_t reserve_start = BodyBlocks() - kTopBlocks;
  for (uint32_t i = reserve_start + 1; i < TopStart(); ++i) m_prog_api_p->SectorSelectSet(1, i, 0);
  for (uint32_t i = TopStart() + 1; i < m_dev_blocks; ++i) m_prog_api_p->SectorSelectSet(1, i, 1);
  m_prog_api_p->SectorSelectCommit();

  if (!DescriptorSourceLoad()) {
    m_prog_api_p->EvtLogPost("Wrong WKT Signature in data file");
    dbgprintf("Wrong WKT Signature.\n");
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
  EntriesKeep();
  // The last used entry before an unused one names the bad-block page's block.
  m_bbt_block = 0;
  for (uint32_t n = kEntries - 1; n >= 1; --n)
    if (m_entry_block[n] == 0 && m_entry_block[n - 1] != 0) {
      m_bbt_block = m_entry_block[n - 1];
      break;
    }

  if (!m_mark_table) {
    SpecialBBmarkRule rule;
    rule.entries = kMarkEntries;
    rule.bus_bytes = m_dev_word_size;
    rule.main_words = m_page_size;
    m_prog_api_p->SFValueGet("Special BB Mark Valid", &rule.valid);
    m_prog_api_p->SFValueGet("Bad Block Marker Offset", &rule.offset);
    rule.width_message = "device data width specified neither 16 nor 8!?";
    SpecialBBmarkRuleBuild(m_prog_api_p, m_mark_table, rule, THIS_MODULE);
  }
  m_page_area.Allocate(m_prog_api_p, uint64_t{m_page_bytes} * kDuts, 0xFF, kNoMemory, __LINE__, THIS_MODULE);
  return true;
}

void BBMgr_Skip_MX51::CopyFinish(uint8_t* copy) {
  static constexpr uint8_t kBootWord[4] = {0x02, 0x00, 0x00, 0xCB};
  WKTDescriptor descriptor(copy, kSectorBytes - WKTDescriptor::kDataRun);
  descriptor.Put(WKTDescriptor::kBootWord, LoadLE32(kBootWord));
  descriptor.Put(WKTDescriptor::kWord56, 1);
  descriptor.Put(WKTDescriptor::kWord60, 1);
  for (uint32_t s = 0; s < 2; ++s) ECC_Skip_MX51_14BYTE(copy + kSectorBytes * s, copy + kSectorBytes * s + kCodedBytes);
}

bool BBMgr_Skip_MX51::BadBlockPageWrite(uint32_t dut, uint8_t* page) {
  for (uint32_t i = 0; i < 4; ++i) {
    if (page[i] == kBadPageSignature[i]) continue;
    char line[64];
    std::snprintf(line, sizeof line, "BBT Signature is not correct in SKT%d", static_cast<int>(4 - dut));
    m_prog_api_p->EvtLogPost(line);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << dut), 0, 1)) return false;
  }
  const uint32_t count = m_bad_blk_cnt[dut];
  StoreLE32(page + 4, count);
  for (uint32_t i = 0; i < count && i < kListMax; ++i) StoreLE32(page + 8 + 4 * i, m_bad_blk_list[dut][i].block);
  ECC_Skip_MX51_14BYTE(page, page + kCodedBytes);
  return true;
}

void BBMgr_Skip_MX51::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                  ImagePageInfo& info) {
  ImagePageGet(block, page, mode, data, info);
  if (CopyPageGet(block, page, mode, data) || block >= TopStart() || block != m_bbt_block || page != 0) return;
  mode = DATA_MODE_SET;
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!data[d]) continue;
    uint8_t* buffer = m_page_area.Get() + std::size_t{m_page_bytes} * d;
    std::memcpy(buffer, data[d], m_page_bytes);
    // A chip whose host gave up on it gets nothing here; the others still get their pages.
    data[d] = m_bad_blk_cnt[d] == 0 || BadBlockPageWrite(d, buffer) ? buffer : nullptr;
  }
}

BB_SCHEME_MODULE(177, "Skip_MX51", BBMgr_Skip_MX51::Construct)
