// The stream-fed Program and Verify: the mass-storage interface loads the image in
// 512-byte pages into the FPGA's ring ahead of the page state machine, which programs
// or compares each NAND page straight from the ring. The processor addresses the pages,
// keeps the ring filled and collects the results; a scheme's own per-socket pages go
// through the processor as on the state-machine path.
//
// Fill levels count ring bytes since the seek: `loaded` what the interface was told to
// load, `required` what the machine will have taken once the current page is done.
#include <cstring>

#include "NANDHardwareAPIBits.h"
#include "StdNand.h"
#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "ose/dbgprintf.h"

namespace {

using sm_bits::kRingBytes;
constexpr uint32_t kSectorBytes = 512;
constexpr uint64_t kPrimedBytes = 0x2000;  // what a seek leaves in the ring
constexpr uint32_t kPagesPerLoad = 16;
constexpr uint8_t kPseudoFill = 0xDE;
constexpr uint32_t kPseudoProbe = 8;  // bytes at each end the scheme's answer must have written
constexpr uint32_t kOpQuery = 1, kOpReport = 2, kOpSeek = 3;
// The host's operation code of a verify that walks the blocks of a read.
constexpr uint32_t kHostOpVerifyAsRead = 13;
constexpr uint32_t kMachineIdlePolls = 100001;

// On every exit of a stream pass the interface is left as the pass's own end leaves
// it: wrap mode off, the bus back with the processor, 16 pages per load. A pass that
// ends early may leave a streamed run on the chips; it is let finish first (a bounded
// wait that raises nothing), so that no processor cycle cuts into its page.
class StreamResetGuard {
 public:
  explicit StreamResetGuard(NANDHardwareAPI& api) : api_(api) {}
  ~StreamResetGuard() { Reset(); }
  StreamResetGuard(const StreamResetGuard&) = delete;
  StreamResetGuard& operator=(const StreamResetGuard&) = delete;
  void Reset() {
    if (done_) return;
    done_ = true;
    for (uint32_t i = 0; i < kMachineIdlePolls && (bus::Read32(api_.m_SM_CTRL_REG) & 0xFF); ++i) {
    }
    api_.ZK_Reset();
  }

 private:
  NANDHardwareAPI& api_;
  bool done_ = false;
};

}  // namespace

// The scratch window of a set-mode page goes back to the host whichever way the pass
// ends; DestroyPseudoImagePageInfo gives it back on the way through.
class StdNand::PseudoWindowGuard {
 public:
  PseudoWindowGuard(StdNand& engine, ImagePageInfo& scratch) : engine_(engine), scratch_(scratch) {}
  ~PseudoWindowGuard() {
    if (scratch_.beg_data_p) engine_.m_FlashProgAPI_p->MemFree(scratch_.beg_data_p);
    scratch_.beg_data_p = scratch_.end_data_p = nullptr;
  }
  PseudoWindowGuard(const PseudoWindowGuard&) = delete;
  PseudoWindowGuard& operator=(const PseudoWindowGuard&) = delete;

 private:
  StdNand& engine_;
  ImagePageInfo& scratch_;
};

// ---- fill levels ----

void StdNand::ZkTopUp(ZkFill& fill, const char* assertion) {
  fill.required += m_PageBytes;
  if (fill.loaded >= fill.required) return;
  const uint64_t n = (fill.required - fill.loaded + kSectorBytes - 1) / kSectorBytes;
  if (n == 0) ENGINE_RAISE(ERR_ASSERT, "%s", assertion);
  m_nand_api_p->SD_MassStorageWaitDone();
  m_nand_api_p->SD_MassStorageLoad(static_cast<int>(n));
  fill.loaded += kSectorBytes * n;
  fill.sectors += n;
}

void StdNand::ZkFillLevelsMeet(const ZkFill& fill) {
  if (fill.loaded != fill.required)
    ENGINE_RAISE(ERR_ASSERT, "%s", "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS");
}

int StdNand::ZK_Seek(uint64_t position, uint64_t& loaded, uint64_t& required, int&, uint64_t& ring) {
  NANDHardwareAPI& api = *m_nand_api_p;
  FlashProgAPI& host = *m_FlashProgAPI_p;
  api.SD_MassStorageWaitDone();
  uint64_t a = 0, b = 0, c = 0;
  host.MassStorageCtrl(kOpQuery, &a, &b, &c);
  if (a != 1) host.ExceptionThrow(ERR_CONFIG, __LINE__, kStdNandSource, nullptr);
  if (b != position) {
    dbgprintf("StdNand::PV_ZK: runnning Seek\n");
    a = 1, b = position, c = 0;
    if (!host.MassStorageCtrl(kOpSeek, &a, &b, &c)) host.ExceptionThrow(ERR_ZK_SEEK, __LINE__, kStdNandSource, nullptr);
  }
  loaded = kPrimedBytes;
  required = 0;
  ring = 0;
  if (api.ZK_MassStorageGetCurrentBRAMBuffer() == 1) {
    loaded += kPrimedBytes;
    required += kPrimedBytes;
    ring += kPrimedBytes;
  }
  api.SD_MassStorageWaitDone();
  api.ZK_MassStorageSetAddrWrapMode(1);
  api.ZK_MassStorageSetBRAMAddr(static_cast<uint32_t>(loaded));
  return 1;
}

// ---- the scratch window of set-mode pages ----

int StdNand::CreatePseudoImagePageInfo(ImagePageInfo& scratch, int block, int page) {
  const uint64_t o =
      (uint64_t{static_cast<uint32_t>(block)} * m_PagesPerBlock + static_cast<uint32_t>(page)) * m_PageBytes;
  scratch = ImagePageInfo{};
  scratch.beg_data_p = static_cast<uint8_t*>(m_FlashProgAPI_p->MemAlloc(m_PageBytes));
  if (!scratch.beg_data_p) ENGINE_RAISE(ERR_ASSERT, "%s", "assert failed: impi.beg_data_p != NULL");
  std::memset(scratch.beg_data_p, kPseudoFill, m_PageBytes);
  dbgprintf("blk_idx = #%d page_idx = #%d i = 0x%X\n", block, page, static_cast<unsigned>(o));
  scratch.end_data_p = scratch.beg_data_p + m_PageBytes - 1;
  scratch.data_offset = static_cast<uint32_t>(o);
  scratch.data_offset_hi = static_cast<uint32_t>(o >> 32);
  scratch.first_sector = static_cast<uint32_t>(block);
  scratch.num_sectors = 1;
  scratch.host_b0 = 0;
  scratch.host_b1 = 1;
  scratch.host_w0 = 1;
  scratch.host_w1 = 1;
  scratch.host_b2 = 0;
  scratch.source_kind = kMemorySource;
  scratch.stream_pos = o;
  return 1;
}

void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo& scratch) {
  // The scheme's answer must have written the scratch page at both of its ends.
  const auto untouched = [](const uint8_t* p) {
    for (uint32_t i = 0; i < kPseudoProbe; ++i)
      if (p[i] != kPseudoFill) return false;
    return true;
  };
  if (m_PageBytes >= kPseudoProbe &&
      (untouched(scratch.beg_data_p) || untouched(scratch.end_data_p + 1 - kPseudoProbe)))
    ENGINE_RAISE(ERR_CONFIG, "%s", "ZK not compatible with this BBM\n");
  m_FlashProgAPI_p->MemFree(scratch.beg_data_p);
  scratch.beg_data_p = scratch.end_data_p = nullptr;
}

// ---- the pass ----

int StdNand::PV_ZK(ImagePageInfo& info, DEV_OP_E op) {
  NANDHardwareAPI& api = *m_nand_api_p;
  FlashProgAPI& host = *m_FlashProgAPI_p;
  ZkPass pass;
  pass.op = op;
  switch (op) {
    case PROGRAM: pass.failure = ALG_PROGRAM_FAIL, pass.name = "Program"; break;
    case VERIFY: pass.failure = ALG_VERIFY_FAIL, pass.name = "Verify "; break;
    case BLANK_CHECK: pass.failure = ALG_VERIFY_FAIL, pass.name = "Blank  "; break;
    default: host.ExceptionThrow(ERR_ASSERT, __LINE__, kStdNandSource, nullptr);
  }
  const uint32_t first = info.first_sector;
  const uint32_t end = WindowEnd(
      info, HostOpCode() == kHostOpVerifyAsRead ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet());
  dbgprintf("StdNand::PV_ZK runs blk %d to %d\n", static_cast<int>(first), static_cast<int>(end - 1));

  StreamResetGuard streamReset(api);
  pass.position =
      info.stream_pos != kStreamPosFromOffset ? info.stream_pos : uint64_t{info.data_offset_hi} << 32 | info.data_offset;
  pass.firstPass = pass.position != m_StreamPos;
  ZkSeekTo(pass, pass.position);

  if (ResetDevice()) return pass.failure;
  CeSet(PIN_LOW);
  if (host.SysEvtChk()) return ALG_STOPPED;
  if (first < end)
    dbgprintf("StdNand::%s_ZK() blk %d to %d\n", pass.name, static_cast<int>(first), static_cast<int>(end - 1));
  api.SM_Clear();

  int result = ALG_OK;
  uint32_t b = first;
  for (; b < end && result == ALG_OK; ++b) {
    if (host.SysEvtChk()) {
      result = ALG_STOPPED;
      break;
    }
    if (!host.SectorSelectGet(1, b + static_cast<uint32_t>(m_BlockOffset))) {
      // The stream holds the block all the same: the next block walked seeks past it.
      pass.resume = true;
      continue;
    }
    ZkResume(pass, b - first);
    result = ZkBlock(info, pass, b);
  }

  // On a first pass the window's surplus beyond the scheme's blocks passes through the
  // ring too, each page landing at the window's start.
  const uint64_t windowEnd = uint64_t{first} + info.num_sectors;
  if (result == ALG_OK && pass.firstPass && b < windowEnd) {
    dbgprintf("StdNand::%s_ZK() blk %d to %d - Calc CRC\n", pass.name, static_cast<int>(b),
              static_cast<int>(windowEnd - 1));
    if (!info.beg_data_p || info.end_data_p < info.beg_data_p ||
        static_cast<uint64_t>(info.end_data_p - info.beg_data_p) + 1 < m_PageBytes)
      host.ExceptionThrow(ERR_ADDRESS, __LINE__, kStdNandSource, nullptr);
    ZkResume(pass, b - first);
    for (uint64_t drained = b; drained < windowEnd; ++drained) ZkDrainBlock(pass, info.beg_data_p);
  }

  api.SD_MassStorageWaitDone();
  streamReset.Reset();
  m_StreamPos = pass.position;
  if (pass.sectorsBefore + pass.fill.sectors > 0) {
    uint64_t a = 1, reached = pass.seekPosition + kSectorBytes * pass.fill.sectors, c = 0;
    host.MassStorageCtrl(kOpReport, &a, &reached, &c);
  }
  // A first pass goes on past the failures the host refused; the operation still fails.
  if (result == ALG_OK && pass.refused) result = pass.failure;
  // The chips still show the last page's status; a failure the last collection
  // reported is not reported again.
  if (result == ALG_OK && !pass.lastFailed) result = ProgStatusCheck();
  if (ResetDevice()) result = pass.failure;
  return result;
}

int StdNand::ZkBlock(ImagePageInfo& info, ZkPass& pass, uint32_t b) {
  NANDHardwareAPI& api = *m_nand_api_p;
  uint32_t excluded = 0;
  if (pass.op == VERIFY) {
    LoadBlockAllowances(b);
    if (m_bb_mgr_p->QueryExpOnChipECCState(static_cast<int>(b))) excluded = m_SpareWords;
  }
  return ForEachDieOfBlock(b, true, [&](const uint32_t* dieRel) {
    (void)GangRead();
    api.SM_SetSwitchMask(2, 0);
    bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
    ZkTopUp(pass.fill, "assert failed: nNumPages_MS > 0");
    int result = ALG_OK;
    for (uint32_t p = 0; p < m_PagesPerBlock && result == ALG_OK; ++p) {
      result = ZkPage(info, pass, b, dieRel, p, excluded);
      if (p + 1 < m_PagesPerBlock) ZkTopUp(pass.fill, "assert failed: nNumPages_MS > 0");
      pass.fill.ring += m_PageBytes;
      pass.slot = !pass.slot;
    }
    const int last = ZkCollect(pass, "Final Prog/Verify fail @ blk %d, page %d\n", result == ALG_OK);
    if (result == ALG_OK) result = last;
    // The fill levels meet at the end of a block walked to its end.
    if (result == ALG_OK) ZkFillLevelsMeet(pass.fill);
    api.SM_ResetSwitchMask();
    return result;
  });
}

void StdNand::ZkSeekTo(ZkPass& pass, uint64_t position) {
  pass.sectorsBefore += pass.fill.sectors;
  pass.fill.sectors = 0;
  pass.seekPosition = position;
  int unused = 0;
  ZK_Seek(position, pass.fill.loaded, pass.fill.required, unused, pass.fill.ring);
}

void StdNand::ZkResume(ZkPass& pass, uint64_t blocksIn) {
  if (!pass.resume) return;
  pass.resume = false;
  ZkSeekTo(pass, pass.position + blocksIn * m_PagesPerBlock * m_PageBytes);
}

void StdNand::ZkDrainBlock(ZkPass& pass, uint8_t* dest) {
  NANDHardwareAPI& api = *m_nand_api_p;
  ZkTopUp(pass.fill, "assert failed: nNumPages_MS>0");
  for (uint32_t p = 0; p < m_PagesPerBlock; ++p) {
    if (p + 1 < m_PagesPerBlock) ZkTopUp(pass.fill, "assert failed: nNumPages_MS>0");
    // The last page's load may still run: the copy reads what is in the ring.
    api.SD_MassStorageWaitDone();
    api.ZK_CopyBRAMBuffer(dest, m_PageBytes, static_cast<uint32_t>(pass.fill.ring % kRingBytes), true);
    pass.fill.ring += m_PageBytes;
  }
  ZkFillLevelsMeet(pass.fill);
}

int StdNand::ZkPage(ImagePageInfo& info, ZkPass& pass, uint32_t b, const uint32_t* dieRel, uint32_t p,
                    uint32_t excluded) {
  NANDHardwareAPI& api = *m_nand_api_p;
  PageData page;
  const uint32_t keep = FetchPage(info, b, p, page);
  if (page.words != m_PageWords) ENGINE_RAISE(ERR_RUNTIME, "%s", "ZK des not support  partial page yet\n");
  if (page.mode == BadBlockMgr::DATA_MODE_GANG) {
    // The machine takes the page from the ring: the scheme's answer must be the page's
    // own place in the window.
    if (!ZkGangPageInWindow(info, b, p, page.data[0])) {
      dbgprintf("This special BBM might can't run with ZK\n");
      ENGINE_RAISE(ERR_RUNTIME, "%s", "buf_p != data_pp[0]");
    }
  } else if (page.mode == BadBlockMgr::DATA_MODE_SET) {
    // The scheme builds this page itself: it must do so into any window it is given.
    ImagePageInfo scratch{};
    PseudoWindowGuard scratchBack(*this, scratch);
    CreatePseudoImagePageInfo(scratch, static_cast<int>(b), static_cast<int>(p));
    PageData probe;
    m_bb_mgr_p->PageDataGet(b, p, probe.mode, probe.data, scratch);
    DestroyPseudoImagePageInfo(scratch);
  } else {
    m_FlashProgAPI_p->ExceptionThrow(ERR_RUNTIME, __LINE__, kStdNandSource, nullptr);
  }

  uint32_t address[5] = {};
  GenerateDevAddr(dieRel, p, address);
  api.SM_SetNandAddr(address, pass.slot);
  int result = ZkCollect(pass, "Prog/Verify fail @ blk %d, page %d\n", true);
  api.SD_MassStorageWaitDone();

  if (page.mode == BadBlockMgr::DATA_MODE_GANG) {
    api.ZK_StartOp(pass.op, page.words - excluded, static_cast<uint32_t>(pass.fill.ring % kRingBytes), true,
                   pass.firstPass, pass.slot);
    pass.inFlight = ZkRun{b, p};
    return result;
  }

  // A set-mode page goes through the processor, its result taken at once; a page no
  // socket gets is left alone.
  api.SM_ResetSwitchMask();
  int own = ALG_OK;
  if (keep) {
    own = OnPageDuts(keep, [&] {
      if (pass.op == PROGRAM) return ProgramSetPage(b, dieRel, p, page);
      if (ReadPageAddress(b, dieRel, p, false)) return int{ALG_ADDRESS_FAIL};
      return PageVerifySet(b, p, page.data, page.words - excluded);
    });
  }
  if (own != ALG_OK && own != ALG_ADDRESS_FAIL) own = ZkRefused(pass);
  if (result == ALG_OK) result = own;
  api.SM_SetSwitchMask(2, 0);
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  return result;
}

bool StdNand::ZkGangPageInWindow(const ImagePageInfo& info, uint32_t b, uint32_t p, const uint8_t* page) const {
  // Compared as offsets: the page's image offset from the window's against the answer's
  // place in the window; no pointer is formed outside the window.
  if (!page || !info.beg_data_p || info.end_data_p < info.beg_data_p) return false;
  const uint64_t o = (uint64_t{b} * m_PagesPerBlock + p) * m_PageBytes;
  const uint64_t window = uint64_t{info.data_offset_hi} << 32 | info.data_offset;
  const uintptr_t beg = reinterpret_cast<uintptr_t>(info.beg_data_p);
  const uintptr_t span = reinterpret_cast<uintptr_t>(info.end_data_p) - beg;
  if (o < window || o - window > span) return false;
  return reinterpret_cast<uintptr_t>(page) - beg == o - window;
}

int StdNand::ZkRefused(ZkPass& pass) {
  // A first pass goes on to the window's end and fails there.
  if (!pass.firstPass) return pass.failure;
  pass.refused = true;
  return ALG_OK;
}

int StdNand::ZkCollect(ZkPass& pass, const char* trace, bool report) {
  // Only a run that was started and is not collected yet has a result to take; after a
  // failure it is only waited for.
  if (!pass.inFlight) return ALG_OK;
  const ZkRun run = *pass.inFlight;
  pass.inFlight.reset();
  uint32_t v = m_nand_api_p->SM_VerData_GetResult();
  if (!report) return ALG_OK;
  if (v && pass.op == VERIFY) v = ProcessVerifyBitFail(run.block, run.page, static_cast<uint16_t>(v), nullptr);
  pass.lastFailed = v != 0;
  if (!v) return ALG_OK;
  dbgprintf(trace, static_cast<int>(run.block), static_cast<int>(run.page));
  if (m_FlashProgAPI_p->SocketFailReport(pass.op, static_cast<uint8_t>(v & 0xFF), run.page | run.block << 12, 0))
    return ALG_OK;
  return ZkRefused(pass);
}
