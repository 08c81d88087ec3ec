/*
 * Checks a chip configuration field by field and builds a few ready-made ones. The first broken
 * rule ends the check with std::invalid_argument naming field and value, and the configuration is
 * only read. ValidateConfig runs geometry, then dies, then the rest, because the later checks do
 * arithmetic with limits the earlier ones established. ValidateFault also works alone, on a
 * configuration that already passed. The builders return their result without running these checks
 * on it.
 */
#include "nand/NandConfig.h"

#include <sstream>
#include <stdexcept>

namespace sim::nand {
namespace {

// Far beyond any part, small enough that page tables and row arithmetic stay in 32 bits.
constexpr uint32_t kMaxBlocks = 1u << 20;
constexpr uint32_t kMaxPagesPerBlock = 1u << 12;
constexpr uint32_t kMaxPageWords = 1u << 16;
// The two limits above allow 2^20 * 2^12 = 2^32 pages together, one more than 32 bits can count,
// so the product needs its own cap.
constexpr uint64_t kMaxPages = 1u << 24;
constexpr uint32_t kMaxSlowFactor = 1'000'000;

// Throws "field: value why", as in "geometry.blocks: 0 is not 1 to 1048576". Callers rely on it
// never returning: the code after a check runs only with a good value. The uint64_t parameter
// makes a uint8_t print as a number, not as a character.
[[noreturn]] void Refuse(const std::string& field, uint64_t value, const std::string& why) {
  std::ostringstream s;
  s << field << ": " << value << " " << why;
  throw std::invalid_argument(s.str());
}

std::string Indexed(const char* name, std::size_t i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

bool IsStandardCommand(uint8_t c) {
  switch (c) {
    case 0x00: case 0x10: case 0x30: case 0x50: case 0x60:
    case 0x70: case 0x80: case 0x90: case 0xD0: case 0xFF:
      return true;
    default:
      return false;
  }
}

uint32_t DieOf(const ChipConfig& c, uint32_t block) {
  for (uint32_t i = 0; i < c.dies.size(); ++i) {
    if (block >= c.dies[i].first_block && block <= c.dies[i].last_block) return i;
  }
  return 0;
}

// With no spare area no mark passes, since even spare_word 0 is past it. An x8 chip takes
// whole-word marks up to 0xFF; on x16 only a kWord mark may use all 16 bits.
void ValidateMark(const ChipConfig& c, const Mark& m, const std::string& field) {
  const Geometry& g = c.geometry;
  if (m.block >= g.blocks) Refuse(field + ".block", m.block, "is past the last block");
  if (m.page >= g.pages_per_block) Refuse(field + ".page", m.page, "is past the last page of a block");
  if (m.spare_word >= g.spare_words) Refuse(field + ".spare_word", m.spare_word, "is past the spare area");
  if (g.bus_width == 8) {
    if (m.width != MarkWidth::kWord) Refuse(field + ".width", static_cast<unsigned>(m.width), "is a byte of a word on an x8 chip");
    if (m.value > 0xFF) Refuse(field + ".value", m.value, "does not fit a byte on an x8 chip");
  } else if (m.width != MarkWidth::kWord && m.value > 0xFF) {
    Refuse(field + ".value", m.value, "does not fit a byte-wide mark");
  }
}

void ValidateGeometry(const ChipConfig& c) {
  const Geometry& g = c.geometry;
  if (g.blocks == 0 || g.blocks > kMaxBlocks) Refuse("geometry.blocks", g.blocks, "is not 1 to 1048576");
  if (g.pages_per_block == 0 || g.pages_per_block > kMaxPagesPerBlock) {
    Refuse("geometry.pages_per_block", g.pages_per_block, "is not 1 to 4096");
  }
  // Widened to 64 bits before multiplying, as the product may reach 2^32. 1048576 blocks of 16
  // pages give exactly 2^24 and pass; 17 pages are refused.
  if (uint64_t{g.blocks} * g.pages_per_block > kMaxPages) {
    Refuse("geometry.blocks", g.blocks, "makes more than 16M pages");
  }
  if (g.main_words == 0 || g.main_words >= kMaxPageWords) Refuse("geometry.main_words", g.main_words, "is not 1 to 65535");
  if (uint64_t{g.main_words} + g.spare_words > kMaxPageWords) {
    Refuse("geometry.spare_words", g.spare_words, "makes a page of more than 65536 words");
  }
  if (g.bus_width != 8 && g.bus_width != 16) Refuse("geometry.bus_width", g.bus_width, "is not 8 or 16");
  if (g.ale_style > 7) Refuse("geometry.ale_style", g.ale_style, "is not 0 to 7");
  if (g.ready_bit == 0 || g.ready_bit > 7) Refuse("geometry.ready_bit", g.ready_bit, "is not 1 to 7");
}

// Walks the dies in order with `next` as the first block not yet covered. Each die must start
// exactly there, which rules out gaps, overlaps and unsorted entries in one comparison.
void ValidateDies(const ChipConfig& c) {
  const Geometry& g = c.geometry;
  if (c.dies.empty() || c.dies.size() > kMaxDies) Refuse("dies", c.dies.size(), "dies: a package has 1 to 16");
  const uint64_t row_limit = uint64_t{1} << (8 * RowCycles(g.ale_style));
  uint32_t next = 0;
  for (std::size_t i = 0; i < c.dies.size(); ++i) {
    const DieConfig& d = c.dies[i];
    const std::string f = Indexed("dies", i);
    if (d.first_block != next) {
      Refuse(f + ".first_block", d.first_block,
             next == 0 ? "is not 0: the dies must cover the blocks from 0"
                       : "does not follow the die before it: dies overlap or leave a gap");
    }
    if (d.last_block < d.first_block) Refuse(f + ".last_block", d.last_block, "is below the die's first block");
    if (d.last_block >= g.blocks) Refuse(f + ".last_block", d.last_block, "is past the chip's last block");
    // Rows to address: the die's own pages if rows restart at each die, otherwise all pages up to
    // its end. Take 64 pages per block, two row cycles (65536 rows) and a die of blocks 1024 to
    // 2047: from the die start it needs 1024 * 64 = 65536 and fits, counted from block 0 it needs
    // 131072 and is refused.
    const uint64_t addressed = c.rows_from_die_start ? d.last_block - d.first_block + 1 : uint64_t{d.last_block} + 1;
    if (addressed * g.pages_per_block > row_limit) {
      Refuse(f + ".last_block", d.last_block, "gives rows that do not fit the style's row cycles");
    }
    // A shared pin would enable two dies together, while the chip drives its strobes through a
    // single selected die.
    for (std::size_t j = 0; j < i; ++j) {
      if (c.dies[j].ce_pin == d.ce_pin) Refuse(f + ".ce_pin", d.ce_pin, "is the pin of an earlier die");
    }
    next = d.last_block + 1;
  }
  // Only too few blocks can get here, because a die past the end was refused in the loop. The
  // value reported is the number covered.
  if (next != g.blocks) Refuse("dies", next, "blocks are covered by the dies, not all of geometry.blocks");
}

// The enter sequence and the page count come together or not at all. Without them the remaining
// OTP fields are not looked at.
void ValidateOtp(const ChipConfig& c) {
  const OtpConfig& o = c.otp;
  if (o.enter.size() > kMaxOtpEnterBytes) Refuse("otp.enter", o.enter.size(), "command bytes: at most 14");
  if (o.enter.empty() != (o.pages == 0)) {
    Refuse("otp.pages", o.pages, o.pages == 0 ? "with an enter sequence" : "without an enter sequence");
  }
  if (o.enter.empty()) return;
  // Only the first byte is restricted, so that the start of the sequence cannot be taken for an
  // ordinary command; later bytes may repeat one.
  if (IsStandardCommand(o.enter[0])) Refuse("otp.enter[0]", o.enter[0], "is an ordinary command");
  if (uint64_t{o.first_page} + o.pages > c.geometry.pages_per_block) {
    Refuse("otp.pages", o.pages, "pages from otp.first_page do not fit a block");
  }
  if (o.block >= c.geometry.blocks) Refuse("otp.block", o.block, "is past the last block");
}

}  // namespace

void ValidateFault(const ChipConfig& c, const Fault& f, const std::string& field) {
  const Geometry& g = c.geometry;
  // Relies on kMarkAppears being the last enumerator: a kind added after it is refused until this
  // bound moves.
  if (f.kind > FaultKind::kMarkAppears) Refuse(field + ".kind", static_cast<unsigned>(f.kind), "is no fault kind");
  if (f.die && *f.die >= c.dies.size()) Refuse(field + ".die", *f.die, "is past the last die");
  // These kinds must name a block. Page, word and bit are then range-checked for all of them
  // alike, even where a kind has little use for one, so unused fields must stay in range.
  const bool placed = f.kind == FaultKind::kProgramFail || f.kind == FaultKind::kEraseFail ||
                      f.kind == FaultKind::kBitFlip || f.kind == FaultKind::kRandomFlips ||
                      f.kind == FaultKind::kStuckAt0 || f.kind == FaultKind::kStuckAt1;
  if (placed && !f.block) Refuse(field + ".block", 0, "is missing: the fault needs a place");
  if (f.block) {
    if (*f.block >= g.blocks) Refuse(field + ".block", *f.block, "is past the last block");
    if (f.die && DieOf(c, *f.block) != *f.die) Refuse(field + ".die", *f.die, "does not hold the fault's block");
  }
  if (placed) {
    if (f.page >= g.pages_per_block) Refuse(field + ".page", f.page, "is past the last page of a block");
    if (f.word >= g.main_words + g.spare_words) Refuse(field + ".word", f.word, "is past the page's last word");
    if (f.bit >= g.bus_width) Refuse(field + ".bit", f.bit, "is past the bus width");
  }
  // A page of 2048 + 64 words on an x8 bus has 2112 * 8 = 16896 bits, the most that `bits` may ask
  // for.
  if (f.kind == FaultKind::kRandomFlips &&
      (f.bits == 0 || uint64_t{f.bits} > uint64_t{g.main_words + g.spare_words} * g.bus_width)) {
    Refuse(field + ".bits", f.bits, "is not 1 to the page's bit count");
  }
  if (f.kind == FaultKind::kStuckBusy || f.kind == FaultKind::kSlow) {
    if (f.command != CommandKind::kRead && f.command != CommandKind::kProgram &&
        f.command != CommandKind::kErase && f.command != CommandKind::kReset) {
      Refuse(field + ".command", static_cast<unsigned>(f.command), "is not a command that makes the chip busy");
    }
    if (f.command == CommandKind::kReset && f.block) {
      Refuse(field + ".block", *f.block, "is given for RESET, which addresses no block");
    }
  }
  if ((f.kind == FaultKind::kStuckBusy || f.kind == FaultKind::kMarkAppears) && f.from_nth == 0) {
    Refuse(field + ".from_nth", 0, "counts from 1");
  }
  if (f.kind == FaultKind::kSlow && (f.factor == 0 || f.factor > kMaxSlowFactor)) {
    Refuse(field + ".factor", f.factor, "is not 1 to 1000000");
  }
  // The mark carries its own block and page, checked here apart from the fault's optional block.
  if (f.kind == FaultKind::kMarkAppears) {
    if (f.trigger > MarkTrigger::kNthErase) Refuse(field + ".trigger", static_cast<unsigned>(f.trigger), "is no trigger");
    ValidateMark(c, f.mark, field + ".mark");
  }
}

void ValidateConfig(const ChipConfig& c) {
  ValidateGeometry(c);
  ValidateDies(c);
  if (c.id_bytes.size() < 2 || c.id_bytes.size() > kMaxIdBytes) {
    Refuse("id_bytes", c.id_bytes.size(), "bytes: maker, device and up to 14 more");
  }
  const Timings& t = c.timings;
  // A die counts as busy while Now() < busy_until, so a time of 0 would give the command no busy
  // period at all.
  if (t.t_r == 0) Refuse("timings.t_r", 0, "ns: a busy time must not be 0");
  if (t.t_prog == 0) Refuse("timings.t_prog", 0, "ns: a busy time must not be 0");
  if (t.t_bers == 0) Refuse("timings.t_bers", 0, "ns: a busy time must not be 0");
  if (t.t_rst == 0) Refuse("timings.t_rst", 0, "ns: a busy time must not be 0");
  for (std::size_t i = 0; i < c.factory_marks.size(); ++i) ValidateMark(c, c.factory_marks[i], Indexed("factory_marks", i));
  for (std::size_t i = 0; i < c.faults.size(); ++i) ValidateFault(c, c.faults[i], Indexed("faults", i));
  ValidateOtp(c);
}

// The maker only sets the first ID byte; geometry, timings and dies keep the ChipConfig defaults.
ChipConfig Preset(uint8_t maker) {
  if (maker != 0x2C && maker != 0xEC && maker != 0x01) {
    Refuse("maker", maker, "has no preset (0x2C, 0xEC or 0x01)");
  }
  ChipConfig c;
  c.name = "chip";
  c.id_bytes = {maker, 0xB1};
  return c;
}

ChipConfig TestDeviceX8(uint32_t main_bytes, uint32_t dies) {
  struct Part {
    uint32_t main, spare, style;
    bool two_cycle_read;
    std::vector<uint8_t> id;
  };
  static const Part kParts[] = {
      {512, 16, 1, false, {0x2C, 0xDA}},
      {2048, 64, 3, true, {0x2C, 0xD3, 0x90, 0x95, 0x54}},
      {4096, 224, 3, true, {0x2C, 0xD5, 0x94, 0x3E, 0x74}},
  };
  const Part* part = nullptr;
  for (const Part& p : kParts) {
    if (p.main == main_bytes) part = &p;
  }
  if (part == nullptr) Refuse("main_bytes", main_bytes, "has no x8 test device (512, 2048 or 4096)");
  ChipConfig c;
  c.geometry.bus_width = 8;
  c.geometry.blocks = 4096;
  c.geometry.pages_per_block = 128;
  c.geometry.main_words = part->main;
  c.geometry.spare_words = part->spare;
  c.geometry.ale_style = part->style;
  c.geometry.two_cycle_read = part->two_cycle_read;
  c.id_bytes = part->id;
  // The zero test must come first, as it guards the modulo. What passes, up to 16, is 1, 2, 4, 8
  // or 16 dies.
  if (dies == 0 || dies > kMaxDies || c.geometry.blocks % dies != 0) {
    Refuse("dies", dies, "do not split 4096 blocks evenly");
  }
  const uint32_t per_die = c.geometry.blocks / dies;
  // Drops any default die entry, which would otherwise overlap the ones added below. With 4 dies
  // each gets 1024 blocks, so die 1 holds 1024 to 2047.
  c.dies.clear();
  for (uint32_t i = 0; i < dies; ++i) {
    DieConfig d;
    // Die 0 stays on the usual pin and dies 1 to 15 get 201 to 215, which keeps the added pins
    // distinct.
    d.ce_pin = i == 0 ? kCePin : 200 + i;
    d.first_block = i * per_die;
    d.last_block = (i + 1) * per_die - 1;
    c.dies.push_back(d);
  }
  return c;
}

// Bus width, block count and dies are left at the ChipConfig defaults.
ChipConfig TestDeviceX16SmallPage() {
  ChipConfig c;
  c.geometry.main_words = 256;
  c.geometry.spare_words = 8;
  c.geometry.pages_per_block = 32;
  c.geometry.ale_style = 0;
  c.geometry.two_cycle_read = false;
  c.id_bytes = {0x2C, 0xBA};
  return c;
}

// Puts the mark in the first spare word. kWord is the one width valid on both buses, but on x8 the
// value must still fit a byte; that is checked when the mark is validated, not here.
Mark DefaultMark(uint32_t block, uint32_t page, uint16_t value) {
  Mark m;
  m.block = block;
  m.page = page;
  m.spare_word = 0;
  m.value = value;
  m.width = MarkWidth::kWord;
  return m;
}

}  // namespace sim::nand
