#include "BadBlockMgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "ErrorCodes.h"
#include "ImagePageInfo.h"
#include "LM_Phapi.h"
#include "Raise.h"
#include "ose/dbgprintf.h"
#include "ose/Heap.h"

namespace {

// Event-log lines longer than this are cut by MgrLogMsg.
constexpr std::size_t kLogPiece = 85;

// Zeroed memory from the kernel heap; null when refused.
template <class T>
T* HeapArray(uint64_t count) {
  const uint64_t bytes = count * sizeof(T);
  if (count == 0 || bytes > 0x7FFFFFFFu) return nullptr;
  void* p = heap_alloc(static_cast<uint32_t>(bytes));
  if (p) std::memset(p, 0, static_cast<std::size_t>(bytes));
  return static_cast<T*>(p);
}

// A line buffer from the kernel heap, given back however the operation ends.
class HeapText {
 public:
  explicit HeapText(uint32_t bytes) : text_(HeapArray<char>(bytes)) {}
  ~HeapText() { heap_free(text_); }
  HeapText(const HeapText&) = delete;
  HeapText& operator=(const HeapText&) = delete;
  char* get() const { return text_; }

 private:
  char* text_;
};

// Appends a formatted piece to a bounded text.
void Append(char* text, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* text, std::size_t size, const char* format, ...) {
  const std::size_t used = std::strlen(text);
  if (used + 1 >= size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(text + used, size - used, format, args);
  va_end(args);
}

}  // namespace

BadBlockMgr::BadBlockMgr(BB_SCHEME_CTOR_PARAMS)
    : m_dev_blocks(dev_blocks),
      m_img_blocks(img_blocks),
      m_die_start(die_start),
      m_die_img_start(die_img_start),
      m_whole_max_size(whole_max_size),
      m_die_end(die_end),
      m_die_img_end(die_img_end),
      m_pages_per_blk(pages_per_block),
      m_page_size(main_words),
      m_main_size(main_words),
      m_spare_size(spare_words),
      m_page_words(main_words + spare_words),
      m_mainarea_sz_bytes(main_words * bus_width / 8),
      m_spare_sz_bytes(spare_words * bus_width / 8),
      m_full_page_sz_bytes(bus_width / 8 * (main_words + spare_words)),
      m_page_sz_bytes(bus_width / 8 * (main_words + spare_words)),
      m_dev_word_size(bus_width / 8),
      m_bus_width(bus_width),
      m_prog_spare(0),
      m_blk_bad_max(max_bad_blocks),
      m_needed_good_blk_start(0),
      m_needed_good_blk_size(0),
      m_is_initialized(0),
      m_prog_api_p(prog_api_p),
      m_bad_blk_list{},
      m_bad_blk_table(nullptr),
      m_bad_blk_cnt{},
      m_bad_blk_found{},
      m_bb_mark_offset(mark_offset),
      m_post_info_cnt(0) {}

BadBlockMgr::~BadBlockMgr() {
  dbgprintf("BadBlockMgr: dtor\n");
  ReleaseLists();
  if (LM_Phapi::m_BBMgr_p == this) LM_Phapi::m_BBMgr_p = nullptr;
}

void BadBlockMgr::ReleaseLists() {
  for (BadBlkTable*& list : m_bad_blk_list) {
    heap_free(list);
    list = nullptr;
  }
  heap_free(m_bad_blk_table);
  m_bad_blk_table = nullptr;
}

bool BadBlockMgr::Initialize() {
  dbgprintf("*****************BadBlockMgr******************Initialize************\n");
  uint32_t start = 0;
  uint32_t size = 0;
  m_prog_api_p->SFValueGet(m_spec_func_needed_good_blk_start, &start);
  m_prog_api_p->SFValueGet(m_spec_func_needed_good_blk_size, &size);
  m_needed_good_blk_start = start;
  m_needed_good_blk_size = size;
  // In 64 bits: a start near 2^32 must not wrap round into the device.
  if (uint64_t{start} + size > m_dev_blocks)
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "NeededGoodBlock area exceeds device size.");
  m_prog_spare = 1;

  uint32_t spare = 0;
  if (m_prog_api_p->SFValueGet(m_spec_func_spare_area_type, &spare)) {
    static const char* const kSpareNames[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};
    char line[64];
    std::snprintf(line, sizeof line, "Spare Area settings = %s",
                  spare < sizeof kSpareNames / sizeof kSpareNames[0] ? kSpareNames[spare] : "unkonw option");
    m_prog_api_p->EvtLogPost(line);
    dbgprintf("Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n");
  }
  dbgprintf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

  // A second Initialize must not lose the first lists.
  ReleaseLists();
  const uint64_t entries = uint64_t{m_blk_bad_max} + 1;
  for (BadBlkTable*& list : m_bad_blk_list) list = HeapArray<BadBlkTable>(entries);
  m_bad_blk_table = HeapArray<uint32_t>(entries);
  for (BadBlkTable* list : m_bad_blk_list)
    if (!list) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  if (!m_bad_blk_table) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  for (uint32_t d = 0; d < kDuts; ++d) m_bad_blk_cnt[d] = m_bad_blk_found[d] = 0;

  m_post_info_cnt = 0;
  m_is_initialized = 1;
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  LM_Phapi::m_BBMgr_p = this;
  return true;
}

uint32_t BadBlockMgr::NumWordsProgPerPageGet(uint32_t block, uint32_t page) {
  (void)block, (void)page;
  return m_prog_spare ? m_page_size + m_spare_size : m_page_size;
}

uint32_t BadBlockMgr::NumWordsReadPerPageGet(uint32_t block, uint32_t page) {
  return NumWordsProgPerPageGet(block, page);
}

void BadBlockMgr::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                              ImagePageInfo& info) {
  mode = DATA_MODE_GANG;
  const uint64_t offset = (uint64_t{block} * m_pages_per_blk + page) * m_page_sz_bytes;
  const uint64_t image_bytes = uint64_t{m_img_blocks} * m_pages_per_blk * m_page_sz_bytes;
  if (offset >= image_bytes || (block > NumBlocksProgGet() && block > NumBlocksReadGet()) || page > m_pages_per_blk)
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  // The window's place in the image from both halves of its offset; a page before the
  // window, or one that does not end inside it, is outside.
  const uint64_t window_start = uint64_t{info.data_offset_hi} << 32 | info.data_offset;
  if (offset < window_start || !info.beg_data_p || info.end_data_p < info.beg_data_p)
    HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  const uint64_t last_in_window = static_cast<uint64_t>(info.end_data_p - info.beg_data_p);
  const uint64_t first = offset - window_start;
  if (m_page_sz_bytes == 0 || first + m_page_sz_bytes - 1 > last_in_window) HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  uint8_t* p = info.beg_data_p + first;
  for (uint32_t d = 0; d < kDuts; ++d) data[d] = p;
}

void BadBlockMgr::PageDataGetRead(uint32_t block, uint32_t page, uint8_t*& data, ImagePageInfo& info) {
  DATA_MODE_E mode;
  uint8_t* pages[4];
  BadBlockMgr::PageDataGet(block, page, mode, pages, info);
  data = pages[0];
}

int BadBlockMgr::ReportBadBlock(uint16_t dut_mask, uint32_t block) {
  if (!m_is_initialized) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "not intialized");
  for (uint32_t d = 0; d < kDuts; ++d) {
    if (!(dut_mask & (1u << d))) continue;
    if (m_bad_blk_cnt[d] <= m_blk_bad_max) m_bad_blk_list[d][m_bad_blk_cnt[d]++] = BadBlkTable{block, 0};
    ++m_bad_blk_found[d];
  }
  return 0;
}

int BadBlockMgr::ReportBackBadBlock(uint8_t* table) {
  (void)table;
  return 0;
}

void BadBlockMgr::NewDevicesNotify() {
  if (!m_is_initialized) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "not intialized");
  for (uint32_t d = 0; d < kDuts; ++d) {
    std::memset(m_bad_blk_list[d], 0, (std::size_t{m_blk_bad_max} + 1) * sizeof(BadBlkTable));
    m_bad_blk_cnt[d] = 0;
    m_bad_blk_found[d] = 0;
  }
}

bool BadBlockMgr::BadBlocksReadNotify() { return BadBlocksCheck(BLOCK0_CHECKED); }

bool BadBlockMgr::BadBlocksCheck(Block0Check block0) {
  bool refused = false;
  const uint64_t good_start = m_needed_good_blk_start;
  const uint64_t good_end = good_start + m_needed_good_blk_size;
  for (uint32_t d = 0; d < kDuts; ++d) {
    const int socket = static_cast<int>(4 - d);
    char message[80];
    if (m_bad_blk_cnt[d] > m_blk_bad_max) {
      std::snprintf(message, sizeof message, "To many bad blocks on Skt%d, need:%d blocks", socket,
                    static_cast<int>(m_bad_blk_cnt[d] + 1));
      m_bad_blk_cnt[d] = m_blk_bad_max;
    } else {
      message[0] = 0;
      for (uint32_t i = 0; i < m_bad_blk_cnt[d] && !message[0]; ++i) {
        const uint32_t block = m_bad_blk_list[d][i].block;
        if (block == 0 && block0 == BLOCK0_EXEMPT) continue;
        if (block == 0)
          std::snprintf(message, sizeof message, "Block 0 is bad on Skt%d", socket);
        else if (good_start <= block && block < good_end)
          std::snprintf(message, sizeof message, "Bad block in Required good block area on Skt%d", socket);
      }
      if (!message[0]) continue;
    }
    m_prog_api_p->EvtLogPost(message);
    if (!m_prog_api_p->SocketFailReport(AlgorithmTypes::READ, static_cast<uint8_t>(1u << d), 0, 1)) refused = true;
  }
  return refused;
}

void BadBlockMgr::PostBadBlockInfo() {
  ++m_post_info_cnt;
  uint32_t largest = 0;
  for (uint32_t count : m_bad_blk_cnt) largest = count > largest ? count : largest;
  const uint32_t buf_len = 8 * largest + 60;
  HeapText line(buf_len);
  if (!line.get()) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "No Enough Memory!");
  char* msg = line.get();
  const uint16_t active = LM_Phapi::ActiveDUTMaskGet();
  for (uint32_t d = 0; d < kDuts; ++d) {
    msg[0] = 0;
    Append(msg, buf_len, "Skt%d bad blocks= ", static_cast<int>(4 - d));
    if (active & (1u << d)) {
      Append(msg, buf_len, "<%2d>", static_cast<int>(m_bad_blk_found[d]));
      if (m_bad_blk_found[d] > m_bad_blk_cnt[d])
        Append(msg, buf_len, " found(only %2d listed)", static_cast<int>(m_bad_blk_cnt[d]));
    } else {
      Append(msg, buf_len, "<disabled> ");
    }
    for (uint32_t i = 0; i < m_bad_blk_cnt[d]; ++i) {
      if (!(std::strlen(msg) + 6 < buf_len))
        HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: strlen(msg)+6 < buf_len");
      Append(msg, buf_len, " %d,", static_cast<int>(m_bad_blk_list[d][i].block));
    }
    if (buf_len > kLogPiece)
      MgrLogMsg(msg, static_cast<int>(std::strlen(msg)));
    else
      m_prog_api_p->EvtLogPost(msg);
  }
}

void BadBlockMgr::MgrLogMsg(const char* text, int length) {
  if (!text) return;
  std::size_t n = 0;
  if (length > 0)
    while (n < static_cast<std::size_t>(length) && text[n]) ++n;
  if (length <= 0 || n <= kLogPiece) {
    if (length <= 0) {
      m_prog_api_p->EvtLogPost(text);
      return;
    }
    char piece[kLogPiece + 1];
    std::memcpy(piece, text, n);
    piece[n] = 0;
    m_prog_api_p->EvtLogPost(piece);
    return;
  }
  std::size_t p = 0;
  while (p < n) {
    std::size_t end = n;  // one past the piece's last character
    if (n - p > kLogPiece) {
      end = p + kLogPiece;  // no comma to cut after: a full piece
      for (std::size_t c = p + kLogPiece - 1; c > p; --c)
        if (text[c] == ',') {
          end = c + 1;
          break;
        }
    }
    char piece[kLogPiece + 1];
    std::memcpy(piece, text + p, end - p);
    piece[end - p] = 0;
    m_prog_api_p->EvtLogPost(piece);
    p = end;
  }
}

void BadBlockMgr::EvtLogPostF(const char* format, ...) {
  char line[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  m_prog_api_p->EvtLogPost(line);
}

uint32_t BadBlockMgr::ListedBetween(uint32_t dut, uint32_t low, uint32_t high) const {
  uint32_t count = 0;
  const BadBlkTable* list = m_bad_blk_list[dut];
  for (uint32_t i = 0; list && i < m_bad_blk_cnt[dut]; ++i)
    if (low <= list[i].block && list[i].block <= high) ++count;
  return count;
}

void BadBlockMgr::SkipTranslate(uint32_t logical, uint32_t phys[4], uint32_t low, SkipRangeCheck check) {
  for (uint32_t d = 0; d < kDuts; ++d) phys[d] = logical;
  for (uint32_t d = 0; d < kDuts; ++d) {
    uint32_t lower = low;
    for (;;) {
      const uint32_t k = ListedBetween(d, lower, phys[d]);
      if (k == 0) break;
      lower = phys[d] + 1;
      phys[d] = phys[d] > 0xFFFFFFFFu - k ? 0xFFFFFFFFu : phys[d] + k;
      if (lower == 0) break;  // ran to the top of the block numbers
    }
    if (phys[d] < m_dev_blocks) continue;
    // The mask is read only for a result past the end: the translation runs per block.
    if (check == SKIP_CHECK_ALL_DUTS || (LM_Phapi::ActiveDUTMaskGet() & (1u << d)))
      HOST_RAISE(m_prog_api_p, ERR_ADDRESS, nullptr);
  }
}

void BadBlockMgr::BlockNumTranslate_Skip(uint32_t logical, uint32_t phys[4], uint32_t low) {
  SkipTranslate(logical, phys, low, SKIP_CHECK_ACTIVE_DUTS);
}

uint32_t BadBlockMgr::SkipNumBlocks() const {
  const uint32_t usable = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

uint32_t BadBlockMgr::SkipFromTop(uint32_t dut, uint32_t j) const {
  uint32_t candidate = j;
  uint32_t limit = m_dev_blocks - 1;
  for (;;) {
    const uint32_t k = ListedBetween(dut, candidate, limit);
    if (k == 0) return candidate;
    if (k > candidate) return 0xFFFFFFFFu;
    limit = candidate - 1;
    candidate -= k;
  }
}

void BadBlockMgr::MarkerOffsetSettingApply(uint32_t large_page_offset) {
  uint32_t setting = 0;
  if (!m_prog_api_p->SFValueGet("Bad Block Marker Offset", &setting) || setting != 1) return;
  if (m_page_size != 2048) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "Invalid setting for \"BB Marker Offset\"");
  m_bb_mark_offset = large_page_offset;
}

void BadBlockMgr::BBMgr_SwapEndian(uint8_t* src, uint32_t bytes, uint8_t* dst, uint8_t unit_bits) {
  if (!dst) dst = src;
  if (!src) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "wrong parameters 1\n");
  const uint32_t unit = unit_bits ? unit_bits : 8 * m_dev_word_size;
  if (bytes == 0) bytes = m_page_sz_bytes;
  switch (unit) {
    case 8:
      if (src != dst) std::memmove(dst, src, bytes);
      return;
    case 16:
    case 32: {
      const uint32_t step = unit / 8;
      if (bytes % step) HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "wrong parameters A\n");
      for (uint32_t i = 0; i < bytes; i += step) {
        uint8_t group[4];
        std::memcpy(group, src + i, step);
        for (uint32_t k = 0; k < step; ++k) dst[i + k] = group[step - 1 - k];
      }
      return;
    }
    default:
      HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "wrong parameters 2\n");
  }
}

void BadBlockMgr::BBTable_Flexmemcpy(uint8_t* dst, uint8_t* src, uint32_t words, uint8_t bus_bits) {
  const uint32_t bits = bus_bits ? bus_bits : m_bus_width;
  if (words == 0) words = m_page_size + m_spare_size;
  if (bits == 16) {
    std::memcpy(dst, src, std::size_t{words} * 2);
  } else if (bits == 8) {
    // Each device byte came in the low-order byte of a 16-bit unit.
    for (uint32_t i = 0; i < words; ++i) dst[i] = src[2 * std::size_t{i} + 1];
  } else {
    HOST_RAISE(m_prog_api_p, ERR_RUNTIME, "BBTable_Flexmemcpy Error\n");
  }
}

bool BadBlockMgr::SFValueGetPrivate(const char* name, uint32_t* value, uint16_t line, const char* file) {
  if (!m_prog_api_p->SFValueGet(name, value)) {
    char message[100];
    std::snprintf(message, sizeof message, "Missing parameter: %s", name);
    m_prog_api_p->ExceptionThrow(ERR_RUNTIME, line, file, message);
  }
  return true;
}

void BadBlockMgr::UserDataSizeCheck(uint32_t maximum_bytes) {
  // The host's decimal text; a figure beyond 32 bits stays beyond every maximum.
  uint64_t parsed = 0;
  const char* text = m_prog_api_p->InfoStringGet(0x12);
  for (const char* c = text; c && *c >= '0' && *c <= '9'; ++c) {
    parsed = parsed * 10 + static_cast<uint64_t>(*c - '0');
    if (parsed > 0xFFFFFFFFu) break;
  }
  const uint32_t size = parsed > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(parsed);
  const uint32_t die_image = m_die_img_end - m_die_img_start;
  const uint32_t die_range = m_die_end - m_die_start;
  const char* what = nullptr;
  uint32_t provided = 0;
  uint32_t max = 0;
  if (m_whole_max_size == 0) {
    if (size > maximum_bytes) what = "User data image size exceeds maximum available size", provided = size, max = maximum_bytes;
  } else if (size > m_whole_max_size) {
    what = "Whole user data image size exceeds whole maximum available size on the devic";
    provided = size, max = m_whole_max_size;
  } else if (die_image > die_range) {
    what = "User data image size for the Die exceeds maximum available size on the Die";
    provided = die_image, max = die_range;
  } else if (die_range > maximum_bytes) {
    what = "User data image size exceeds maximum available size on the Die for the requirement of the BadBlockScheme";
    provided = die_range, max = maximum_bytes;
  }
  if (what) HOST_RAISEF(m_prog_api_p, ERR_IMAGE_SIZE, "%s (%u bytes provided, %u bytes max)", what, provided, max);
}

uint32_t BadBlockMgr::GetBadBlockTable(uint32_t dut, uint32_t** out) {
  if (!out) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: pBBTable != NULL");
  if (dut >= kDuts) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "assert failed: nDUT < MAX_SOCKET_NUM");
  if (!m_bad_blk_table) HOST_RAISE(m_prog_api_p, ERR_ASSERT, "not intialized");
  std::memset(m_bad_blk_table, 0, (std::size_t{m_blk_bad_max} + 1) * sizeof(uint32_t));
  for (uint32_t i = 0; i < m_bad_blk_cnt[dut]; ++i) m_bad_blk_table[i] = m_bad_blk_list[dut][i].block;
  *out = m_bad_blk_table;
  return m_bad_blk_cnt[dut];
}
