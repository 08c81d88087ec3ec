// The engine object: construction, placement, the host's Initialize with its settings,
// the creation of the NAND interface and of the scheme, the small shared operations and
// destruction.
#include "StdNand.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "HostAbort.h"
#include "LM_Phapi.h"
#include "StdNandGuards.h"
#include "StdNandInternal.h"
#include "bus/Cpu.h"
#include "ose/Heap.h"
#include "ose/dbgprintf.h"

namespace {

// Runs the engine object's life from record to teardown. The public constructors funnel their
// parameter forms into one, which copies the records, resolves the control pins and stores any
// verdict, since no host exists yet to hear it. Initialize then raises that verdict or takes host
// memory, the NAND interface, the mark settings, the scheme and the remaining settings, in an
// order where later steps read fields set by earlier ones. A repeated Initialize reuses the
// interface, the scheme and most buffers, while the destructor returns them. Most failures leave
// through Raise, and bDisable_ZK is shared by the whole process.
constexpr const char* kBuildTime = __DATE__ " " __TIME__;

constexpr uint32_t kLegacyAdapters[] = {54,  55,  81,  84,  85,  94,  132, 154, 170,  301,  327, 292,
                                        402, 426, 507, 646, 674, 698, 718, 734, 812, 2125, 2174, 899};

// Linear search, so the list needs no particular order. The constructor uses the answer to choose
// pins, and CtorInit stores it in m_LegacyAdapter for the NAND interface.
bool IsLegacyAdapter(uint32_t adapter) {
  for (uint32_t a : kLegacyAdapters)
    if (a == adapter) return true;
  return false;
}

// The older record as the newer one, with the fields it does not have at 0.
StdNandParamsPins FromOlderRecord(const StdNandParams& p) {
  // Zeroing the whole record first gives block offset, wait states and the missing pins the value
  // 0. CE is the one pin filled in here; the constructor supplies the others on a legacy adapter.
  StdNandParamsPins r = {};
  r.dev_blocks = p.dev_blocks;
  r.img_blocks = p.img_blocks;
  r.pages_per_block = p.pages_per_block;
  r.max_bad_blocks = p.max_bad_blocks;
  r.main_words = p.main_words;
  r.spare_words = p.spare_words;
  r.ale_style = p.ale_style;
  r.read_timeout = p.read_timeout;
  r.reset_timeout = p.reset_timeout;
  r.pin_ce = PIN_CE;
  return r;
}

// The scheme's parameters and the host's sector numbers are 32 bits wide here while the object
// keeps 64-bit values. The upper half is dropped: 0x100000010 becomes 0x10.
uint32_t Low32(uint64_t v) { return static_cast<uint32_t>(v); }

// Gives the scheme back to the buffer unless the creation completed.
class SchemeGuard {
 public:
  explicit SchemeGuard(BadBlockMgr* scheme) : scheme_(scheme) {}
  ~SchemeGuard() {
    // Runs when CreateScheme is left before Release, which is how a raise during the scheme's
    // set-up avoids leaving an element in the buffer.
    if (scheme_) scheme_->DeleteObj();
  }
  SchemeGuard(const SchemeGuard&) = delete;
  SchemeGuard& operator=(const SchemeGuard&) = delete;
  // Ends the guard's ownership by clearing its pointer, so the destructor then does nothing. Call
  // it only after the last step that can fail.
  BadBlockMgr* Release() {
    BadBlockMgr* s = scheme_;
    scheme_ = nullptr;
    return s;
  }

 private:
  BadBlockMgr* scheme_;
};

}  // namespace

bool bDisable_ZK = false;

// ---- construction ----

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, DEVSECTORGROUPS* groups,
                 DEVPARMS_64* parms64, ALGO_TYPE_E type, const StdNandParamsPins& rec, bool withPins,
                 NAND_OTP_Info* otp, NandDieInfo* dies, const Extents& ext, bool use8BitMarking)
    : FlashAlg64(parms, pins, sectors, type, groups, parms64),
      m_AleStyle(rec.ale_style),
      m_DevBlocks(rec.dev_blocks),
      m_ImgBlocks(rec.img_blocks),
      m_BlkBadMax(rec.max_bad_blocks),
      m_die_start(ext.die_start),
      m_die_img_start(ext.die_img_start),
      m_whole_max_size(ext.whole_max_size),
      m_die_end(ext.die_end),
      m_die_img_end(ext.die_img_end),
      m_BlockOffset(rec.block_offset),
      m_otp_info_p(otp),
      m_PagesPerBlock(rec.pages_per_block),
      m_MainWords(rec.main_words),
      m_SpareWords(rec.spare_words),
      m_read_timeout(rec.read_timeout),
      m_reset_timeout(rec.reset_timeout),
      m_FpgaWaitStates(rec.fpga_wait_states),
      m_pinCE(rec.pin_ce),
      m_pinWE(rec.pin_we),
      m_pinOE(rec.pin_oe),
      m_pinALE(rec.pin_ale),
      m_pinCLE(rec.pin_cle),
      m_pinSE(rec.pin_se),
      m_BBTypeParamName(rec.bbtype_param_name),
      m_DataWidth(parms->bus_width),
      m_bUse8BitBadBlockMarking(use8BitMarking),
      m_die_info_p(dies),
      m_GivenDies(dies) {
  const bool legacy = IsLegacyAdapter(parms->adapter_no);
  // The device definition is checked here, but reported at the first Initialize: the
  // object has no host to report to before ALG_API_SIG.
  if (!withPins) {
    // Without pins in the record the fields hold 0 at this point, so the fixed legacy set must
    // replace them. CE is already right from FromOlderRecord.
    if (legacy) {
      m_pinWE = PIN_LEGACY_WE;
      m_pinOE = PIN_LEGACY_OE;
      m_pinALE = PIN_LEGACY_ALE;
      m_pinCLE = PIN_LEGACY_CLE;
      m_pinSE = PIN_A9;
    } else {
      // The object is still built completely after an error; only the code and text are kept, and
      // Initialize raises them before it touches the hardware.
      m_CtorErrorCode = ERR_CONFIG;
      m_CtorError = "Obsolete ctor used; please use Parameterset with Pins";
    }
  } else if (parms->adapter_no == 54 && m_pinSE != PIN_A9) {
    m_CtorErrorCode = ERR_CONFIG;
    m_CtorError = "m_pinSE must be A9 on adapter K615";
  }
  // Must come after the pin checks: CtorInit stores an allocation error only when no verdict
  // exists yet, so a definition error found above keeps priority.
  CtorInit();
}

// Passes withPins as false, which makes the shared constructor choose the pins by adapter. The
// extents are all 0, there is no OTP or die table, and params is dereferenced at once, so it must
// not be null.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParams* params, bool use8BitMarking)
    : StdNand(parms, pins, sectors, nullptr, nullptr, ALGO_TYPE_STDNAND, FromOlderRecord(*params), false, nullptr,
              nullptr, Extents{}, use8BitMarking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params, uint32_t die_start,
                 uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end, uint32_t whole_max_size,
                 bool use8BitMarking)
    : StdNand(parms, pins, sectors, params, nullptr, nullptr, die_start, die_img_start, die_end, die_img_end,
              whole_max_size, use8BitMarking) {}

StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params, NAND_OTP_Info* otp,
                 uint32_t die_start, uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end,
                 uint32_t whole_max_size, bool use8BitMarking)
    : StdNand(parms, pins, sectors, params, otp, nullptr, die_start, die_img_start, die_end, die_img_end,
              whole_max_size, use8BitMarking) {}

// The record's numbers are copied, but the OTP table, the die table and the scheme name inside the
// record are kept as pointers. They must outlive the object, because Initialize and later
// operations read them.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params, NAND_OTP_Info* otp,
                 NandDieInfo* dies, uint32_t die_start, uint32_t die_img_start, uint32_t die_end,
                 uint32_t die_img_end, uint32_t whole_max_size, bool use8BitMarking)
    : StdNand(parms, pins, sectors, nullptr, nullptr, ALGO_TYPE_STDNAND, *params, true, otp, dies,
              Extents{die_start, die_img_start, die_end, die_img_end, whole_max_size}, use8BitMarking) {}

// Passes no sector table and hands the groups and the 64-bit parameters to the base class instead;
// the extents keep their full 64 bits until CreateScheme narrows them.
StdNand::StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64, ALGO_TYPE_E type,
                 const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, uint64_t die_start,
                 uint64_t die_img_start, uint64_t die_end, uint64_t die_img_end, uint64_t whole_max_size,
                 bool use8BitMarking)
    : StdNand(parms, pins, nullptr, groups, parms64, type, *params, true, otp, dies,
              Extents{die_start, die_img_start, die_end, die_img_end, whole_max_size}, use8BitMarking) {}

// Place deduces its types from these arguments and passes them on by value, so the argument list
// alone selects the constructor. A changed parameter here needs the matching constructor changed
// too.
StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParams* params,
                            bool use8BitMarking) {
  return Place<StdNand>(parms, pins, sectors, params, use8BitMarking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            uint32_t die_start, uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end,
                            uint32_t whole_max_size, bool use8BitMarking) {
  return Place<StdNand>(parms, pins, sectors, params, die_start, die_img_start, die_end, die_img_end,
                        whole_max_size, use8BitMarking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            NAND_OTP_Info* otp, uint32_t die_start, uint32_t die_img_start, uint32_t die_end,
                            uint32_t die_img_end, uint32_t whole_max_size, bool use8BitMarking) {
  return Place<StdNand>(parms, pins, sectors, params, otp, die_start, die_img_start, die_end, die_img_end,
                        whole_max_size, use8BitMarking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, uint32_t die_start, uint32_t die_img_start,
                            uint32_t die_end, uint32_t die_img_end, uint32_t whole_max_size, bool use8BitMarking) {
  return Place<StdNand>(parms, pins, sectors, params, otp, dies, die_start, die_img_start, die_end, die_img_end,
                        whole_max_size, use8BitMarking);
}

StdNand* StdNand::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64,
                            ALGO_TYPE_E type, const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                            uint64_t die_start, uint64_t die_img_start, uint64_t die_end, uint64_t die_img_end,
                            uint64_t whole_max_size, bool use8BitMarking) {
  return Place<StdNand>(parms, pins, groups, parms64, type, params, otp, dies, die_start, die_img_start, die_end,
                        die_img_end, whole_max_size, use8BitMarking);
}

// Derives what depends on the device record alone, before any host setting is known. Page sizes
// and mark defaults set here are the base on which Initialize works.
void StdNand::CtorInit() {
  dbgprintf("StdNand CtorInit\n");
  m_AlgoType |= kTypeInAlignedBuf;
  m_ChipECCState = 0xF0;

  const bool eight = m_DataWidth == 8;
  const uint32_t mark = m_DevParms_p->bbmark_word;
  // Bit 15 says that the word names a position, which keeps an explicit position 0 apart from no
  // entry. 0x8005 gives offset 5; without the bit, the bus width and the 8-bit marking option
  // choose 5, 2 or 0.
  if (mark & 0x8000) {
    m_BadBlkmarkOffset = mark & 0x7FFF;
    m_DefBBMarkCompMask = eight ? 0xFF00 : 0;
  } else if (eight) {
    m_BadBlkmarkOffset = 5;
    m_DefBBMarkCompMask = 0xFF00;
  } else if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking) {
    m_BadBlkmarkOffset = 2;
    m_DefBBMarkCompMask = 0;
  } else {
    m_BadBlkmarkOffset = 0;
    m_DefBBMarkCompMask = 0;
  }
  // The default is kept in its own field because ReadMarkSettings returns to it at the start of a
  // later Initialize, before it looks for the host's mask.
  m_BBMarkCompMask = m_DefBBMarkCompMask;

  const uint32_t timing = m_DevParms_p->timing_flags;
  m_ResetBeforeProgram = (timing & dev_flag::kTimingResetBeforeProgram) != 0;
  m_ResetBeforeRead = (timing & dev_flag::kTimingResetBeforeRead) != 0;
  m_LegacyAdapter = IsLegacyAdapter(m_DevParms_p->adapter_no);

  // One counter and one list pointer per DUT, four in all. They come from the engine's heap
  // because the host's allocator is not available during construction.
  m_NewBadCnt = static_cast<int*>(heap_alloc(4 * sizeof(int)));
  m_NewBadList = static_cast<uint32_t**>(heap_alloc(4 * sizeof(uint32_t*)));
  if (m_NewBadCnt && m_NewBadList) {
    for (int d = 0; d < 4; ++d) {
      m_NewBadCnt[d] = 0;
      m_NewBadList[d] = nullptr;
    }
  } else if (!m_CtorError) {
    m_CtorErrorCode = ERR_RUNTIME;
    m_CtorError = "No Enough Memory!";
  }

  // Words are bus units, so bytes follow from the width: 1024 + 32 words on a 16-bit bus give 1056
  // * 2 = 2112 bytes, and 2048 + 64 on an 8-bit bus give 2112 * 1.
  m_PageWords = m_MainWords + m_SpareWords;
  m_PageBytes = m_PageWords * (m_DataWidth / 8u);
}

StdNand::~StdNand() {
  dbgprintf("StdNand dtor\n");
  // One pop each; a pop takes the newest element whatever it is given, so together with
  // the object's own pop the three elements go in the order they were placed.
  if (m_nand_api_p) {
    m_nand_api_p->DeleteObj();
    m_nand_api_p = nullptr;
  }
  if (m_bb_mgr_p) {
    m_bb_mgr_p->DeleteObj();
    m_bb_mgr_p = nullptr;
  }
  // These buffers came from the host's MemAlloc and must go back to the same host. An object
  // destroyed before it got a host has nobody to return them to, hence the test.
  if (m_FlashProgAPI_p) {
    for (void* p : {static_cast<void*>(m_PrimaryBadBlockInfo_p), static_cast<void*>(m_SecondaryBadBlockInfo_p),
                    static_cast<void*>(m_BlankPage_p), static_cast<void*>(m_pPageFreeStatus),
                    static_cast<void*>(m_pBlockLastFreeSpaceBgnPage), static_cast<void*>(m_PreProgFlags)})
      if (p) m_FlashProgAPI_p->MemFree(p);
  }
  // The heap arrays do not depend on the host, so they are released outside the test above.
  heap_free(m_ScanCopy_p);
  heap_free(m_NewBadCnt);
  heap_free(m_NewBadList);
}

// ---- reporting ----

void StdNand::Post(const char* format, ...) {
  // Formats into a fixed buffer; vsnprintf cuts longer text to 511 characters and a terminating
  // null. The host pointer is used untested, so call this only once the host is set.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_FlashProgAPI_p->EvtLogPost(text);
}

void StdNand::Raise(uint32_t code, uint16_t line, const char* source, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  // The argument list is closed before the throw, because control does not come back from it.
  va_end(args);
  // With a host the error leaves through ExceptionThrow. Without one, ExcErrorMsg takes the same
  // text, so a raise works even before ALG_API_SIG.
  if (m_FlashProgAPI_p) m_FlashProgAPI_p->ExceptionThrow(code, line, source, text);
  ExcErrorMsg(code, line, source, text);
}

HostBuffer::HostBuffer(FlashProgAPI* host, uint32_t bytes, uint16_t line, const char* source)
    : host_(host), data_(static_cast<uint8_t*>(host->MemAlloc(bytes))) {
  // The raise comes from inside the constructor, so code after a HostBuffer declaration can rely
  // on memory being there and needs no null test of its own.
  if (!data_) host_->ExceptionThrow(ERR_RUNTIME, line, source, "No Enough Memory!");
}

HostBuffer::~HostBuffer() {
  if (data_) host_->MemFree(data_);
}

// ---- Initialize ----

void StdNand::Initialize() {
  // The stored text goes through "%s" so that it is never read as a format. The verdict is not
  // cleared here, so a repeated Initialize on the same object raises it again.
  if (m_CtorError) Raise(m_CtorErrorCode, __LINE__, kStdNandSource, "%s", m_CtorError);
  CheckDeviceRecords();

  dbgprintf("*******StdNand was built at %s*******************\n", kBuildTime);
  FlashProgAPI* host = m_FlashProgAPI_p;
  // Both tables hold one byte per device block. They are allocated on the first call only, since
  // m_DevBlocks is fixed at construction.
  if (!m_PrimaryBadBlockInfo_p) {
    m_PrimaryBadBlockInfo_p = static_cast<uint8_t*>(host->MemAlloc(m_DevBlocks));
    if (!m_PrimaryBadBlockInfo_p) ENGINE_RAISE(ERR_RUNTIME, "No enough memory m_PrimaryBadBlockInfo_p");
  }
  if (!m_SecondaryBadBlockInfo_p) {
    m_SecondaryBadBlockInfo_p = static_cast<uint8_t*>(host->MemAlloc(m_DevBlocks));
    if (!m_SecondaryBadBlockInfo_p) ENGINE_RAISE(ERR_RUNTIME, "No enough memory m_SecondaryBadBlockInfo_p");
  }

  HBAlgorithm::Initialize();

  if (!m_nand_api_p) m_nand_api_p = NANDHardwareAPI::CreateObj();
  // A reused interface is initialized again as well; only its creation is limited to the first
  // call.
  if (!m_nand_api_p || m_nand_api_p->Initialize(host, m_LegacyAdapter) != 0)
    ENGINE_RAISE(ERR_CONFIG, "NandAPI initialize failed");

  // Runs before CreateScheme because the bad-block maximum read here goes into the scheme's
  // parameters, and because a mark offset the scheme asks for must win over the host's setting.
  ReadMarkSettings();

  // Bits 8 to 11 choose the poll delay as 50 * 2^n - 50 microseconds: n = 0 gives 0, n = 1 gives
  // 50, n = 3 gives 350, and the largest, n = 15, gives 1638350. It is set before SetUpInterface,
  // whose parameters copy it.
  const uint32_t n = (m_DevParms_p->timing_flags >> 8) & 0xF;
  m_uSdelayBusyPoll = 50u * (1u << n) - 50u;
  dbgprintf("m_uSdelayBusyPoll = #%d(uS)\n", m_uSdelayBusyPoll);

  SetUpInterface();

  BadBlockMgr::GetAllBBSchemes();
  if (!m_bb_mgr_p) CreateScheme();
  if (!m_bb_mgr_p) ENGINE_RAISE(ERR_RUNTIME, "Initialization failed");

  (void)host->InfoStringGet(0x13);
  // Needs the scheme and the interface in place: it asks the scheme for its ECC states, mark style
  // and pre-program count, and the interface for its error record buffer.
  ReadSettings();
  // The free-page arrays survive from one Initialize to the next, so results from an earlier image
  // must be forgotten before the next job uses them.
  ResetFreePageAnalysis();
}

void StdNand::SetUpInterface() {
  if (m_nand_api_p->SpeedUpInstalled()) {
    NAND_API_PARMS params;
    InitAPIParams(&params);
    m_nand_api_p->SetFPGADefaults();
    m_nand_api_p->SM_InitNandParameters(&params);
  }
  // Done in both cases: the pins are needed whether or not the interface has the state machine set
  // up above.
  m_nand_api_p->InitPins(m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE);
}

// Other code here only distinguishes widths 8 and 16, and InitAPIParams knows address styles 0 to
// 7. Refusing the rest first means nothing is allocated or driven for such a definition.
void StdNand::CheckDeviceRecords() {
  if (m_DataWidth != 8 && m_DataWidth != 16) ENGINE_RAISE(ERR_CONFIG, "Unsupported bus width %d", m_DataWidth);
  if (m_AleStyle > 7) ENGINE_RAISE(ERR_CONFIG, "m_AleStyle invalid");
}

void StdNand::ReadMarkSettings() {
  FlashProgAPI* host = m_FlashProgAPI_p;
  uint32_t v = 0;
  // A maximum that is not below the device's block count is ignored and the device record's value
  // stays, as it does when the host has no such setting.
  if (host->SFValueGet(stdnand_setting::kMaxBad, &v) && v < m_DevBlocks) m_BlkBadMax = v;

  // The engine's own table tests 16-bit chips with small pages; its last entry is the
  // end code.
  const bool defaultTable = SixteenBit() && m_MainWords < 1024;
  if (host->SFValueGet(stdnand_setting::kMarkPosition, &v) && v < m_SpareWords) {
    // Entries 0 to 31 can hold a position, since entry 32 is the end code. Position 31 is accepted
    // and 32 raises, even when the spare area is larger.
    if (defaultTable && v >= kDefaultBBmarkEntries - 1)
      ENGINE_RAISE(ERR_CONFIG, "BB: mark position %u beyond the default bad block mark table", v);
    m_BadBlkmarkOffset = v;
    if (defaultTable) {
      // Rebuilds the table to test a single word: position 6 gives code 2 in entry 6, 15 in entry
      // 32 and 0 elsewhere. The table is process-wide, so the change also reaches later objects.
      std::memset(default_BBmark_16bitsmallpage, 0, sizeof default_BBmark_16bitsmallpage);
      default_BBmark_16bitsmallpage[v] = 2;
      default_BBmark_16bitsmallpage[kDefaultBBmarkEntries - 1] = 15;
    }
  }
  m_BBMarkCompMask = m_DefBBMarkCompMask;
  // The host's mask counts only on a 16-bit bus without 8-bit marking. A value of 0xFFFF is passed
  // over like a missing setting, which leaves the default restored above.
  if (host->SFValueGet(stdnand_setting::kMarkMask, &v) && v != 0xFFFF && SixteenBit() &&
      !m_bUse8BitBadBlockMarking) {
    m_BBMarkCompMask = static_cast<uint16_t>(v);
    // Comes after the position step so that a freshly written code is converted too: code 2
    // becomes 4 with mask 0xFF00 and 6 with 0x00FF.
    if (m_MainWords < 1024) RemapDefaultMarkTable(static_cast<uint16_t>(v));
  }
  dbgprintf("m_BlkBadMax = #%d, m_BadBlkmarkOffset = #%d, m_BBMarkCompMask = 0x%X\n", m_BlkBadMax,
            m_BadBlkmarkOffset, m_BBMarkCompMask);
}

void StdNand::RemapDefaultMarkTable(uint16_t mask) {
  // Each test keeps its sense (odd codes test for a clean unit, even ones for a mark) and
  // takes the unit the mask leaves: the whole word (0), the low byte (0xFF00), the high
  // byte (0x00FF). Other masks leave the codes. The table ends at entry 32 afterwards.
  uint16_t* table = default_BBmark_16bitsmallpage;
  uint32_t i = 0;
  for (; i < kDefaultBBmarkEntries - 1 && table[i] != 15; ++i) {
    const uint16_t code = table[i];
    // Leaves unused entries (0) and codes above 6 as they are, since only 1 to 6 have a
    // counterpart for another unit.
    if (code < 1 || code > 6) continue;
    const bool clean = code & 1;
    if (mask == 0x0000) table[i] = clean ? 1 : 2;
    else if (mask == 0xFF00) table[i] = clean ? 3 : 4;
    else if (mask == 0x00FF) table[i] = clean ? 5 : 6;
  }
  // The end code moves to entry 32, so whatever stood behind an earlier end code must be cleared,
  // or it would become part of the test.
  for (; i < kDefaultBBmarkEntries - 1; ++i) table[i] = 0;
  table[kDefaultBBmarkEntries - 1] = 15;
}

void StdNand::CreateScheme() {
  BadBlockMgr::BB_SCHEME_PARAMS params = {};
  params.dev_blocks = m_DevBlocks;
  params.img_blocks = m_ImgBlocks;
  params.pages_per_block = m_PagesPerBlock;
  params.max_bad_blocks = m_BlkBadMax;
  params.main_words = m_MainWords;
  params.spare_words = m_SpareWords;
  params.prog_api_p = m_FlashProgAPI_p;
  params.bus_width = m_DevParms_p->bus_width;
  params.die_start = Low32(m_die_start);
  params.die_img_start = Low32(m_die_img_start);
  params.die_end = Low32(m_die_end);
  params.die_img_end = Low32(m_die_img_end);
  params.whole_max_size = Low32(m_whole_max_size);

  // A scheme whose set-up fails goes back to the buffer, so that the next Initialize
  // builds it afresh from the settings.
  BadBlockMgr* s = BadBlockMgr::Construct(&params, m_BBTypeParamName);
  SchemeGuard pending(s);
  // Only the low byte counts, and 0 means the scheme asks for no position of its own: 0x106 gives
  // offset 6, 0x100 leaves the setting or default in force.
  const uint32_t offset = s->GetBadBlockMarkOffset() & 0xFF;
  if (offset) {
    // The mark check reads that word of every page's spare area.
    if (offset >= m_SpareWords)
      ENGINE_RAISE(ERR_CONFIG, "Bad block mark offset %u of the scheme is not within the %u spare words", offset,
                   m_SpareWords);
    m_BadBlkmarkOffset = offset;
  }
  s->Initialize();
  s->NewImageDataNotify();
  // The scheme is published only after its set-up is complete. Initialize tests m_bb_mgr_p to
  // decide whether to build one, so a half-built scheme must not be seen there.
  m_bb_mgr_p = pending.Release();
  m_Initialized = true;
}

// A setting the host does not have leaves its field alone in most cases, so the constructed
// default or the value from an earlier Initialize remains. The ready bit, the read-back registers
// and the extra IDs are set afresh on each call.
void StdNand::ReadSettings() {
  using namespace stdnand_setting;
  FlashProgAPI* host = m_FlashProgAPI_p;
  uint32_t v = 0;

  if (host->SFValueGet(kCheckMarkInData, &v)) m_CheckBBMarkInData = v != 0;
  if (host->SFValueGet(kErrBits, &v)) {
    // Only an interface with a bit-error record buffer counts errors per sector.
    const bool perSector = m_nand_api_p->HasBitErrRecordBuffer();
    Post("Error bits allowed in one page=%d", v);
    // Without per-sector counting, 14 is the largest allowance. With it, a larger value is
    // accepted; one above 254, such as 300, is still stored but logged as not checked.
    if (v > 14 && !perSector) ENGINE_RAISE(ERR_RUNTIME, "Error bits allowed per page exceeds maximum of 14");
    if (v > 254) {
      if (!perSector) ENGINE_RAISE(ERR_RUNTIME, "Error bits allowed per page exceeds maximum of 254");
      Post("We don't check SF <Error bits allowed in one page>");
    }
    m_ErrBitsAllowed[0] = m_ErrBitsAllowed[1] = v;
  }
  if (host->SFValueGet(kForceOtpBlank, &v)) {
    m_ForceOTPBlankCheck = v != 0;
    if (m_ForceOTPBlankCheck) dbgprintf("Force OTP Blank Check Enabled \n");
  }
  if (host->SFValueGet(kHandlingType, &v)) {
    m_BBHandlingType = v;
    if (v == 0) dbgprintf("Erase Bad Blocks will be allowed in EraseFullDevice as None BBM selected.\n");
  }
  if (host->SFValueGet(kFill00, &v)) {
    if (v) {
      // Only a nonzero value is tied to the job type; a 0 is accepted in any job.
      if (host->JobTypeGet() != 1)
        ENGINE_RAISE(ERR_RUNTIME, "\"Fill00 to Initial BB\" can only be used in Program Job");
      dbgprintf("For intial bad blocks, Fill main area of the pages which exist BB mark to 0x00\n");
    }
    m_Fill00InitialBB = v != 0;
  }

  // DUTs 0 to 3 read back through FPGA registers 13 to 16; the addresses are looked up once here.
  for (uint32_t d = 0; d < 4; ++d) m_ReadBackReg[d] = host->FPGARegAddrGet(13 + d);

  // Status bit 6 is the default. With the flag set, bits 20 to 22 name the bit: 5 gives 1 << 5 =
  // 0x20.
  m_ReadyBit = 0x40;
  const uint32_t cmd = m_DevParms_p->cmd_flags;
  if (cmd & dev_flag::kCmdReadyBitChosen) {
    m_ReadyBit = static_cast<uint16_t>(1u << ((cmd >> 20) & 7));
    dbgprintf("Ready Bit status is 0x%X\n", m_ReadyBit);
  }

  if (host->SFValueGet(kVerifyAfterProg, &v)) {
    // Posted before the range test, so the log shows the value even when it is then refused.
    Post("%s=%d", kVerifyAfterProg, v);
    if (v > 1) ENGINE_RAISE(ERR_RUNTIME, "Unexpected setting for %s", kVerifyAfterProg);
    m_VerifyAfterProg = v == 1;
  }
  if (host->SFValueGet(kVerifyLevel, &v)) {
    Post("%s=%d", kVerifyLevel, v);
    // Turns a percentage into the divisor of the pages per block: 25 becomes 4, so a blank check
    // through the state machine on a block of 64 pages covers the first 16. Any other percentage
    // raises.
    switch (v) {
      case 10: m_VerifyLevel = 10; break;
      case 25: m_VerifyLevel = 4; break;
      case 50: m_VerifyLevel = 2; break;
      case 100: m_VerifyLevel = 1; break;
      default: ENGINE_RAISE(ERR_RUNTIME, "Unexpected setting for %s", kVerifyLevel);
    }
  }

  if (!m_BlankPage_p) {
    m_BlankPage_p = static_cast<uint8_t*>(host->MemAlloc(m_PageBytes));
    if (!m_BlankPage_p) ENGINE_RAISE(ERR_RUNTIME, "No Enough Memory!");
  }
  // Filled again on each Initialize, not only after the allocation, so the reference page for
  // erased data is all ones at the start of every job.
  std::memset(m_BlankPage_p, 0xFF, m_PageBytes);

  if (host->SFValueGet(kSkipFreePages, &v)) {
    m_SkipFreePages = v != 0;
    if (m_SkipFreePages)
      dbgprintf("Within a block, Free Pages which is filled with all 0xFF will skip programming\n");
  }
  if (host->SFValueGet(kSkipLastFree, &v)) {
    m_SkipLastFreeSpace = v != 0;
    if (m_SkipLastFreeSpace)
      dbgprintf("Within a block, The last Free spaces which all pages are filled with all 0xFF will skip "
                "programming\n");
  }
  // The arrays exist only when one of the two skip settings is on, so code that uses them must be
  // ready for null pointers.
  if (m_SkipFreePages || m_SkipLastFreeSpace) {
    // One bit per image page, rounded up to whole bytes.
    const uint32_t bits = m_ImgBlocks * m_PagesPerBlock;
    if (!m_pPageFreeStatus) {
      m_pPageFreeStatus = static_cast<uint8_t*>(host->MemAlloc((bits + 7) / 8));
      if (!m_pPageFreeStatus) ENGINE_RAISE(ERR_RUNTIME, "No enough space for m_pPageFreeStatus");
      std::memset(m_pPageFreeStatus, 0, (bits + 7) / 8);
    }
    if (!m_pBlockLastFreeSpaceBgnPage) {
      m_pBlockLastFreeSpaceBgnPage = static_cast<uint16_t*>(host->MemAlloc(m_ImgBlocks * 2));
      if (!m_pBlockLastFreeSpaceBgnPage) ENGINE_RAISE(ERR_RUNTIME, "No enough space for m_pBlockLastFreeSpaceBgnPage");
      for (uint32_t b = 0; b < m_ImgBlocks; ++b) m_pBlockLastFreeSpaceBgnPage[b] = 0xFFFF;
    }
  }

  ReadDetectionSetting();
  BuildDieTable();

  const uint32_t dies = Dies();
  const uint32_t chip = m_DevParms_p->chip_flags;
  dbgprintf("bad block detection is #%d\n", m_BBDetection);
  dbgprintf("StdNand::Initialize DieNumber = #%d\n", dies);
  if (chip & dev_flag::kChipSubtractStartBlock) dbgprintf("SUBTRACT_STARTBLK for die block translate = true\n");
  if (chip & dev_flag::kChipForceStdPath) dbgprintf("Force VXII to use std mode\n");
  if (m_PageBytes % 4) dbgprintf("Warnning, pagesize = #%dB not 4bytes aligned!\n", m_PageBytes);
  if (m_bb_mgr_p->BBMDisturbBlankCheck())
    dbgprintf("BBMDisturbBlankCheck return true, Please note it might not work properly while multi-die "
              "supportted!\n");

  const uint32_t preProg = m_bb_mgr_p->GetNumBlocksPreProg();
  if (preProg > 0) {
    if (m_PreProgFlags) {
      // The scheme's count may differ from the last call's, so the flags are allocated anew. The
      // pointer is cleared before the allocation because a raise in between would leave the
      // destructor freeing the old memory twice.
      host->MemFree(m_PreProgFlags);
      m_PreProgFlags = nullptr;
      m_PreProgFlagCount = 0;
    }
    // Keeps preProg + 5 from wrapping: 0xFFFFFFFA is the largest accepted count and gives
    // 0xFFFFFFFF bytes. A wrapped sum would allocate a few bytes for a huge count.
    if (preProg > 0xFFFFFFFFu - 5) ENGINE_RAISE(ERR_RUNTIME, "No Enough Memory!");
    m_PreProgFlags = static_cast<uint8_t*>(host->MemAlloc(preProg + 5));
    if (!m_PreProgFlags) ENGINE_RAISE(ERR_RUNTIME, "No Enough Memory!");
    std::memset(m_PreProgFlags, 0, preProg + 5);
    m_PreProgFlagCount = preProg + 5;
    dbgprintf("#%d blocks needs to be pre-programmed!\n", preProg);
  }

  // Tells the operator how to read the addresses DeviceAddrCompute builds: block 5, page 3 is
  // reported as 0x5003.
  host->EvtLogPost("While an addressed error report, The address is formatted as:\n");
  host->EvtLogPost("BITS[31~12] == block index, BITS[11 ~ 0] == page index with in the block\n");

  if (host->SFValueGet(kSafetyIdOff, &v)) {
    m_SafetyIDCheckOff = v != 0;
    if (m_SafetyIDCheckOff)
      Post("safety ID check(what is designed to make sure the chip is properly working while detect BB) had been "
           "forcely closed, NOT recommend!\n");
  }
  // Must be read before StreamPathSwitches: QueryExpOnChipECCState uses this flag, and its answer
  // decides whether the stream-fed path is switched off.
  if (host->SFValueGet(kHardwareEcc, &v)) m_HardwareECC = v == 1;

  StreamPathSwitches();
  ReadExtraIds();
}

void StdNand::ReadDetectionSetting() {
  uint32_t v = 0;
  if (m_FlashProgAPI_p->SFValueGet(stdnand_setting::kDetection, &v)) m_BBDetection = v;
  // With detection 0 the scheme is not asked for its style and none of the re-programming warnings
  // appear.
  if (!m_BBDetection) return;
  m_BBMarkStyle = static_cast<uint32_t>(m_bb_mgr_p->BB_QueryStyle());
  Post("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n");
  Post("Please NOT put on programmed chips and blank chips together!\n");
  switch (m_BBMarkStyle) {
    case 0:
      Post("BBM Use BBMARK_DEFAULT BB mark style\n");
      if (m_DevParms_p->chip_flags & dev_flag::kChipZeroMarkIsBad)
        Post("value 0x00 of BB mark means bad block, otherwise good block\n");
      break;
    case 1: Post("BBM Use BBMARK_PAGECHECK BB mark style\n"); break;
    case 2: Post("BBM Use BBMARK_TABLE BB mark style\n"); break;
    // The other code can act only on styles 0 to 2, so an unknown answer from the scheme ends
    // Initialize before any scan uses it.
    default: ENGINE_RAISE(ERR_RUNTIME, "Error: Unknown BB MARK STYLE");
  }
}

void StdNand::BuildDieTable() {
  // A table from the device definition is used as it stands, without a copy. Otherwise one entry
  // for the whole device is built from the object's own CE pin.
  if (m_GivenDies) {
    m_die_info_p = m_GivenDies;
    return;
  }
  if (Dies() > 1) ENGINE_RAISE(ERR_RUNTIME, "Error: No die info while die numbers > 1");
  m_OwnDie = {};
  m_OwnDie.device_id = m_DevParms_p->device_id;
  m_OwnDie.pin_ce = m_pinCE;
  m_OwnDie.first_block = 0;
  // The range includes its last block: a device of 4096 blocks gets 0 to 4095.
  m_OwnDie.last_block = m_DevBlocks - 1;
  // The pointer leads into the object itself, so a byte-wise copy or move of the object would
  // leave it pointing at the old place.
  m_die_info_p = &m_OwnDie;
}

void StdNand::StreamPathSwitches() {
  FlashProgAPI* host = m_FlashProgAPI_p;
  // Every test in this method can only switch the stream-fed path off. IsSupported at the end
  // therefore reports the sum of all of them, including what an earlier job in this process set.
  if (m_SkipFreePages || m_SkipLastFreeSpace) {
    bDisable_ZK = true;
    host->EvtLogPost("Disable ZK as Skip Free Pages enabled.\n");
  }
  const uint32_t blocks = m_bb_mgr_p->NumBlocksProgGet();
  for (uint32_t b = 0; b < blocks; ++b) {
    // The host numbers blocks with the device offset added, the scheme without it, so the two
    // calls take different numbers. The ECC state is asked only for blocks the host selects, and
    // one hit is enough.
    if (host->SectorSelectGet(1, b + Low32(m_BlockOffset)) && QueryExpOnChipECCState(static_cast<int>(b))) {
      bDisable_ZK = true;
      host->EvtLogPost("Disable ZK as On-Chip ECC enabled.\n");
      break;
    }
  }
  if (Dies() > 1) {
    bDisable_ZK = true;
    host->EvtLogPost("Disable ZK as Multi-Dies not supported yet\n");
  }
  uint32_t v = 0;
  if (host->SFValueGet(stdnand_setting::kDisableZk, &v) && v) {
    bDisable_ZK = true;
    host->EvtLogPost("Disable ZK as special feature disabled it\n");
  }
  if (IsSupported(SUPPORT_STREAM_PATH, nullptr)) {
    host->EvtLogPost("WARNNING: Zeph-Kinter can't fully support checking BB mark within data file\n");
    host->EvtLogPost("Zeph-Kinter can be disabled via speical feature [Disable Zeph-Kinter]\n");
  }
}

void StdNand::ReadExtraIds() {
  FlashProgAPI* host = m_FlashProgAPI_p;
  uint32_t v = 0;
  m_ExtraIdCnt = 0;
  // A count outside 1 to 10 is treated as none, which keeps the index within the ten entries of
  // m_ExtraId.
  if (host->SFValueGet(stdnand_setting::kExtraIdCount, &v) && v >= 1 && v <= 10) m_ExtraIdCnt = v;
  char line[160];
  int used = std::snprintf(line, sizeof line, "check #%d extra IDs: ", m_ExtraIdCnt);
  for (uint32_t i = 1; i <= m_ExtraIdCnt; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, stdnand_setting::kExtraIdValue, i);
    // An ID without a value from the host stays 0xFFFF and is still counted and logged.
    m_ExtraId[i - 1] = 0xFFFF;
    if (host->SFValueGet(name, &v)) m_ExtraId[i - 1] = static_cast<uint16_t>(v);
    // The line cannot overflow: the head takes at most 21 characters and ten IDs at most 7 each,
    // 91 of 160. Raising the ID limit means checking this sum again.
    used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "_0x%X", m_ExtraId[i - 1]);
  }
  host->EvtLogPost(line);
}

// ---- shared small operations ----

void StdNand::InitAPIParams(NAND_API_PARMS* params) {
  *params = {};
  params->page_words = m_MainWords + m_SpareWords;
  // The address cycle count handed to the state machine must agree with what AddressCycles sends
  // for the same style on the processor's path.
  switch (m_AleStyle) {
    case 0: params->addr_cycles = 3; break;
    case 1:
    case 2:
    case 4: params->addr_cycles = 4; break;
    case 3:
    case 5:
    case 6:
    case 7: params->addr_cycles = 5; break;
    default: ENGINE_RAISE(ERR_CONFIG, "m_AleStyle invalid");
  }
  params->bus_width = m_DataWidth;
  params->fpga_wait_states = m_FpgaWaitStates;
  params->two_cycle_read = (m_DevParms_p->cmd_flags & dev_flag::kCmdTwoCycleRead) != 0;
  params->busy_poll_delay_us = m_uSdelayBusyPoll;
}

// The type word also carries flags such as kTypeInAlignedBuf, set in CtorInit, so they are masked
// off before the host sees the type.
AlgorithmTypes::ALGO_TYPE_E StdNand::AlgoTypeGet() { return static_cast<ALGO_TYPE_E>(m_AlgoType & kTypeMask); }

bool StdNand::IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  switch (query) {
    case SUPPORT_IMAGE_PAGING: return true;
    case SUPPORT_STREAM_PATH:
      // The stream question cannot be answered without the interface, so asking before the first
      // Initialize is an error rather than a false.
      if (!m_nand_api_p) m_FlashProgAPI_p->ExceptionThrow(ERR_CONFIG, __LINE__, kStdNandSource, nullptr);
      return m_nand_api_p->IsZKSupported() && !bDisable_ZK;
    default: return false;
  }
}

bool StdNand::MisCompare(DEV_OP_E op, uint8_t mask, uint32_t address, uint16_t data) {
  if (!mask) return m_DutsSwitchedOff != 0;
  // The failure is recorded and reported even while sockets are held off; only the host's answer
  // is overridden then, so the operation carries on for the remaining work.
  LM_Phapi::SocketFailStatusSet(op, mask, address);
  const bool goOn = m_FlashProgAPI_p->SocketFailReport(op, mask, address, data);
  return m_DutsSwitchedOff ? true : goOn;
}

uint8_t StdNand::QueryExpOnChipECCState(int block) {
  uint8_t state = static_cast<uint8_t>(m_bb_mgr_p->QueryExpOnChipECCState(block));
  // Hardware ECC turns on the low four bits over the scheme's answer: 0 becomes 0x0F and 0xF0
  // becomes 0xFF. The result is then never 0, which StreamPathSwitches takes as on-chip ECC in
  // use.
  if (m_HardwareECC) state |= 0xF;
  return state;
}

// Sends no protection command itself; it only goes back to die 0 with no per-DUT die list and
// reports success whatever SwitchToDie answers. The two sector protection methods below do the
// same.
int StdNand::Protect() {
  dbgprintf("StdNand::Protect()\n");
  SwitchToDie(0, nullptr);
  return 0;
}

int StdNand::VerifySecProt() {
  SwitchToDie(0, nullptr);
  return 0;
}

int StdNand::ReadSecProt() {
  SwitchToDie(0, nullptr);
  return 0;
}

void StdNand::_FLUSH_CACHE(uint32_t address, uint32_t bytes) {
  const uint32_t upper = ReadSpr(287) >> 16;
  const uint32_t line = upper == 0x50 || upper == 0x20 ? 16 : 32;
  // The end is computed in 64 bits so that a range reaching the top of memory still runs:
  // 0xFFFFFFE0 plus 0x20 is 0x100000000, where a 32-bit sum would be 0 and end the loop at once.
  const uint64_t end = uint64_t{address} + bytes;
  // Starts at the line that contains the first byte: with 32-byte lines, 0x1234 and 16 bytes flush
  // 0x1220 and 0x1240, since the range ends at 0x1244.
  for (uint64_t a = address & ~uint64_t{line - 1}; a < end; a += line) DataCacheFlushLine(static_cast<uint32_t>(a));
}
