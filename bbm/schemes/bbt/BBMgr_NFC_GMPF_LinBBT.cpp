#include "BBMgr_NFC_GMPF_LinBBT.h"

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

constexpr QmpSchemeDesc kNfcGmpfLinBBT{.dtor_trace = "BBMgr_NFC_GMPF_LinBBT: dtor\n",
                                       .selection = QmpSelection::kReselect,
                                       .commit = QmpCommit::kNever,
                                       .shortage_format = kQmpShortageDut,
                                       .table = QmpMarkTable::kNone};
static_assert(QmpSchemeDescValid(kNfcGmpfLinBBT));

}  // namespace

BBMgr_NFC_GMPF_LinBBT::BBMgr_NFC_GMPF_LinBBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_NfcMarks(THIS_MODULE, kNfcGmpfLinBBT, THIS_MODULE, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_NFC_GMPF_LinBBT::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_NFC_GMPF_LinBBT>(params);
}

bool BBMgr_NFC_GMPF_LinBBT::Initialize() {
  BBMgr_QmpFamily::Initialize();
  // No used partition: nothing is programmed, and no block is a table block.
  m_table_start = m_dev_blocks;
  for (uint32_t n = 0; n < kQmpPartitions; ++n)
    if (IsPartitionUsed(n)) m_table_start = m_parts.m_part_start[n];
  if (m_table_start == m_parts.m_part_start[0]) m_table_start = m_dev_blocks;
  if (!LinBBTFormatFits(*this, kTableFormat)) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, kImxGeometryMessage);
  m_table_area.Allocate(m_prog_api_p, uint64_t{m_page_sz_bytes} * kDuts, 0xFF, "No Enough memory allocated\n",
                        __LINE__, THIS_MODULE);
  return true;
}

void BBMgr_NFC_GMPF_LinBBT::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                        ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  BBMgr_QmpFamily::PageDataGet(block, page, mode, data, info);
  if (block < m_table_start || page != 0) return;
  dbgprintf("\n Location of BBT is Block# %d; page %d\n", static_cast<int>(block), static_cast<int>(page));
  const bool gang = mode == DATA_MODE_GANG;
  mode = DATA_MODE_SET;
  // A DUT without a block for it gets nothing, table or not.
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = gang || data[d] ? TablePage(d) : nullptr;
}

bool BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify() {
  if (BBMgr_QmpFamily::BadBlocksReadNotify()) return true;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint8_t* page = TablePage(d);
    LinBBTPageBuild(*this, kTableFormat, LinBBT::BBT_MAIN, d, page);
    dbgprintf("\n ECC for Socket# %d: ", static_cast<int>(SocketNumChange(d + 1)));
    for (uint32_t i = 519; i < LinBBT::kSectorBytes; ++i) dbgprintf("%02X ", page[i]);
    dbgprintf("\n");
  }
  return false;
}

BB_SCHEME_MODULE(160, "Multi-Partition w NFC an BBT", BBMgr_NFC_GMPF_LinBBT::Construct)
