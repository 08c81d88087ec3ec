// The NAND programming engine's algorithm object: up to four NAND chips programmed in
// parallel through the FPGA NAND interface while a bad-block scheme lays the image out.
//
// Ownership: the object sits in LM_Phapi's object buffer (first element); its first
// Initialize places the NAND interface (second) and the scheme (third) there, and every
// later Initialize reuses them. The destructor pops one element for each that exists,
// then returns the host memory and the heap arrays it holds; the host-services object
// must still be valid then.
//
// Errors are raised through the host (ExceptionThrow, no return) with the engine's
// source name. A socket failure goes to the host through MisCompare, whose answer
// decides whether the operation goes on; while the engine itself keeps sockets switched
// off, a report never ends an operation.
//
// Sockets: DUT d (0-3) is bit d of every mask and sits in socket 4 - d.
#pragma once

#include <cstdint>
#include <new>
#include <optional>

#include "BadBlockMgr.h"
#include "DeviceRecords.h"
#include "FlashAlg64.h"
#include "ImagePageInfo.h"
#include "LM_Phapi.h"
#include "NANDHardwareAPI.h"
#include "bus/BusAddr.h"

class HostBuffer;

// Process-wide: once set, the stream-fed path stays off for the life of the process.
extern bool bDisable_ZK;
// The engine's own mark test for 16-bit chips with fewer than 1024 main words: one code
// per spare word, ended by 15 (SpecialBBmarkTable codes).
constexpr uint32_t kDefaultBBmarkEntries = 33;
extern uint16_t default_BBmark_16bitsmallpage[kDefaultBBmarkEntries];

// Test only: the engine's process-wide state (the flag, the default mark table, the
// mark-page count and cache) back to what the process starts with.
void StdNandTestReset();

class StdNand : public FlashAlg64 {
 public:
  using DATA_MODE_E = BadBlockMgr::DATA_MODE_E;

  // The older parameter record: block offset and wait states 0, CE pin 8. Only a legacy
  // adapter has pins for it (WE 166, OE 167, ALE 165, CLE 164, SE 169); on any other
  // the first Initialize raises ERR_CONFIG.
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParams* params, bool use8BitMarking);
  // The forms with pins. On adapter 54 the SE pin must be 169, else the first
  // Initialize raises ERR_CONFIG.
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params, uint32_t die_start,
          uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end, uint32_t whole_max_size,
          bool use8BitMarking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params, NAND_OTP_Info* otp,
          uint32_t die_start, uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end,
          uint32_t whole_max_size, bool use8BitMarking);
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params, NAND_OTP_Info* otp,
          NandDieInfo* dies, uint32_t die_start, uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end,
          uint32_t whole_max_size, bool use8BitMarking);
  // The 64-bit device view.
  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64, ALGO_TYPE_E type,
          const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies, uint64_t die_start,
          uint64_t die_img_start, uint64_t die_end, uint64_t die_img_end, uint64_t whole_max_size,
          bool use8BitMarking);

  // Each places the object in LM_Phapi's buffer and constructs it there; null, with
  // nothing constructed, when the buffer refuses.
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParams* params,
                            bool use8BitMarking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            uint32_t die_start, uint32_t die_img_start, uint32_t die_end, uint32_t die_img_end,
                            uint32_t whole_max_size, bool use8BitMarking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            NAND_OTP_Info* otp, uint32_t die_start, uint32_t die_img_start, uint32_t die_end,
                            uint32_t die_img_end, uint32_t whole_max_size, bool use8BitMarking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                            NAND_OTP_Info* otp, NandDieInfo* dies, uint32_t die_start, uint32_t die_img_start,
                            uint32_t die_end, uint32_t die_img_end, uint32_t whole_max_size, bool use8BitMarking);
  static StdNand* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64,
                            ALGO_TYPE_E type, const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                            uint64_t die_start, uint64_t die_img_start, uint64_t die_end, uint64_t die_img_end,
                            uint64_t whole_max_size, bool use8BitMarking);

  ~StdNand() override;

  // ---- host view ----

  // Settings, the NAND interface and, the first time, the scheme; a raise on failure.
  void Initialize() override;
  // The low 16 bits of the type word.
  ALGO_TYPE_E AlgoTypeGet() override;
  void PowerUp() override;
  void PowerDown() override;
  // Pass (1) when every active chip answers the expected identification bytes.
  int IDCheck() override;
  int Protect() override;

  // ---- image view ----

  int VerifySecProt() override;
  int ReadSecProt() override;
  // Query 0: true; 2 (stream-fed path): the interface offers it and nothing switched it
  // off (no interface yet: ERR_CONFIG); others false. *out = null when out is given.
  bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out) override;

  // ---- own operations ----

  virtual void SetUpPrePowerUp();
  virtual void SetUpPostPowerUp();
  // Selects again the sectors the pre-programming deselected.
  virtual void PreProgVeriBlocksFlagRestore();
  // Per DUT: physical block (through the scheme for a block below one of its counts,
  // else phys as given), die-relative block and die index. Any array may be null.
  virtual bool BlockNumTranslate(uint32_t logical, uint32_t* phys, uint32_t* dieRel, uint32_t* dieIdx);
  // Records and reports a socket failure. Empty mask: nothing reported, answers whether
  // the engine keeps sockets switched off. Otherwise true while the engine keeps sockets
  // switched off, else the host's answer (false: end the operation with its failure).
  virtual bool MisCompare(DEV_OP_E op, uint8_t mask, uint32_t address, uint16_t data);
  virtual bool CheckDieExist(uint32_t die, const uint32_t* dieIdx);
  // Chip enable to die `die` with the sockets whose block lies on it (all without
  // dieIdx); false when no socket is left active.
  virtual bool SwitchToDie(uint32_t die, const uint32_t* dieIdx);
  // Pages of a block that carry bad-block marks, and the index-th of them.
  virtual int GetBBMarkPages(int block);
  virtual int GetRealBBMarkPage(int block, int index);
  // The repeated identification of a power-up; false when a socket failed and the host
  // said stop, or a reset failed.
  virtual bool IDCheckLoop(int count);

  // ---- bus machinery ----

  static uint32_t GetSocketEnumFromWord(uint16_t n) { return n <= 4 ? n : 0; }
  // The address of every failure report: block in bits 31-12, page in bits 11-0.
  static uint32_t DeviceAddrCompute(uint32_t block, uint32_t page) { return block << 12 | (page & 0xFFF); }

  // Switches off the active DUTs outside keepMask and on again those of keepMask that
  // the engine itself switched off; true when a DUT is active afterwards.
  bool SetDutsState(uint32_t keepMask);
  // Every other DUT that the host reports active is switched off (wasOn[d] set);
  // EnableDutsExcept switches on those wasOn names.
  void DisableAllDutsExcept(int dut, bool* wasOn);
  void EnableDutsExcept(int dut, const bool* wasOn);
  // A command with each DUT's row of phys and column 0; 0, or 1 when a busy wait failed
  // (reported as READ).
  int BlkAddSet(uint8_t cmd, bool waitAfter, uint32_t block, const uint32_t* phys, uint32_t page, uint32_t timeout,
                bool rowOnly);
  // The same for a logical block below the scheme's counts, on its die-relative blocks.
  int BlkAddSet(uint8_t cmd, bool waitAfter, uint32_t logical, uint32_t page, uint32_t timeout, bool rowOnly);
  // At most polls status reads; 0 when every enabled chip is ready, when polls <= 0 or
  // when the timeout is not to be reported; 1 when the reported timeout ends the
  // operation.
  int BusyWait(int polls, DEV_OP_E op, uint32_t address, bool report);
  // true when a reset failed.
  bool ResetDevice();
  bool ResetDie();
  // Page data to every enabled socket, or each DUT's own (null: all ones).
  void PageProgramGang(const uint8_t* data, uint32_t words);
  void PageProgramSet(uint8_t* const* data, uint32_t words);
  // One page on one chip while the others are switched off: 0, 1 (host stop) or 2
  // (address phase failed).
  int PageProgramDut(int dut, uint32_t block, const uint32_t* phys, int page, const uint8_t* data,
                     uint32_t words);

  // Chip enable through the CE pin the engine uses (the die's, after SwitchToDie).
  void CeSet(PIN_LEVEL_E level);
  // One command cycle (CLE) and one address cycle (ALE) of the same value on every socket.
  void Command(uint8_t cmd);
  void AddressLatch(uint8_t value);
  // The host's supplies off, the device reported unpowered.
  void SuppliesOff();

  // ---- factory scan and mark tests ----

  // Builds the scan table (one byte per block, bit d = bad on DUT d); true when failed.
  bool BadBlockMemUpdate(uint8_t* table);
  bool IsBlockBad(uint32_t dut, uint32_t block);
  void AddNewBadBlocksToTable(uint8_t* table);

  // ---- shared small operations ----

  void InitAPIParams(NAND_API_PARMS* params);
  uint8_t QueryExpOnChipECCState(int block);
  void SetChipECC(uint8_t state) { m_ChipECCState = state; }
  static uint32_t GetNum512bPages(int bytes) { return bytes <= 0 ? 0 : (static_cast<uint32_t>(bytes) + 511) / 512; }
  // Flushes the data cache over [address, address + bytes); nothing calls it.
  static void _FLUSH_CACHE(uint32_t address, uint32_t bytes);

  // Switches on every socket the engine switched off and clears the mask; for the guard
  // that holds them over an operation.
  void RestoreSwitchedOffDuts();
  FlashProgAPI* Host() const { return m_FlashProgAPI_p; }

  // ---- image operations: Program, Verify and Read of a window ----
  //
  // The host's window names a run of logical blocks (first_sector, num_sectors), clipped
  // to the scheme's count. Results are ALG_RESULT_E; a socket failure goes to the host
  // through MisCompare (address page | block << 12, logical block), whose answer decides
  // whether the operation goes on. Page results are pipelined: a program status is read
  // just before the next page is addressed, the last one after the loop (address 0).
  // The processor-driven path refuses a window fed from mass storage (ERR_CONFIG).
  using FlashAlg::Program;
  using FlashAlg::Verify;
  using FlashAlg::Read;
  int Program(ImagePageInfo& info) override;
  int Verify(ImagePageInfo& info) override;
  // From the socket the FPGA selects for reading into the window; 16-bit words in the
  // target's order, the low byte of each on an 8-bit bus.
  int Read(ImagePageInfo& info) override;

  int Program_Std(ImagePageInfo& info);
  int Verify_Std(ImagePageInfo& info);
  // The state-machine and stream-fed loops.
  int Program_SM(ImagePageInfo& info);
  int Verify_SM(ImagePageInfo& info);
  // One window from the mass-storage stream (PROGRAM or VERIFY): 0, ALG_STOPPED,
  // ALG_ADDRESS_FAIL or the operation's failure code. A window at a position other than
  // the last pass's is a first pass: its failures are reported, the stream goes on to
  // the window's end, and the operation fails at the end when the host refused one.
  // On every exit the interface is reset (wrap off, bus back, 16 pages per load).
  int PV_ZK(ImagePageInfo& info, DEV_OP_E op);
  // Positions the stream (the host seeks only when it stands elsewhere) and sets the
  // fill levels and the ring offset; the fourth argument is left as it is. Returns 1.
  int ZK_Seek(uint64_t position, uint64_t& loaded, uint64_t& required, int& unused, uint64_t& ring);
  // The scratch window of a scheme's set-mode page (host memory, filled with 0xDE); 1.
  int CreatePseudoImagePageInfo(ImagePageInfo& scratch, int block, int page);
  // ERR_CONFIG unless the scheme's answer wrote the scratch page at both ends; gives the
  // memory back.
  void DestroyPseudoImagePageInfo(ImagePageInfo& scratch);
  // The state machine's block loops: one page in flight from one page buffer and address
  // slot while the next is loaded into the other; the bus is the processor's again when
  // they return, however they end. Results as the processor-driven loops'.
  virtual int ProgramBlock_SM(ImagePageInfo& info, uint32_t block, const uint32_t* phys);
  virtual int VerifyBlock_SM(ImagePageInfo& info, uint32_t block, const uint32_t* phys);
  // The state machine's address words of each DUT's row (page of its die-relative
  // block): DUT d's byte in bits 8d, after one column word (styles 0, 1) or two.
  void GenerateDevAddr(const uint32_t* phys, uint32_t page, uint32_t* out);

  // ---- OTP areas ----
  // After the main operation, each entry on every die of its block: Read, Program and
  // Verify take the entries of the window's sectors the host selects, the blank check
  // those it selects or all with "Force OTP Blank Check". 0 or the operation's failure
  // code; an entry whose data would lie outside the window is ERR_ADDRESS.
  virtual int BlankCheckOTP();
  virtual int ProgramOTP(ImagePageInfo& info);
  virtual int VerifyOTP(ImagePageInfo& info);
  virtual int ReadOTP(ImagePageInfo& info);

  // Status of the last page program of the operation: 0 or ALG_PROGRAM_FAIL.
  virtual int ProgStatusCheck();
  // Status of the page program under way, reported as the page about to be issued.
  virtual int GetProgResult(uint32_t block, const uint32_t* phys, uint32_t page);
  // One block on one die (die-relative physical blocks): 0, ALG_PROGRAM_FAIL from a
  // status the host does not accept, ALG_ADDRESS_FAIL, or ALG_VERIFY_FAIL.
  virtual int ProgramBlock_Std(ImagePageInfo& info, uint32_t block, const uint32_t* phys);
  virtual int VerifyBlock_Std(ImagePageInfo& info, uint32_t block, const uint32_t* phys);

  // Which sockets get a page: 0xFF all as they are, 0 none, else the DUTs to keep on.
  uint32_t CheckDutlife(DATA_MODE_E mode, uint8_t* const* data);
  // Free pages: analysed once per block and job (the first time a loop reaches it);
  // only gang pages can be free, and only blocks of the image have a record.
  int CheckBlockFreePages(ImagePageInfo& info, uint32_t block);
  bool CheckPageFree(const uint8_t* data, uint32_t block, uint32_t page, uint16_t words);
  bool SkipPageAsFree(uint32_t block, uint32_t page);
  // Forgets every block's analysis; a new job's image may differ.
  void ResetFreePageAnalysis();

  // Compares of an addressed page against one buffer for every socket or each socket's
  // own: 0 or ALG_VERIFY_FAIL. Each failing DUT is reported once per page.
  int PageVerifyGang(uint32_t block, uint32_t page, const uint8_t* data, uint32_t words);
  int PageVerifySet(uint32_t block, uint32_t page, uint8_t* const* data, uint32_t words);
  // Judges each DUT of counts (bit errors of a page) against the page and block
  // allowances, with its log lines; answers the DUTs that fail.
  uint16_t ProcessVerifyBitFail(uint32_t block, uint32_t page, uint16_t mask, const int* counts);

  // Steps of the first Program after a power-up and the image mark check: the marking
  // before the reset, the tasks after it (nonzero ends the Program with that result),
  // and the check of a page about to be programmed (raises on a marked image page).
  void FirstProgramMarks();
  int FirstProgramTasks();
  void ImageMarkCheck(uint32_t words, uint8_t* const* data, DATA_MODE_E mode, uint32_t block, uint32_t page);

 protected:
  enum class ImagePath { kStd, kStateMachine, kStream };
  ImagePath ChooseImagePath(const ImagePageInfo& info);
  // Refuses a stream-fed window on the processor-driven path before anything is addressed.
  void RefuseStreamWindow(const ImagePageInfo& info);
  // End of the window's blocks, clipped to count as if computed in 64 bits.
  static uint32_t WindowEnd(const ImagePageInfo& info, uint32_t count);
  // The host's operation code (word 0 of CurrentOpGet).
  uint32_t HostOpCode();
  // The end of a verify's window: the scheme's read blocks for the host's verify that
  // walks a read (code 13), else its program blocks.
  uint32_t VerifyWindowEnd(const ImagePageInfo& info, uint32_t op);
  // The program status poll; the DUTs still failing after it.
  uint16_t PollProgramStatus(bool delayFirst, uint16_t& compareValue);
  // READ of a page, ready for data output; true when a busy wait failed. maskIrq masks
  // the two-cycle form from its address through the 0x30.
  bool ReadPageAddress(uint32_t block, const uint32_t* phys, uint32_t page, bool maskIrq);
  // One DUT's page errors against the allowances; true when it passes.
  bool JudgeDutBitErrors(uint32_t block, uint32_t page, uint32_t dut, uint32_t errors);
  // The logical block translated, then body(die-relative blocks) on each die that holds
  // it while the result is 0; the block's on-chip ECC state set first when asked.
  template <class Body>
  int ForEachDieOfBlock(uint32_t block, bool setChipEcc, Body body);
  // The image operations' block walk over [first, end): a block the host deselects is
  // passed by, its stop request ends the walk with ALG_STOPPED (asked before the
  // selection when stopFirst, after it otherwise); each selected block goes through
  // ForEachDieOfBlock with its ECC state, a nonzero body(block, die-relative blocks)
  // giving `fail`.
  template <class Body>
  int ForEachImageBlock(uint32_t first, uint32_t end, bool stopFirst, int fail, Body body);
  // The scheme's words and data of a page, and the sockets that get it (CheckDutlife's
  // low 4 bits; 0: none).
  struct PageData {
    uint32_t words = 0;
    DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
    uint8_t* data[4] = {};
  };
  uint32_t FetchPage(ImagePageInfo& info, uint32_t block, uint32_t page, PageData& out);
  // The same for a page loop of Program, after the free-page skip rule (0: skipped).
  uint32_t FetchProgramPage(ImagePageInfo& info, uint32_t block, uint32_t page, PageData& out);
  // work() with the page's sockets: for a page that only some DUTs get, the others sit
  // it out and come back after it (an abort leaves them to the operation's guard).
  template <class Work>
  int OnPageDuts(uint32_t keep, Work work);
  // The bus elements of a page buffer: a byte on an 8-bit bus, a word on a 16-bit bus.
  uint16_t PageElement(const uint8_t* data, uint32_t index) const;

  // State-machine pieces (StdNandStateMachine.cpp).
  // The image operations and the blank check take the page state machine.
  bool StateMachinePath() const;
  // A verified block's page allowance and each DUT's block allowance.
  void LoadBlockAllowances(uint32_t block);
  // The machine's compare of a page judged with its bit-error counts (mask bit 4 + d:
  // DUT d timed out and stays failing); the DUTs that fail.
  uint16_t StateMachineBitFail(uint32_t block, uint32_t page, uint16_t mask);
  // A compare result judged and reported as VERIFY of that page; false: the host stops.
  bool ReportStateMachineCompare(uint32_t block, uint32_t page, uint32_t result);
  // The previous page's program, and its compare when the machine compares after each
  // program; reported as the page about to be issued (the compare as its own page).
  int GetProgResultStateMachine(uint32_t block, uint32_t page);
  // A page the scheme gives per socket, programmed by the processor with its status
  // (and with the compare after programming, its compare) taken at once.
  int ProgramSetPage(uint32_t block, const uint32_t* phys, uint32_t page, const PageData& p);
  // The scratch window of a blank check's exclusions over a buffer of its own; null when
  // the scheme excludes nothing.
  ImagePageInfo* BlankCheckScratch(std::optional<HostBuffer>& buffer, ImagePageInfo& window);
  // The gang page the machine programs and the engine has not collected yet.
  static constexpr uint32_t kNoPageInFlight = 0xFFFFFFFF;
  uint32_t m_SmPageInFlight = kNoPageInFlight;
  // The bus is the state machine's (SmBusGuard).
  bool m_SmOwnsBus = false;

 protected:
  struct Extents {
    uint64_t die_start, die_img_start, die_end, die_img_end, whole_max_size;
  };
  // What the post-power-up sequence does differently in a subclass.
  struct PostPowerUpStyle {
    const char* trace;            // the sequence's first trace line
    const char* source;           // source name of its raises
    bool switch_to_die_first;     // SwitchToDie(0) before the pins are set
    bool adapter_294_keeps_179;   // adapter 294 leaves pin 179 alone too
    bool id_loop_always;          // the identification loop runs whatever the settings say
  };

  StdNand(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, DEVSECTORGROUPS* groups, DEVPARMS_64* parms64,
          ALGO_TYPE_E type, const StdNandParamsPins& params, bool withPins, NAND_OTP_Info* otp, NandDieInfo* dies,
          const Extents& extents, bool use8BitMarking);

  template <class T, class... Args>
  static T* Place(Args... args);

  void CtorInit();
  void PostPowerUpSequence(const PostPowerUpStyle& style);
  // One round of the identification loop; false when the check failed.
  bool IDCheckRound(int round);

  // Bus primitives.
  // A command, the CE toggle the device asks for, then the address cycles of `column`
  // and each DUT's row.
  void CommandAddressed(uint8_t cmd, uint32_t column, const uint32_t rows[4], bool rowOnly);
  // Address cycles by m_AleStyle: column cycles (low byte, then high byte) unless
  // rowOnly, then the row cycles; per DUT the low byte of each entry. Answers the count.
  uint32_t AddressCycles(uint32_t column, const uint32_t rows[4], bool rowOnly, uint16_t cycles[5][4]) const;
  void ReadIdCommand();
  uint16_t GangRead();
  void CompareSet(uint16_t value, uint16_t mask);
  uint32_t Dies() const;
  bool TwoCycleRead() const;
  bool SixteenBit() const { return m_DataWidth == 16; }

  // The second READ ID some chips need before the one that counts.
  void ExtraReadIdIfAsked(uint16_t compareValue);
  // One event-log line: head, then "1, " .. "4, " for the sockets of dutMask.
  void PostFailedSockets(const char* head, uint32_t dutMask);

  // Scan pieces. Each answers false when the scan is to end as failed.
  bool DefaultScan(uint8_t* table);
  bool SafetyIdCheck(uint32_t block);
  // Leaves the page's mark unit at the chips' outputs.
  bool ReadMarkPage(const uint32_t dieRel[4], uint32_t page, uint32_t address);
  // The DUTs whose mark unit says bad.
  uint32_t MarkPageBadMask(uint32_t block, uint32_t page);
  void FillMarkPagesWithZeros(uint32_t block, uint32_t badMask);

  // The state machine's parameters (when the interface has one), then the pins.
  void SetUpInterface();

  // Initialize pieces. The device definition's records are checked first: what the
  // engine cannot drive is a configuration error.
  virtual void CheckDeviceRecords();
  void ReadMarkSettings();
  void RemapDefaultMarkTable(uint16_t mask);
  void ReadSettings();
  void ReadDetectionSetting();
  void BuildDieTable();
  void StreamPathSwitches();
  void ReadExtraIds();
  void CreateScheme();
  void Post(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void Raise(uint32_t code, uint16_t line, const char* source, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  // ---- fields ----
  BadBlockMgr* m_bb_mgr_p = nullptr;
  NANDHardwareAPI* m_nand_api_p = nullptr;
  uint32_t m_AleStyle;
  uint32_t m_DevBlocks;
  uint32_t m_ImgBlocks;
  uint32_t m_BlkBadMax;
  uint64_t m_die_start, m_die_img_start, m_whole_max_size, m_die_end, m_die_img_end;
  uint64_t m_BlockOffset;
  uint64_t m_StreamPos = ~uint64_t{0};
  NAND_OTP_Info* m_otp_info_p;
  uint32_t m_PagesPerBlock;
  uint32_t m_MainWords, m_SpareWords;
  uint32_t m_PageWords = 0, m_PageBytes = 0;
  uint32_t m_read_timeout, m_reset_timeout;
  uint32_t m_FpgaWaitStates;
  uint32_t m_ErrBitsAllowed[2] = {};
  uint32_t m_VerifyDutState[4] = {};
  PIN_NAME_E m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE, m_pinSE;
  const char* m_BBTypeParamName;
  uint16_t m_DefBBMarkCompMask = 0;
  uint16_t m_ReadyBit = 0x40;
  uint8_t m_DataWidth;
  uint32_t m_BadBlkmarkOffset = 0;
  uint16_t m_BBMarkCompMask = 0;
  uint8_t m_VerifyLevel = 1;
  bool m_bUse8BitBadBlockMarking;
  bool m_LegacyAdapter = false;
  bool m_CheckBBMarkInData = true;
  bool m_Initialized = false;
  bool m_VerifyAfterProg = false;
  bool m_ResetBeforeProgram = false, m_ResetBeforeRead = false;
  bool m_ForceOTPBlankCheck = false;
  bool m_ReadSincePowerUp = false;
  bool m_ProgComplete = false;
  uint8_t* m_PrimaryBadBlockInfo_p = nullptr;
  uint8_t* m_SecondaryBadBlockInfo_p = nullptr;
  BusAddr m_ReadBackReg[4] = {};
  uint32_t m_MarkBadResult = 2;
  int* m_NewBadCnt = nullptr;
  uint32_t** m_NewBadList = nullptr;
  int m_MarkBadParam = 0;
  uint8_t* m_ScanCopy_p = nullptr;
  uint8_t* m_BlankPage_p = nullptr;
  uint32_t m_DutsSwitchedOff = 0;
  NandDieInfo* m_die_info_p;
  uint8_t m_PendingFirstOps = 0;
  uint32_t m_BBHandlingType = 1;
  bool m_Fill00InitialBB = false;
  uint8_t* m_pPageFreeStatus = nullptr;
  uint16_t* m_pBlockLastFreeSpaceBgnPage = nullptr;
  bool m_SkipFreePages = false, m_SkipLastFreeSpace = false;
  uint32_t m_uSdelayBusyPoll = 0;
  uint32_t m_BBMarkStyle = 0, m_BBDetection = 0;
  uint8_t* m_PreProgFlags = nullptr;
  uint8_t m_ChipECCState = 0xF0;
  bool m_HardwareECC = false;
  bool m_SafetyIDCheckOff = false;
  uint32_t m_ExtraIdCnt = 0;
  uint16_t m_ExtraId[10] = {};

  // Beside the record: a construction verdict the first Initialize raises (the object
  // has no host before ALG_API_SIG), the die table given by the device definition, the
  // one-die table the engine builds without one, and the pre-program flags' size.
  uint32_t m_CtorErrorCode = 0;
  const char* m_CtorError = nullptr;
  NandDieInfo* m_GivenDies;
  NandDieInfo m_OwnDie = {};
  uint32_t m_PreProgFlagCount = 0;
  uint8_t m_ByteOrderOption = 0;

  // ---- erase, blank check, marks on the device, mark tests, pre-programmed blocks ----
 public:
  using FlashAlg64::EraseBlock;
  // The whole device by physical blocks, or (chip_flags bit 0, NeedBBMStyleErase) the
  // scheme's logical blocks through its translation.
  int Erase() override;
  // Every word of every page of the scheme's blocks against all ones; each failing word
  // is reported, with its index added to the page's address.
  int BlankCheck() override;
  // One block on every enabled socket: 0, or ALG_ERASE_FAIL (address phase, a status
  // failure the host does not accept, a failed die reset). phys is not read.
  virtual int EraseBlock(uint32_t block, const uint32_t* dieRel, const uint32_t* phys);
  // The scheme's blocks to be written before the image, at the first Program after a
  // power-up: 0, ALG_STOPPED, ALG_PROGRAM_FAIL or ALG_VERIFY_FAIL.
  virtual int PreProgVeriBlocks();
  int EraseFullDevice();
  int EraseUsingBBM();
  int BlankCheck_Std();
  // The state machine's check: the first pages-per-block / Verify Level pages of each
  // block against one erased page; a failing page is reported once, at its address.
  int BlankCheck_SM();
  // The scheme's exclusions for one block of a blank check (window: the scratch window,
  // null when the scheme excludes nothing): false skips the block; partial tells that
  // sockets are off for it until SetDutsState(0xFF).
  bool ApplyBlankCheckExclusions(ImagePageInfo* window, uint32_t block, bool& partial);

  // What the first Program writes into the chips: the scheme's new bad blocks, factory
  // bad blocks filled with zeros, and the spare marks of the scheme that wants them.
  void WriteNewBadBlocks();
  void FillBadBlock();
  void MarkBadBlock();
  // Mask of the DUTs whose addressed page (at the start of its spare area) the table
  // finds marked; one gang read per entry.
  uint16_t SpecialBBmarkCompare(const uint16_t* table);
  // The mark test of a page of `words` words (a scan passes the main words): the
  // scheme's table, the engine's own for 16-bit chips with small pages, or none (the
  // mark word's own test).
  const uint16_t* MarkTestTable(uint32_t words);
  // Bad-block detection by the scheme's style (page check or table) and its outcome;
  // false when the scan is to end as failed, runDefault when the default scan follows.
  bool SchemeMarkStyles(uint8_t* table, bool& runDefault);
  // Raises ERR_RUNTIME when the page data carry a bad-block mark (null table: the mark
  // word's own test).
  void CheckImageBadBlkmark(uint32_t words, uint8_t* const* data, DATA_MODE_E mode, uint32_t block, uint32_t page,
                            const uint16_t* table);
  // The device definition's sector table holds this many entries (0: unknown).
  void SectorTableEntriesSet(uint32_t entries) { m_SectEntries = entries; }

 protected:
  // body(physical block, die-relative blocks) for each block bad on some DUT, die by die.
  template <class Body>
  void ForEachFactoryBadBlock(Body body);
  // At most erase_timeout status reads (at least one) after an erase; the last read.
  uint16_t EraseStatusWait();
  // A page addressed for reading as the checks do it: 0, or the step that failed (1 the
  // address, 2 the busy wait after 0x30, 3 the address with its wait).
  int AddressPageForCheck(uint32_t block, const uint32_t* dieRel, uint32_t page);
  bool PageCheckStyle();
  bool TableStyle();
  const uint16_t* DefaultMarkTable();
  // Whether the `units` spare units of image data from `spare` on carry a mark: by the
  // table (entry: where the walk ended), or by the mark word (bytePos: the byte of an
  // 8-bit mark, else 0).
  bool MarkUnitsMarked(const uint8_t* spare, uint32_t units, const uint16_t* table, uint32_t& entry) const;
  bool MarkWordMarked(const uint8_t* spare, uint32_t units, uint32_t& bytePos) const;
  // Word start and size of a logical block in the image.
  void SectorExtent(uint32_t block, uint64_t& start, uint64_t& size);
  uint64_t ImageSizeBytes();
  // Room for `count` entries' flags.
  void PreProgFlagsFit(uint32_t count);

  uint32_t m_SectEntries = 0;

  // Stream-fed path. Fill levels in ring bytes since the seek (see StdNandStream.cpp),
  // 512-byte pages loaded by this pass, the next page's ring offset.
  struct ZkFill {
    uint64_t loaded = 0, required = 0, ring = 0, sectors = 0;
  };
  struct ZkRun {
    uint32_t block, page;
  };
  struct ZkPass {
    DEV_OP_E op = PROGRAM;
    int failure = 0;
    const char* name = "";
    uint64_t position = 0;
    bool firstPass = false;
    bool refused = false;     // a first pass's failure the host refused
    bool slot = false;        // address slot and buffer half of the next streamed run
    bool lastFailed = false;  // the last collected run failed
    bool resume = false;      // a block was left out: the next one walked seeks to its place
    uint64_t seekPosition = 0;
    uint64_t sectorsBefore = 0;  // loaded before the last seek
    ZkFill fill;
    std::optional<ZkRun> inFlight;  // a streamed run started and not collected yet
  };
  class PseudoWindowGuard;
  void ZkTopUp(ZkFill& fill, const char* assertion);
  void ZkFillLevelsMeet(const ZkFill& fill);
  int ZkBlock(ImagePageInfo& info, ZkPass& pass, uint32_t block);
  int ZkPage(ImagePageInfo& info, ZkPass& pass, uint32_t block, const uint32_t* dieRel, uint32_t page,
             uint32_t excluded);
  // The stream positioned at `position` for the rest of the pass.
  void ZkSeekTo(ZkPass& pass, uint64_t position);
  // After a block left out, the stream to the window's block `blocksIn`.
  void ZkResume(ZkPass& pass, uint64_t blocksIn);
  // A block's pages through the ring without the machine, each copied to dest.
  void ZkDrainBlock(ZkPass& pass, uint8_t* dest);
  bool ZkGangPageInWindow(const ImagePageInfo& info, uint32_t block, uint32_t page, const uint8_t* data) const;
  // A failure the host refused: the failure code on a repeated pass, else remembered.
  int ZkRefused(ZkPass& pass);
  // The result of the streamed run in flight, reported when asked; 0 or ZkRefused's.
  int ZkCollect(ZkPass& pass, const char* trace, bool report);

  // OTP areas.
  enum class OtpOp : uint8_t;
  struct OtpStyle;
  int OtpWalk(const OtpStyle& style, ImagePageInfo* info);
  bool OtpEntrySelected(const NAND_OTP_Entry& entry, const ImagePageInfo* info);
  uint8_t* OtpWindowData(const NAND_OTP_Entry& entry, const ImagePageInfo& info, uint64_t words);
  void OtpReadData(uint8_t* dest, uint64_t words);
  void OtpProgramData(const NAND_OTP_Info& otp, const uint8_t* data, uint64_t words);
  bool OtpCompare(const uint8_t* expected, uint64_t words, uint32_t address);
};

template <class Body>
int StdNand::ForEachImageBlock(uint32_t first, uint32_t end, bool stopFirst, int fail, Body body) {
  const uint32_t offset = static_cast<uint32_t>(m_BlockOffset);
  int result = 0;
  for (uint32_t b = first; b < end && result == 0; ++b) {
    if (stopFirst && m_FlashProgAPI_p->SysEvtChk()) return ALG_STOPPED;
    if (!m_FlashProgAPI_p->SectorSelectGet(1, b + offset)) continue;
    if (!stopFirst && m_FlashProgAPI_p->SysEvtChk()) return ALG_STOPPED;
    result = ForEachDieOfBlock(b, true, [&](const uint32_t* dieRel) { return body(b, dieRel) != 0 ? fail : 0; });
  }
  return result;
}

template <class Body>
int StdNand::ForEachDieOfBlock(uint32_t block, bool setChipEcc, Body body) {
  uint32_t phys[4] = {block, block, block, block}, dieRel[4], dieIdx[4];
  BlockNumTranslate(block, phys, dieRel, dieIdx);
  if (setChipEcc) SetChipECC(QueryExpOnChipECCState(static_cast<int>(block)));
  int result = 0;
  for (uint32_t die = 0; die < Dies() && result == 0; ++die)
    if (CheckDieExist(die, dieIdx) && SwitchToDie(die, dieIdx)) result = body(dieRel);
  return result;
}

template <class Work>
int StdNand::OnPageDuts(uint32_t keep, Work work) {
  const bool partial = keep != 0xF;
  if (partial) SetDutsState(keep);
  const int result = work();
  if (partial) SetDutsState(0xFF);
  return result;
}

template <class T, class... Args>
T* StdNand::Place(Args... args) {
  void* p = LM_Phapi::AlignedBufGet(sizeof(T));
  return p ? new (p) T(args...) : nullptr;
}
