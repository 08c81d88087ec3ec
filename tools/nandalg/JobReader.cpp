/*
 * Turns a TOML job file and the --set texts into one checked Job, or throws JobError at the first
 * problem. ReadJob merges both into one tree, applies the device first because other parsers check
 * blocks, pages and words against its geometry, then looks each key up in Fields and runs that
 * entry's apply. The parsers share a Reader, which holds the geometry and the current key and
 * turns a node's source into the place an error names. Checks across fields and of the output
 * folder come last. The help is built from the same Fields.
 */
#include "JobReader.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "Devices.h"
#include "OutputFolder.h"
#include "board/Board.h"

namespace runner {
namespace {

namespace fs = std::filesystem;
namespace nand = sim::nand;

// --set texts parse under this source path with their index behind it.
constexpr std::string_view kSetSource = "--set#";

// The settings table has no value here: its keys are free names, so ReadJob stores them without a
// lookup. The four socket tables share kSocket and therefore the same set of keys.
enum class Table : uint8_t { kJob, kHost, kSocket };

// Declared ahead because Apply takes a Reader and Field, which holds an Apply, comes before the
// class.
class Reader;
using Apply = std::function<void(Reader&, const toml::node&, Job&, SocketJob&)>;

// One key of a job: the table it may stand in, what the help says about it, and the function that
// checks the value and stores it. Every apply gets a SocketJob; for job and host fields it is a
// throwaway object, so they must store in the Job.
struct Field {
  Table table;
  FieldInfo info;
  Apply apply;
};

// Both ends belong to the range, as in the checks of Int and Num that print it.
std::string Range(uint64_t lo, uint64_t hi) { return std::to_string(lo) + "-" + std::to_string(hi); }

// What the field parsers have in common: typed access to TOML nodes, number and address checks,
// and error messages that point at the source. A failing check does not return, so code after it
// can rely on the value. Two things must be set before a parser runs: geometry, by the device
// field, and the key, by SetKey.
class Reader {
 public:
  // The sets must be the same list in the same order as ReadJob parsed them, since Where finds a
  // text by its index.
  Reader(std::string file_display, std::vector<std::string> sets)
      : file_(std::move(file_display)), sets_(std::move(sets)) {}

  // Gives "FILE:LINE:COLUMN" for a value from the file, such as "demo.toml:4:9". A value from the
  // command line has the source "--set#1", whose number picks the second text, and the user sees
  // that text instead of a position in a snippet they never wrote.
  std::string Where(const toml::source_region& r) const {
    if (r.path && r.path->rfind(kSetSource, 0) == 0) {
      const std::size_t i = std::stoul(r.path->substr(kSetSource.size()));
      return "--set " + sets_.at(i);
    }
    // A region without a path still gets a name, the one the reader was made with.
    return (r.path ? *r.path : file_) + ":" + std::to_string(r.begin.line) + ":" + std::to_string(r.begin.column);
  }
  Origin At(const toml::node& n) const { return {Where(n.source())}; }

  // This form adds no key to the message. It serves errors about a table or an unknown key, where
  // no known field is current.
  [[noreturn]] void Fail(const toml::source_region& r, const std::string& message) const {
    throw JobError(Where(r) + ": " + message);
  }
  // Adds the current key, so SetKey has to run before a field is parsed; otherwise the message
  // would name the field handled before it.
  [[noreturn]] void Fail(const toml::node& n, const std::string& message) const {
    Fail(n.source(), key_ + ": " + message);
  }

  void SetKey(std::string key) { key_ = std::move(key); }
  const std::string& Key() const { return key_; }

  // Both limits are included. TOML integers are signed 64-bit, so INT64_MAX is the largest value
  // that can arrive here, even where hi is UINT64_MAX.
  uint64_t Int(const toml::node& n, uint64_t lo, uint64_t hi) const {
    const toml::value<int64_t>* v = n.as_integer();
    if (!v) Fail(n, std::string("expected an integer, not ") + TypeName(n));
    // In toml++ the hexadecimal flag is the binary and the octal bit together, so this mask
    // isolates the number's form. Plain decimal leaves none of these bits set, and 0b or 0o
    // numbers leave exactly one.
    const toml::value_flags form = v->flags() & toml::value_flags::format_as_hexadecimal;
    if (form == toml::value_flags::format_as_binary || form == toml::value_flags::format_as_octal)
      Fail(n, "numbers are decimal or 0x");
    const int64_t x = v->get();
    // The sign is tested first because a negative number cast to unsigned becomes huge and would
    // pass where hi is UINT64_MAX.
    if (x < 0 || static_cast<uint64_t>(x) < lo || static_cast<uint64_t>(x) > hi)
      Fail(n, std::to_string(x) + " is outside " + Range(lo, hi));
    return static_cast<uint64_t>(x);
  }
  // No conversion takes place: 5 is refused where "5" is expected, and the message names the type
  // that was found.
  std::string Str(const toml::node& n) const {
    const toml::value<std::string>* v = n.as_string();
    if (!v) Fail(n, std::string("expected a string, not ") + TypeName(n));
    return v->get();
  }
  bool Bool(const toml::node& n) const {
    const toml::value<bool>* v = n.as_boolean();
    if (!v) Fail(n, std::string("expected true or false, not ") + TypeName(n));
    return v->get();
  }
  // The reference points into the parsed tree, so it is good only as long as ReadJob's root lives.
  const toml::array& List(const toml::node& n) const {
    const toml::array* a = n.as_array();
    if (!a) Fail(n, std::string("expected a list, not ") + TypeName(n));
    return *a;
  }
  // A number inside a text, e.g. the block of "5/7".
  uint64_t Num(const toml::node& n, std::string_view text, const char* what, uint64_t lo, uint64_t hi) const {
    // Text that is no number and a number out of range get different messages; what names the part
    // of the text that is wrong, since one string may hold several numbers.
    const std::optional<uint64_t> v = ParseNumber(text);
    if (!v) Fail(n, std::string(what) + " \"" + std::string(text) + "\" is not a number (decimal or 0x)");
    if (*v < lo || *v > hi) Fail(n, std::string(what) + " " + std::to_string(*v) + " is outside " + Range(lo, hi));
    return *v;
  }
  // The comparison is made in 64 bits before the value is narrowed, so 0x100000005 is refused and
  // does not turn into block 5.
  uint32_t Block(const toml::node& n, std::string_view text) const {
    const std::optional<uint64_t> v = ParseNumber(text);
    if (!v) Fail(n, "block \"" + std::string(text) + "\" is not a number (decimal or 0x)");
    if (*v >= geometry.blocks)
      Fail(n, "block " + std::to_string(*v) + " is beyond the device (blocks 0-" + std::to_string(geometry.blocks - 1) + ")");
    return static_cast<uint32_t>(*v);
  }
  // For a block written as a TOML integer. Int gets the wide limit so that a block just past the
  // end is reported with the device's block range and not as a plain number out of range.
  uint32_t Block(const toml::node& n) const {
    const uint64_t b = Int(n, 0, UINT32_MAX);
    if (b >= geometry.blocks)
      Fail(n, "block " + std::to_string(b) + " is beyond the device (blocks 0-" + std::to_string(geometry.blocks - 1) + ")");
    return static_cast<uint32_t>(b);
  }
  // Same order as for a block: parse, compare in 64 bits with the geometry, then narrow.
  uint32_t Page(const toml::node& n, std::string_view text) const {
    const std::optional<uint64_t> v = ParseNumber(text);
    if (!v) Fail(n, "page \"" + std::string(text) + "\" is not a number (decimal or 0x)");
    if (*v >= geometry.pages_per_block)
      Fail(n, "page " + std::to_string(*v) + " is beyond the block (pages 0-" +
                  std::to_string(geometry.pages_per_block - 1) + ")");
    return static_cast<uint32_t>(*v);
  }
  // "B/P" into block and page; rest is what follows the page after `sep` (or empty).
  std::pair<uint32_t, uint32_t> BlockPage(const toml::node& n, std::string_view text) const {
    // Only the first slash splits the text. With "5/7/2" the page would be "7/2", which
    // ParseNumber refuses, so callers with more parts cut them off before calling.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) Fail(n, "\"" + std::string(text) + "\" is not BLOCK/PAGE");
    return {Block(n, text.substr(0, slash)), Page(n, text.substr(slash + 1))};
  }
  std::string ListText(const toml::node& n) const { return Str(n); }

  // The wording goes straight into messages such as "expected a list, not a string", hence the
  // articles.
  static const char* TypeName(const toml::node& n) {
    switch (n.type()) {
      case toml::node_type::table: return "a table";
      case toml::node_type::array: return "a list";
      case toml::node_type::string: return "a string";
      case toml::node_type::integer: return "an integer";
      case toml::node_type::floating_point: return "a floating-point number";
      case toml::node_type::boolean: return "a boolean";
      default: return "a date or time";
    }
  }

  // Starts as the first device's geometry, which holds when the job names no device. Only the
  // device field replaces it, and every block, page and word checked earlier would have been
  // measured against the wrong chip.
  nand::Geometry geometry = Devices().front().geometry;
  std::set<std::string> seen;  // fields given, "table.key"

 private:
  std::string file_;
  std::vector<std::string> sets_;
  std::string key_;
};

// --- field parsers ----------------------------------------------------------------

const std::vector<std::pair<const char*, OpKind>>& OpNames() {
  // The names a job may write, matched exactly and with case. OpName keeps its own copy for
  // output, so a new operation needs an entry in both, and one in DefaultOpCode. The order here is
  // the order in which OpOf's error lists them.
  static const std::vector<std::pair<const char*, OpKind>> names{
      {"Initialize", OpKind::kInitialize}, {"PowerUp", OpKind::kPowerUp}, {"IDCheck", OpKind::kIDCheck},
      {"Erase", OpKind::kErase},           {"BlankCheck", OpKind::kBlankCheck}, {"Program", OpKind::kProgram},
      {"Verify", OpKind::kVerify},         {"Read", OpKind::kRead},       {"PowerDown", OpKind::kPowerDown}};
  return names;
}

std::optional<OpKind> FindOp(std::string_view name) {
  for (const auto& [text, kind] : OpNames())
    if (name == text) return kind;
  return std::nullopt;
}

// For places where the name must be an operation: the result is valid, or the call throws with the
// list of known names.
OpKind OpOf(Reader& r, const toml::node& n, std::string_view name) {
  const std::optional<OpKind> op = FindOp(name);
  if (!op) {
    std::string known;
    for (const auto& [text, kind] : OpNames()) known += (known.empty() ? "" : ", ") + std::string(text);
    r.Fail(n, "unknown operation \"" + std::string(name) + "\" (" + known + ")");
  }
  return *op;
}

// An absolute path stays as written; a relative one hangs on the job's folder. In
// examples/demo.toml, "img/a.bin" becomes examples/img/a.bin whatever the current directory is.
fs::path Resolve(const Job& job, const std::string& text) {
  const fs::path p(text);
  return p.is_absolute() ? p : job.folder / p;
}

// Opens a file the job names and answers its size; refuses a missing, unreadable or
// non-regular one. Messages show the path as written.
uint64_t CheckedFileSize(Reader& r, const toml::node& n, const fs::path& path, const std::string& written) {
  // With an error_code these calls do not throw their own exception, so each failure reaches the
  // user as a JobError with its place in the job.
  std::error_code ec;
  // status follows symbolic links, so a link to a regular file is accepted.
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) r.Fail(n, written + " does not exist");
  if (!fs::is_regular_file(st)) r.Fail(n, written + " is not a file");
  // The file is opened just to see whether it can be read; its type and size can be known without
  // the right to read it.
  std::ifstream in(path, std::ios::binary);
  if (!in) r.Fail(n, written + " cannot be read: " + std::strerror(errno));
  const uint64_t size = fs::file_size(path, ec);
  if (ec) r.Fail(n, written + " cannot be read: " + ec.message());
  return size;
}

// "pattern:4:9" gives rest "4:9", so 4 blocks and seed 9; "pattern:4" keeps the seed 1 from
// ImageSpec. Any other text is a file name. Nothing is loaded here, but a file that does not exist
// or is empty stops the job before anything runs.
void ParseImage(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  ImageSpec def;
  def.origin = r.At(n);
  if (text.rfind("pattern:", 0) == 0) {
    def.pattern = true;
    const std::string rest = text.substr(8);
    const std::size_t colon = rest.find(':');
    // Without a colon, substr(0, npos) is the whole rest, so one expression serves both forms. The
    // same idiom is used by the other parsers below.
    def.pattern_blocks = static_cast<uint32_t>(r.Num(n, rest.substr(0, colon), "pattern blocks", 1, r.geometry.blocks));
    if (colon != std::string::npos) def.pattern_seed = r.Num(n, rest.substr(colon + 1), "pattern seed", 0, UINT64_MAX);
  } else {
    if (text.empty()) r.Fail(n, "no image file named");
    def.file = Resolve(job, text);
    if (CheckedFileSize(r, n, def.file, text) == 0) r.Fail(n, text + " is empty");
  }
  job.image = def;
}

// Fills the list in the written order and gives each operation its host code. The check for
// Initialize comes last, when the whole list is parsed, so an unknown name anywhere in the list is
// reported before a wrong first operation.
void ParseOperations(Reader& r, const toml::node& n, Job& job) {
  const toml::array& list = r.List(n);
  if (list.empty()) r.Fail(n, "no operations");
  job.operations.clear();
  job.operations_origin = r.At(n);
  for (const toml::node& e : list) {
    const std::string text = r.Str(e);
    const std::size_t colon = text.find(':');
    Operation op;
    op.name = text;
    op.kind = OpOf(r, e, std::string_view(text).substr(0, colon));
    // Taken before the new operation is added, so back() is the one in front of it. In Program,
    // Verify, Verify the first Verify gets 10 and the second 11.
    const bool after_program = !job.operations.empty() && job.operations.back().kind == OpKind::kProgram;
    op.code = DefaultOpCode(op.kind, after_program);
    if (colon != std::string::npos) {
      // A code in the text replaces the default, whatever the operation before it; the other
      // operations have one fixed code and refuse a colon.
      if (op.kind != OpKind::kVerify) r.Fail(e, "only Verify takes a host code (\"Verify:13\")");
      const uint64_t code = r.Num(e, std::string_view(text).substr(colon + 1), "host code", 0, UINT32_MAX);
      if (code != 10 && code != 11 && code != 13) r.Fail(e, "Verify's host code is 10, 11 or 13, not " + std::to_string(code));
      op.code = static_cast<uint32_t>(code);
    }
    job.operations.push_back(op);
  }
  if (job.operations.front().kind != OpKind::kInitialize)
    r.Fail(*list.get(0), "the first operation is Initialize, not " + job.operations.front().name);
}

// "0x0008/0" gives version 8 and revision 0. The revision may be left out and is then 0.
void ParseFpga(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  const std::size_t slash = text.find('/');
  job.fpga_version = static_cast<uint32_t>(r.Num(n, std::string_view(text).substr(0, slash), "version", 0, 0xFFFF));
  job.fpga_revision = slash == std::string::npos
                          ? 0
                          : static_cast<uint32_t>(r.Num(n, std::string_view(text).substr(slash + 1), "revision", 0, 255));
}

// Returns socket numbers counted from 1, in the written order and without repeats. An empty list
// is an error unless the caller allows it: read-sockets does, the sockets in use do not.
std::vector<uint32_t> SocketList(Reader& r, const toml::node& n, bool may_be_empty) {
  const toml::array& list = r.List(n);
  if (list.empty() && !may_be_empty) r.Fail(n, "no sockets");
  std::vector<uint32_t> sockets;
  for (const toml::node& e : list) {
    // The wide limit leaves the range check to the next line, whose message speaks of sockets.
    const uint32_t s = static_cast<uint32_t>(r.Int(e, 0, UINT32_MAX));
    if (s < 1 || s > 4) r.Fail(e, "socket " + std::to_string(s) + " is not a socket 1-4");
    if (std::find(sockets.begin(), sockets.end(), s) != sockets.end())
      r.Fail(e, "socket " + std::to_string(s) + " is named twice");
    sockets.push_back(s);
  }
  return sockets;
}

// Keeps three forms: the resolved path for use, the text as written, and its origin for later
// errors. An -o option replaces all three.
void ParseOutput(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  if (text.empty()) r.Fail(n, "no output folder named");
  job.output = Resolve(job, text);
  job.output_text = text;
  job.output_origin = r.At(n);
}

// policy_socket is set only by "stop-socket:N", where it counts from 1; the other policies leave
// it 0.
void ParsePolicy(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  if (text == "go-on") {
    job.policy = sim::ReportPolicy::kGoOn;
  } else if (text == "stop") {
    job.policy = sim::ReportPolicy::kStop;
  } else if (text == "switch-off") {
    job.policy = sim::ReportPolicy::kSwitchOffGoOn;
  } else if (text.rfind("stop-socket:", 0) == 0) {
    job.policy = sim::ReportPolicy::kStopForSocket;
    // 12 is the length of "stop-socket:".
    const uint64_t s = r.Num(n, std::string_view(text).substr(12), "socket", 0, UINT32_MAX);
    if (s < 1 || s > 4) r.Fail(n, "socket " + std::to_string(s) + " is not a socket 1-4");
    job.policy_socket = static_cast<uint32_t>(s);
  } else {
    r.Fail(n, "unknown policy \"" + text + "\" (go-on, stop, stop-socket:N, switch-off)");
  }
}

// "call:N": N counted from 1.
uint32_t CallNumber(Reader& r, const toml::node& n, std::string_view text) {
  // Zero passes Num and is refused on the next line, so that the message can say where counting
  // starts.
  const uint64_t call = r.Num(n, text, "call", 0, UINT32_MAX);
  if (call == 0) r.Fail(n, "calls are counted from 1, not 0");
  return static_cast<uint32_t>(call);
}

// An integer counts over the whole job and leaves op empty. "Program:5" sets op to Program and
// from_call to 5, counted within that operation. CheckCrossFields later makes sure that the
// operation is in the job.
void ParseStop(Reader& r, const toml::node& n, Job& job) {
  StopAt stop;
  stop.origin = r.At(n);
  if (n.is_integer()) {
    stop.from_call = static_cast<uint32_t>(r.Int(n, 0, UINT32_MAX));
    if (stop.from_call == 0) r.Fail(n, "calls are counted from 1, not 0");
  } else {
    const std::string text = r.Str(n);
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) r.Fail(n, "\"" + text + "\" is neither a call number nor OPERATION:N");
    stop.op = OpOf(r, n, std::string_view(text).substr(0, colon));
    stop.from_call = CallNumber(r, n, std::string_view(text).substr(colon + 1));
  }
  job.stop = stop;
}

// Sets one of two separate fields. A call number starts at 1, while the byte limit may be 0.
void ParseMemoryFail(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  if (text.rfind("call:", 0) == 0) {
    job.mem_fail_call = CallNumber(r, n, std::string_view(text).substr(5));
  } else if (text.rfind("above:", 0) == 0) {
    job.mem_fail_above = static_cast<uint32_t>(r.Num(n, std::string_view(text).substr(6), "bytes", 0, UINT32_MAX));
  } else {
    r.Fail(n, "\"" + text + "\" is neither call:N nor above:BYTES");
  }
}

// "call:3:512" gives rest "3:512", so call 3 and 512 bytes. Without the second colon, bytes keeps
// the default from ShortImageRead.
void ParseImageShort(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  if (text.rfind("call:", 0) != 0) r.Fail(n, "\"" + text + "\" is not call:N or call:N:BYTES");
  const std::string rest = text.substr(5);
  const std::size_t colon = rest.find(':');
  sim::ShortImageRead s;
  s.call = CallNumber(r, n, std::string_view(rest).substr(0, colon));
  if (colon != std::string::npos)
    s.bytes = static_cast<uint32_t>(r.Num(n, std::string_view(rest).substr(colon + 1), "bytes", 0, UINT32_MAX));
  job.image_short = s;
}

// "2@Program" gives socket 2 and the operation Program. The socket stays counted from 1. Whether
// the operation is in the job is checked later, because the operations may not have been read yet.
void ParseSwitchOff(Reader& r, const toml::node& n, Job& job) {
  job.switch_off.clear();
  for (const toml::node& e : r.List(n)) {
    const std::string text = r.Str(e);
    const std::size_t at = text.find('@');
    if (at == std::string::npos) r.Fail(e, "\"" + text + "\" is not SOCKET@OPERATION");
    SwitchOff off;
    off.socket = static_cast<uint32_t>(r.Num(e, std::string_view(text).substr(0, at), "socket", 1, 4));
    off.before = OpOf(r, e, std::string_view(text).substr(at + 1));
    off.origin = r.At(e);
    job.switch_off.push_back(off);
  }
}

// Blocks as numbers or "A-B" ranges; every other block unselected.
std::vector<bool> Sectors(Reader& r, const toml::node& n) {
  // One flag per block of the device, so the geometry must be final before this runs. Ranges
  // include both ends and may overlap: [3, "2-4"] selects 2, 3 and 4. An empty list selects
  // nothing, unlike an absent key, which leaves the selection unset.
  std::vector<bool> selected(r.geometry.blocks, false);
  for (const toml::node& e : r.List(n)) {
    if (e.is_integer()) {
      selected[r.Block(e)] = true;
      continue;
    }
    const std::string text = r.Str(e);
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) r.Fail(e, "\"" + text + "\" is neither a block nor FIRST-LAST");
    const uint32_t first = r.Block(e, std::string_view(text).substr(0, dash));
    const uint32_t last = r.Block(e, std::string_view(text).substr(dash + 1));
    if (last < first) r.Fail(e, "range " + text + " ends before it starts");
    // Block has limited last to the device, so the index stays inside the vector and b cannot wrap
    // round.
    for (uint32_t b = first; b <= last; ++b) selected[b] = true;
  }
  return selected;
}

void ParseImageSource(Reader& r, const toml::node& n, Job& job) {
  const std::string text = r.Str(n);
  if (text == "memory") job.image_source = ImageSource::kMemory;
  else if (text == "stream") job.image_source = ImageSource::kStream;
  else r.Fail(n, "unknown image source \"" + text + "\" (memory, stream)");
}

// A stream injection: only a job whose image comes from the stream may have one.
void StreamField(Reader& r, const toml::node& n, Job& job) {
  // Keeps the place and key of the first such field met; later ones do not replace it.
  // CheckCrossFields uses it when the image source is not the stream, which cannot be decided here
  // because [host] may be read before [job].
  if (!job.stream_field) job.stream_field = Origin{r.Where(n.source()) + ": " + r.Key()};
}

// "LOAD:BITS": from the LOAD-th mass-storage load on, its control register shows BITS.
void ParseStreamErrorBits(Reader& r, const toml::node& n, Job& job) {
  StreamField(r, n, job);
  const std::string text = r.Str(n);
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) r.Fail(n, "\"" + text + "\" is not LOAD:BITS");
  sim::MassStorageFault f;
  f.kind = sim::MassStorageFault::Kind::kErrorBits;
  f.from_load = CallNumber(r, n, std::string_view(text).substr(0, colon));
  // The limit is all three bits together, but it is not enough alone: 0x900 lies within it and
  // holds a bit outside the set, so the mask below refuses it. 0x1800 passes both.
  f.error_bits = static_cast<uint32_t>(r.Num(n, std::string_view(text).substr(colon + 1), "bits", 1, 0x3800));
  if (f.error_bits & ~uint32_t{0x3800})
    r.Fail(n, "bits " + text.substr(colon + 1) + " are not a set of 0x800, 0x1000, 0x2000");
  job.stream_faults.push_back(f);
}

// For "dump:FILE" only the size is checked and the path kept. The file must hold whole blocks,
// main and spare of each page, and no more of them than the chip has; fewer are accepted.
void ParseChip(Reader& r, const toml::node& n, Job& job, SocketJob& s) {
  const std::string text = r.Str(n);
  if (text == "present") {
    s.chip = ChipKind::kPresent;
  } else if (text == "none") {
    s.chip = ChipKind::kNone;
  } else if (text.rfind("dump:", 0) == 0) {
    s.chip = ChipKind::kDump;
    const std::string written = text.substr(5);
    if (written.empty()) r.Fail(n, "no dump file named");
    s.dump = Resolve(job, written);
    s.dump_origin = r.At(n);
    const uint64_t size = CheckedFileSize(r, n, s.dump, written);
    // With 2112-byte pages and 64 pages per block this is 135168, so a file of main areas only
    // would mostly fail the test below.
    const uint64_t block = BlockBytes(r.geometry);
    if (size % block != 0)
      r.Fail(n, written + " holds " + std::to_string(size) + " bytes, no whole number of " + std::to_string(block) +
                    "-byte blocks");
    if (size / block > r.geometry.blocks)
      r.Fail(n, written + " holds " + std::to_string(size / block) + " blocks, more than the chip's " +
                    std::to_string(r.geometry.blocks));
  } else {
    r.Fail(n, "\"" + text + "\" is not present, none or dump:FILE");
  }
}

// "B/P[/WORD=VALUE]": a mark at that page's spare word, 0x0000 at word 0 by default.
nand::Mark ParseMark(Reader& r, const toml::node& n) {
  // "5/7/2=0x12" is cut at the second slash: block 5, page 7, then word 2 and value 0x12. "5/7"
  // has no second slash and keeps the default mark.
  const std::string text = r.Str(n);
  const std::size_t first = text.find('/');
  // If there is no first slash this stays npos, and BlockPage then reports the whole text.
  const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
  const auto [block, page] = r.BlockPage(n, std::string_view(text).substr(0, second));
  nand::Mark mark = nand::DefaultMark(block, page);
  if (second != std::string::npos) {
    const std::string rest = text.substr(second + 1);
    const std::size_t eq = rest.find('=');
    if (eq == std::string::npos) r.Fail(n, "\"" + text + "\" is not BLOCK/PAGE/WORD=VALUE");
    mark.spare_word =
        static_cast<uint32_t>(r.Num(n, std::string_view(rest).substr(0, eq), "spare word", 0, r.geometry.spare_words - 1));
    // On an 8-bit bus a spare word is one byte, hence the smaller limit.
    mark.value = static_cast<uint16_t>(r.Num(n, std::string_view(rest).substr(eq + 1), "value", 0,
                                             r.geometry.bus_width == 8 ? 0xFF : 0xFFFF));
  }
  return mark;
}

// Shorthand for marks with page 0 and the default word and value. Both keys append to the same
// list, so a socket may use them together.
void ParseBadBlocks(Reader& r, const toml::node& n, Job&, SocketJob& s) {
  for (const toml::node& e : r.List(n))
    s.marks.push_back(nand::DefaultMark(r.Block(e), 0));
}

void ParseMarks(Reader& r, const toml::node& n, Job&, SocketJob& s) {
  for (const toml::node& e : r.List(n)) s.marks.push_back(ParseMark(r, e));
}

// A grown mark is a fault and not a factory mark: it takes the same text as marks but goes to
// faults, with a trigger that makes it appear later. The block is copied into the fault as well as
// kept in the mark.
void ParseGrownMarks(Reader& r, const toml::node& n, Job&, SocketJob& s) {
  for (const toml::node& e : r.List(n)) {
    nand::Fault f;
    f.kind = nand::FaultKind::kMarkAppears;
    f.mark = ParseMark(r, e);
    f.block = f.mark.block;
    f.trigger = nand::MarkTrigger::kPowerOn;
    f.from_nth = 2;  // grown after the job's first power-up
    s.faults.push_back(f);
  }
}

// Shared by two keys: program-fail passes times 0, which stands for every program of the page, and
// program-fail-once passes 1.
void ParseProgramFail(Reader& r, const toml::node& n, SocketJob& s, uint32_t times) {
  for (const toml::node& e : r.List(n)) {
    nand::Fault f;
    f.kind = nand::FaultKind::kProgramFail;
    const auto [block, page] = r.BlockPage(e, r.Str(e));
    f.block = block;
    f.page = page;
    f.times = times;
    s.faults.push_back(f);
  }
}

// Takes whole blocks as integers only, since erase works on blocks; a text such as "5/7" is
// refused.
void ParseEraseFail(Reader& r, const toml::node& n, Job&, SocketJob& s) {
  for (const toml::node& e : r.List(n)) {
    nand::Fault f;
    f.kind = nand::FaultKind::kEraseFail;
    f.block = r.Block(e);
    s.faults.push_back(f);
  }
}

// "B/P:N" (N bits at positions fixed for the job, on every read) or "B/P/WORD.BIT".
void ParseBitFlips(Reader& r, const toml::node& n, Job&, SocketJob& s) {
  // Words are counted over the main and the spare area together, so a flip can hit either.
  const uint32_t page_words = r.geometry.main_words + r.geometry.spare_words;
  for (const toml::node& e : r.List(n)) {
    const std::string text = r.Str(e);
    nand::Fault f;
    const std::size_t colon = text.find(':');
    // The colon alone decides the form, and it is looked for first. "5/7:4" means 4 bits of page 7
    // in block 5; "5/7/3.2" means bit 2 of word 3 there.
    if (colon != std::string::npos) {
      f.kind = nand::FaultKind::kRandomFlips;
      const auto [block, page] = r.BlockPage(e, std::string_view(text).substr(0, colon));
      f.block = block;
      f.page = page;
      f.bits = static_cast<uint32_t>(
          r.Num(e, std::string_view(text).substr(colon + 1), "bits", 1, page_words * r.geometry.bus_width));
      // The seed comes from the address alone, so the same page gets the same seed in every run:
      // block 5, page 7 gives 0x50007.
      f.seed = (uint64_t{*f.block} << 16) | f.page;
    } else {
      const std::size_t first = text.find('/');
      const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
      // Each search starts at the one before it and passes npos on, so a single test of the last
      // one covers a text that lacks any separator.
      const std::size_t dot = second == std::string::npos ? second : text.find('.', second);
      if (dot == std::string::npos) r.Fail(e, "\"" + text + "\" is neither BLOCK/PAGE:N nor BLOCK/PAGE/WORD.BIT");
      f.kind = nand::FaultKind::kBitFlip;
      const auto [block, page] = r.BlockPage(e, std::string_view(text).substr(0, second));
      f.block = block;
      f.page = page;
      f.word = static_cast<uint32_t>(
          r.Num(e, std::string_view(text).substr(second + 1, dot - second - 1), "word", 0, page_words - 1));
      f.bit = static_cast<uint32_t>(r.Num(e, std::string_view(text).substr(dot + 1), "bit", 0, r.geometry.bus_width - 1));
    }
    s.faults.push_back(f);
  }
}

// The names for stuck-busy and slow. The error in Command lists them by hand, and so does the help
// for stuck-busy, so a new name has to be added there too.
const std::vector<std::pair<const char*, nand::CommandKind>>& CommandNames() {
  static const std::vector<std::pair<const char*, nand::CommandKind>> names{
      {"reset", nand::CommandKind::kReset}, {"read-id", nand::CommandKind::kReadId},
      {"read", nand::CommandKind::kRead},   {"program", nand::CommandKind::kProgram},
      {"erase", nand::CommandKind::kErase}, {"status", nand::CommandKind::kStatus}};
  return names;
}

nand::CommandKind Command(Reader& r, const toml::node& n, const std::string& name) {
  const auto it =
      std::find_if(CommandNames().begin(), CommandNames().end(), [&](const auto& c) { return name == c.first; });
  if (it == CommandNames().end())
    r.Fail(n, "unknown command \"" + name + "\" (reset, read-id, read, program, erase, status)");
  return it->second;
}

// "COMMAND[:N]" with the number after the colon into `number` (stuck busy: from the
// n-th such command the die stays busy until power-off; slow: busy times N times longer).
void ParseCommandFaults(Reader& r, const toml::node& n, SocketJob& s, nand::FaultKind kind,
                        uint32_t nand::Fault::*number, bool number_required) {
  // number is a pointer to member, so one loop fills from_nth for stuck-busy and factor for slow:
  // "read:3" means from the third read in one and three times longer in the other. Without a
  // colon, stuck-busy keeps the default of Fault.
  for (const toml::node& e : r.List(n)) {
    const std::string text = r.Str(e);
    const std::size_t colon = text.find(':');
    nand::Fault f;
    f.kind = kind;
    f.command = Command(r, e, text.substr(0, colon));
    if (colon == std::string::npos && number_required) r.Fail(e, "\"" + text + "\" is not COMMAND:FACTOR");
    // Zero is refused here for both uses.
    if (colon != std::string::npos) f.*number = CallNumber(r, e, std::string_view(text).substr(colon + 1));
    s.faults.push_back(f);
  }
}

// "BLOCK/PAGE/WORD.BIT=0" or "=1": a cell bit that reads that value whatever is written.
void ParseStuckBits(Reader& r, const toml::node& n, Job&, SocketJob& s) {
  const uint32_t page_words = r.geometry.main_words + r.geometry.spare_words;
  for (const toml::node& e : r.List(n)) {
    const std::string text = r.Str(e);
    const std::size_t first = text.find('/');
    const std::size_t second = first == std::string::npos ? first : text.find('/', first + 1);
    const std::size_t dot = second == std::string::npos ? second : text.find('.', second);
    // For "5/7/3.2=1" the separators are at 1, 3, 5 and 7, which leaves "3" as the word, "2" as
    // the bit and "1" as the value.
    const std::size_t eq = dot == std::string::npos ? dot : text.find('=', dot);
    if (eq == std::string::npos) r.Fail(e, "\"" + text + "\" is not BLOCK/PAGE/WORD.BIT=0 or =1");
    nand::Fault f;
    const auto [block, page] = r.BlockPage(e, std::string_view(text).substr(0, second));
    f.block = block;
    f.page = page;
    f.word = static_cast<uint32_t>(
        r.Num(e, std::string_view(text).substr(second + 1, dot - second - 1), "word", 0, page_words - 1));
    f.bit = static_cast<uint32_t>(
        r.Num(e, std::string_view(text).substr(dot + 1, eq - dot - 1), "bit", 0, r.geometry.bus_width - 1));
    // Only 0 and 1 pass the range check, so the choice between the two kinds covers every value
    // that gets here.
    f.kind = r.Num(e, std::string_view(text).substr(eq + 1), "value", 0, 1) ? nand::FaultKind::kStuckAt1
                                                                             : nand::FaultKind::kStuckAt0;
    s.faults.push_back(f);
  }
}

// field says which timing to set, so the four timing keys share this function. Values are in
// nanoseconds, from 1 up to ten seconds.
void ParseTiming(Reader& r, const toml::node& n, SocketJob& s, nand::Nanos nand::Timings::*field) {
  // The first timing key of a socket copies the whole preset and the later ones change that copy.
  // A socket that sets only tR therefore has the preset's other times, and one that sets none
  // keeps timings empty.
  if (!s.timings) s.timings = nand::Preset(0x2C).timings;
  (*s.timings).*field = r.Int(n, 1, 10'000'000'000ull);
}

// For the READ ID bytes; the limit makes the cast lossless.
uint8_t Byte(Reader& r, const toml::node& n) { return static_cast<uint8_t>(r.Int(n, 0, 0xFF)); }

// This build's device, then the test devices, each with what it is.
std::string DeviceValues() {
  // Builds the help for the device key from the device list, so a new device shows up there
  // without a change here.
  std::string text = "the device definition:";
  for (const Device& d : Devices())
    text += std::string(" \"") + d.name + "\" (" + (d.test_device ? "test device: " : "") + d.description + ");";
  // Drops the semicolon after the last device.
  text.pop_back();
  return text;
}

// Reads the preset that ParseTiming starts from, so the default in the help is the one a job gets
// when it sets another timing.
std::string DefaultTiming(nand::Nanos nand::Timings::*field) { return std::to_string(nand::Preset(0x2C).timings.*field); }

// The one list of keys, used for parsing and for the help. It is built on the first call and never
// changed afterwards, so the pointers FindField returns stay valid. Its order is the order in the
// help, and all fields of a table must stand together, because FieldHelp prints a heading at each
// change of table.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> f;
    // These three helpers fix the table and its name in the help, so that the entries below give
    // only key, type, default, values and parser.
    const auto job = [&](const char* key, const char* type, std::string def, const char* values, Apply apply) {
      f.push_back({Table::kJob, {"job", key, type, std::move(def), values}, std::move(apply)});
    };
    const auto host = [&](const char* key, const char* type, std::string def, const char* values, Apply apply) {
      f.push_back({Table::kHost, {"host", key, type, std::move(def), values}, std::move(apply)});
    };
    const auto socket = [&](const char* key, const char* type, std::string def, const char* values, Apply apply) {
      f.push_back({Table::kSocket, {"socketN", key, type, std::move(def), values}, std::move(apply)});
    };
    // The first device is the default one, and its name is shown as such.
    const auto& device = Devices().front();

    job("image", "string", "none", "a file, or \"pattern:BLOCKS[:SEED]\" (generated, saved as image.bin)",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseImage(r, n, j); });
    job("operations", "list", "[\"Initialize\"]",
        "Initialize PowerUp IDCheck Erase BlankCheck Program Verify Verify:13 Read PowerDown, in order, "
        "repeats allowed; the first is Initialize",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseOperations(r, n, j); });
    job("window", "integer", "16", "blocks per image window, 1 or more",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
          j.window = static_cast<uint32_t>(r.Int(n, 1, r.geometry.blocks));
        });
    job("image-source", "string", "\"memory\"",
        "where Program and Verify take the image: memory (windows in host memory) or stream (windows that "
        "stream the image from mass storage into the FPGA, the bytes in memory as well)",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseImageSource(r, n, j); });
    job("fpga", "string", "\"0x0008/0\"", "FPGA \"VERSION/REVISION\"",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseFpga(r, n, j); });
    job("board", "integer", "1", "controller board 1 or 2; 0 is a board the module cannot place",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.board = static_cast<uint32_t>(r.Int(n, 0, 2)); });
    job("wait-states", "integer", std::to_string(sim::BoardConfig{}.scy),
        "wait states of the FPGA's chip select at start, 0-15",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.wait_states = static_cast<uint32_t>(r.Int(n, 0, 15)); });
    // The helper takes this text as a plain pointer. Being static, the string lives as long as the
    // table, so the pointer does not outlive it.
    static const std::string device_values = DeviceValues();
    job("device", "string", "\"" + device.name + "\"", device_values.c_str(),
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
          const std::string name = r.Str(n);
          const Device* d = FindDevice(name);
          if (!d) {
            std::string known;
            for (const Device& dev : Devices()) known += (known.empty() ? "" : ", ") + dev.name;
            r.Fail(n, "unknown device \"" + name + "\" (" + known + ")");
          }
          j.device = d->name;
          // From here on, blocks, pages and words are checked against this device. The loop after
          // it overwrites both id bytes of every socket, so it has to run before a socket's own
          // maker or device-id is stored; ReadJob sees to that.
          r.geometry = d->geometry;
          // The sockets' chips answer the device's ids unless a socket says otherwise.
          for (SocketJob& s : j.sockets) {
            s.maker = d->chip.id_bytes[0];
            s.device_id = d->chip.id_bytes[1];
          }
        });
    job("dump-blocks", "integer", "all", "blocks each socket's dump holds, from block 0",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
          j.dump_blocks = static_cast<uint32_t>(r.Int(n, 1, r.geometry.blocks));
        });
    // An empty list is allowed here and differs from leaving the key out, which keeps read_sockets
    // unset.
    job("read-sockets", "list", "the sockets in use and on", "sockets 1-4 that Read reads, each once",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.read_sockets = SocketList(r, n, true); });
    job("output", "string", "JOB.out beside the job", "the output folder",
        [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseOutput(r, n, j); });

    host("sockets", "list", "[1, 2, 3, 4]", "sockets 1-4 in use; the others are off",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           // The default is all four in use, so the flags are cleared before the named sockets are
           // set. Sockets count from 1 and the array from 0.
           j.in_use = {false, false, false, false};
           for (uint32_t s : SocketList(r, n, false)) j.in_use[s - 1] = true;
         });
    host("on-failure", "string", "\"go-on\"", "answer to failure reports: go-on, stop, stop-socket:N, switch-off",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParsePolicy(r, n, j); });
    host("stop", "integer or string", "never",
         "stop request from the N-th SysEvtChk of the job, or \"OPERATION:N\" from the N-th of that operation",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseStop(r, n, j); });
    host("memory-fail", "string", "never", "\"call:N\" (the N-th MemAlloc answers null) or \"above:BYTES\"",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseMemoryFail(r, n, j); });
    host("image-short", "string", "never", "\"call:N[:BYTES]\": the N-th ImageBufGet copies at most BYTES (0)",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseImageShort(r, n, j); });
    host("switch-off", "list", "none", "\"SOCKET@OPERATION\": the host switches the socket off before it",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseSwitchOff(r, n, j); });
    host("stream-refuse-seek", "integer", "never", "the N-th mass-storage seek (from 1) is refused; 0 refuses every seek",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           StreamField(r, n, j);
           // Unlike the load numbers below, 0 is a valid value here and means every seek.
           j.stream_host.refuse_seek = static_cast<uint32_t>(r.Int(n, 0, UINT32_MAX));
         });
    host("stream-query-answer", "integer", "1", "what a mass-storage query answers in its first value",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           StreamField(r, n, j);
           j.stream_host.query_answer = r.Int(n, 0, UINT64_MAX);
         });
    host("stream-error-bits", "string", "never",
         "\"LOAD:BITS\": from the LOAD-th mass-storage load (from 1) on, the load ends with BITS (of 0x800, 0x1000, "
         "0x2000)",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { ParseStreamErrorBits(r, n, j); });
    host("stream-stuck-busy", "integer", "never", "the N-th mass-storage load (from 1) stays busy",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           StreamField(r, n, j);
           sim::MassStorageFault f;
           f.kind = sim::MassStorageFault::Kind::kStuckBusy;
           f.from_load = static_cast<uint32_t>(r.Int(n, 1, UINT32_MAX));
           // Appended, so this fault and stream-error-bits can be given together.
           j.stream_faults.push_back(f);
         });
    // The first entry of selection belongs to Erase, the second to Program, Verify, Read and
    // BlankCheck. A key that is not given leaves its entry unset.
    host("erase-sectors", "list", "all", "blocks the host selects for Erase: numbers or \"FIRST-LAST\"",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.selection[0] = Sectors(r, n); });
    host("program-sectors", "list", "all",
         "blocks the host selects for Program, Verify, Read and BlankCheck: numbers or \"FIRST-LAST\"",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.selection[1] = Sectors(r, n); });
    host("byte-order", "integer", "1", "OptionGet(8): 1 = image words high byte first, 0 = low byte first",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.byte_order_high_first = r.Int(n, 0, 1) == 1; });
    host("job-type", "integer", "1", "JobTypeGet; 1 is a program job",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           j.job_type = static_cast<uint32_t>(r.Int(n, 0, UINT32_MAX));
         });
    host("memory", "integer", std::to_string(sim::HostConfig{}.memory_bytes),
         "bytes MemAlloc hands out at most at one time",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           j.memory_bytes = static_cast<uint32_t>(r.Int(n, 0, sim::kMaxMemoryBytes));
         });
    host("valid-pins", "list", "every pin but 0", "the pins PinValid accepts",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           std::set<uint32_t> pins;
           // Pin 0 cannot be listed. A pin named twice is harmless because this is a set, and an
           // empty list gives an empty set, not the default.
           for (const toml::node& e : r.List(n)) pins.insert(static_cast<uint32_t>(r.Int(e, 1, UINT32_MAX)));
           j.valid_pins = pins;
         });
    host("info-13", "string", "\"" + sim::HostConfig{}.info_13 + "\"", "InfoStringGet(0x13)",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) { j.info_13 = r.Str(n); });
    host("work-space", "integer", std::to_string(sim::HostConfig{}.work_space_bytes),
         "bytes of work space WorkSpaceGet offers",
         [](Reader& r, const toml::node& n, Job& j, SocketJob&) {
           j.work_space = static_cast<uint32_t>(r.Int(n, 0, sim::kMaxWorkSpaceBytes));
         });

    socket("chip", "string", "\"present\"", "present, none (an empty socket) or \"dump:FILE\" (a chip holding the dump)",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseChip(r, n, j, s); });
    socket("maker", "integer", "0x2C", "first READ ID byte, 0-0xFF",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { s.maker = Byte(r, n); });
    socket("device-id", "integer", "the device's (0xB1)", "second READ ID byte, 0-0xFF",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { s.device_id = Byte(r, n); });
    socket("extra-ids", "list", "none", "further READ ID bytes, up to 14",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) {
             const toml::array& list = r.List(n);
             // maker and device-id take the first two of the id bytes, so that many fewer are left
             // for this list.
             if (list.size() > nand::kMaxIdBytes - 2) r.Fail(n, std::to_string(list.size()) + " bytes, more than 14");
             s.extra_ids.clear();
             for (const toml::node& e : list) s.extra_ids.push_back(Byte(r, e));
           });
    socket("bad-blocks", "list", "none", "factory bad blocks: 0x0000 at spare word 0 of page 0",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseBadBlocks(r, n, j, s); });
    socket("marks", "list", "none", "factory marks \"BLOCK/PAGE[/WORD=VALUE]\" (spare word, 0x0000 at word 0)",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseMarks(r, n, j, s); });
    socket("grown-marks", "list", "none", "marks as above that appear at the chip's second power-on",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseGrownMarks(r, n, j, s); });
    socket("program-fail", "list", "none", "pages \"BLOCK/PAGE\" whose every program fails",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { ParseProgramFail(r, n, s, 0); });
    socket("program-fail-once", "list", "none", "pages \"BLOCK/PAGE\" whose first program fails",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { ParseProgramFail(r, n, s, 1); });
    socket("erase-fail", "list", "none", "blocks whose erase fails",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseEraseFail(r, n, j, s); });
    socket("bit-flips", "list", "none",
           "\"BLOCK/PAGE:N\" (N fixed bits flipped on every read) or \"BLOCK/PAGE/WORD.BIT\"",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseBitFlips(r, n, j, s); });
    socket("stuck-busy", "list", "none",
           "\"COMMAND[:N]\": from the N-th reset, read-id, read, program, erase or status the chip stays busy",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) {
             ParseCommandFaults(r, n, s, nand::FaultKind::kStuckBusy, &nand::Fault::from_nth, false);
           });
    socket("slow", "list", "none", "\"COMMAND:FACTOR\": that command's busy times FACTOR times longer",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) {
             ParseCommandFaults(r, n, s, nand::FaultKind::kSlow, &nand::Fault::factor, true);
           });
    socket("stuck-bits", "list", "none", "\"BLOCK/PAGE/WORD.BIT=0\" or \"=1\": a cell bit that keeps that value",
           [](Reader& r, const toml::node& n, Job& j, SocketJob& s) { ParseStuckBits(r, n, j, s); });
    socket("write-protect", "boolean", "false", "WP# held low inside the package",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { s.write_protect = r.Bool(n); });
    socket("tR", "integer", DefaultTiming(&nand::Timings::t_r), "ns from array to page register",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { ParseTiming(r, n, s, &nand::Timings::t_r); });
    socket("tPROG", "integer", DefaultTiming(&nand::Timings::t_prog), "ns per page program",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { ParseTiming(r, n, s, &nand::Timings::t_prog); });
    socket("tBERS", "integer", DefaultTiming(&nand::Timings::t_bers), "ns per block erase",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { ParseTiming(r, n, s, &nand::Timings::t_bers); });
    socket("tRST", "integer", DefaultTiming(&nand::Timings::t_rst), "ns per reset",
           [](Reader& r, const toml::node& n, Job&, SocketJob& s) { ParseTiming(r, n, s, &nand::Timings::t_rst); });
    return f;
  }();
  return fields;
}

// The table is part of the match, so a key that exists in [job] is still unknown in [host]. Null
// tells the caller that there is no such key.
const Field* FindField(Table table, std::string_view key) {
  for (const Field& f : Fields())
    if (f.table == table && f.info.key == key) return &f;
  return nullptr;
}

// Accepts exactly "socket1" to "socket4" and returns the number counted from 1; "socket5",
// "socket" and "socket01" are no socket tables.
std::optional<uint32_t> SocketTable(std::string_view name) {
  if (name.size() == 7 && name.substr(0, 6) == "socket" && name[6] >= '1' && name[6] <= '4')
    return static_cast<uint32_t>(name[6] - '0');
  return std::nullopt;
}

// Splits "TABLE.KEY=VALUE" into a TOML snippet of one table and one key; the key may be
// quoted and hold dots or an equals sign.
std::string SetSnippet(const std::string& text) {
  // The first dot ends the table name; later dots belong to the key or the value. For
  // job.image="pattern:4" the result is a [job] line followed by image = "pattern:4".
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0) throw JobError("--set " + text + ": expected TABLE.KEY=VALUE");
  // Holds the quote character that is open, or 0. An equals sign inside quotes is part of the key,
  // so 'settings."a=b"=1' is split at the second one, and a quote of the other kind does not close
  // the key.
  char quote = 0;
  std::size_t eq = std::string::npos;
  for (std::size_t i = dot + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '=') {
      eq = i;
      break;
    }
  }
  // The second test catches an empty key, as in job.=4.
  if (eq == std::string::npos || eq == dot + 1) throw JobError("--set " + text + ": expected TABLE.KEY=VALUE");
  std::string snippet(1, '[');
  snippet += text.substr(0, dot);
  snippet += "]\n";
  snippet += text.substr(dot + 1, eq - dot - 1);
  snippet += " = ";
  snippet += text.substr(eq + 1);
  snippet += '\n';
  return snippet;
}

// source becomes the path of every node in the result, which is how Where later tells a --set
// value from one in the file.
toml::table ParseText(const std::string& text, const std::string& source, const std::string& where_prefix) {
  try {
    return toml::parse(text, source);
  } catch (const toml::parse_error& e) {
    // For a --set text the parser's line and column would refer to the snippet, so the text itself
    // is shown in their place. A job file passes an empty prefix and gets the position.
    if (!where_prefix.empty()) throw JobError(where_prefix + ": " + std::string(e.description()));
    throw JobError(source + ":" + std::to_string(e.source().begin.line) + ":" + std::to_string(e.source().begin.column) +
                   ": " + std::string(e.description()));
  }
}

// Rules that involve two fields. They wait until the whole job is read, since the order in which
// keys are read is not the order they depend on. Each error names the origin kept with the field,
// as the nodes are no longer at hand.
void CheckCrossFields(Reader& r, Job& job) {
  const auto has_op = [&](OpKind kind) {
    return std::any_of(job.operations.begin(), job.operations.end(), [&](const Operation& o) { return o.kind == kind; });
  };
  // Erase, BlankCheck and the others run without an image; these three do not.
  const bool image_ops = has_op(OpKind::kProgram) || has_op(OpKind::kVerify) || has_op(OpKind::kRead);
  if (image_ops && !job.image)
    throw JobError(job.operations_origin.where + ": operations: Program, Verify and Read need [job] image");
  // A stop without an operation counts over the whole job and needs no check. One aimed at an
  // operation that never runs would have no effect, so it is refused.
  if (job.stop && job.stop->op && !has_op(*job.stop->op))
    throw JobError(job.stop->origin.where + ": stop: " + OpName(*job.stop->op) + " is not among the operations");
  if (job.stream_field && job.image_source != ImageSource::kStream)
    throw JobError(job.stream_field->where + ": a stream injection needs [job] image-source = \"stream\"");
  for (const SwitchOff& off : job.switch_off)
    if (!has_op(off.before))
      throw JobError(off.origin.where + ": switch-off: " + OpName(off.before) + " is not among the operations");
  (void)r;
}

}  // namespace

// Accepts digits only, in decimal or after 0x or 0X: no sign, space or separator. Unusable text
// gives an empty result, and the caller words the error.
std::optional<uint64_t> ParseNumber(std::string_view text) {
  int base = 10;
  // More than two characters are needed, so "0x" alone is taken as decimal and refused at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // The largest 64-bit number has 20 decimal digits. The limit counts leading zeros too, and for
  // hexadecimal the overflow test below does the real work.
  if (text.empty() || text.size() > 20) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Tests before multiplying, so v never wraps. 18446744073709551615 passes, as its last step
    // compares 1844674407370955161 with the same limit; with a final 6 the limit is one lower and
    // the number is refused.
    if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return std::nullopt;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return v;
}

std::vector<FieldInfo> FieldTable() {
  std::vector<FieldInfo> table;
  for (const Field& f : Fields()) {
    table.push_back(f.info);
    // Settings have no entry in Fields, so their row is put in by hand after output, which is the
    // last [job] field. Further in front it would split [job] in the help and print its heading
    // twice.
    if (f.info.key == "output") {
      table.push_back({"settings", "\"NAME\"", "integer or string", "none",
                       "the host's named settings, byte for byte: integers answer SFValueGet, strings SFStringGet"});
    }
  }
  return table;
}

// Prints a heading whenever the table differs from that of the row before, then two lines for each
// field.
std::string FieldHelp() {
  std::ostringstream out;
  std::string table;
  for (const FieldInfo& f : FieldTable()) {
    if (f.table != table) {
      table = f.table;
      // The outer brackets come from the surrounding text, so the socket tables read [socket1] ...
      // [socket4].
      out << "\n[" << (table == "socketN" ? "socket1] ... [socket4" : table) << "]\n";
    }
    out << "  " << f.key << " (" << f.type << ", default " << f.default_text << ")\n      " << f.values << "\n";
  }
  return out.str();
}

// The file is optional: without one, the job is made of defaults and --set texts. A later source
// wins over an earlier one: defaults, then the file, then the --set texts in their order, and for
// the folder the output argument. Throws JobError; a returned Job has passed every check here.
Job ReadJob(const std::optional<fs::path>& file, const std::vector<std::string>& sets,
            const std::optional<std::string>& output) {
  Job job;
  toml::table root;
  std::string display = "--set";
  if (file) {
    display = file->string();
    job.file = *file;
    std::error_code ec;
    // parent_path of a bare "demo.toml" is empty, so the current directory stands in for it.
    job.folder = file->parent_path().empty() ? fs::path(".") : file->parent_path();
    job.name = file->stem().string();
    if (!fs::exists(*file, ec)) throw JobError(display + ": the job file does not exist");
    if (!fs::is_regular_file(*file, ec)) throw JobError(display + ": the job is not a file");
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw JobError(display + ": the job file cannot be read: " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    root = ParseText(text.str(), display, "");
  } else {
    job.folder = ".";
  }

  for (std::size_t i = 0; i < sets.size(); ++i) {
    // Each text is parsed as a small document of its own, with its index in the source name. An
    // error in it is shown with the text as typed.
    toml::table one = ParseText(SetSnippet(sets[i]), std::string(kSetSource) + std::to_string(i), "--set " + sets[i]);
    for (auto&& [table_key, table_node] : one) {
      toml::table* target = root[table_key].as_table();
      if (!target) {
        // A null target means either that the table is absent, and it is added below, or that the
        // name holds something else, such as job = 5, which cannot take a key.
        if (root.contains(table_key.str()))
          throw JobError("--set " + sets[i] + ": [" + std::string(table_key.str()) + "] is not a table in the job");
        target = root.insert_or_assign(table_key, toml::table{}).first->second.as_table();
      }
      // Replaces a value from the file or from an earlier --set. The node keeps its own source, so
      // a later error points at the --set text and not at the file.
      for (auto&& [key, node] : *table_node.as_table()) target->insert_or_assign(key, std::move(node));
    }
  }

  Reader r(display, sets);
  // The device first: every block, page and word is checked against it.
  job.device = Devices().front().name;
  // A [job] that is no table is skipped here and reported by the loop below.
  if (toml::table* jt = root["job"].as_table()) {
    if (toml::node* d = jt->get("device")) {
      r.SetKey("device");
      // The device's apply writes to job.sockets and not to this argument, which is there only
      // because every apply takes one.
      SocketJob unused;
      FindField(Table::kJob, "device")->apply(r, *d, job, unused);
    }
  }

  // Key order in toml++ tables is sorted, not as written, so [host] is visited before [job]; that
  // is why the device had to be applied beforehand. A key written outside any table arrives here
  // as a table name and is refused as unknown.
  for (auto&& [table_key, table_node] : root) {
    const std::string name(table_key.str());
    const std::optional<uint32_t> socket = SocketTable(name);
    Table kind;
    if (name == "job") kind = Table::kJob;
    else if (name == "host") kind = Table::kHost;
    else if (socket) kind = Table::kSocket;
    else if (name == "settings") kind = Table::kJob;  // handled below
    else r.Fail(table_key.source(), "unknown table [" + name + "] (job, settings, host, socket1-socket4)");
    const toml::table* t = table_node.as_table();
    if (!t) r.Fail(table_key.source(), "[" + name + "] is " + Reader::TypeName(table_node) + ", not a table");

    if (name == "settings") {
      for (auto&& [key, node] : *t) {
        const std::string setting(key.str());
        // The quotes in the key make messages show a setting's name as it is written in the job.
        r.SetKey("\"" + setting + "\"");
        // The type of the value picks the map. The tree holds one node per name, so a --set that
        // changes an integer to a string leaves no old entry in the other map.
        if (node.is_integer()) job.values[setting] = static_cast<uint32_t>(r.Int(node, 0, UINT32_MAX));
        else if (node.is_string()) job.strings[setting] = r.Str(node);
        else r.Fail(node, std::string("a setting is an integer or a string, not ") + Reader::TypeName(node));
      }
      continue;
    }
    // Null for [job] and [host], whose fields then get the unused object below.
    SocketJob* target = socket ? &job.sockets[*socket - 1] : nullptr;
    SocketJob unused;
    for (auto&& [key, node] : *t) {
      const Field* field = FindField(kind, key.str());
      if (!field)
        r.Fail(key.source(), "unknown key " + std::string(key.str()) + " in [" + name + "]");
      // Applied already. A second run would change nothing in the geometry but would set the
      // sockets' id bytes again.
      if (field->info.key == "device") continue;
      r.SetKey(field->info.key);
      field->apply(r, node, job, target ? *target : unused);
    }
  }
  // Reached only when the key was not given, because ParseOperations refuses an empty list.
  if (job.operations.empty()) job.operations.push_back({OpKind::kInitialize, DefaultOpCode(OpKind::kInitialize, false), "Initialize"});
  if (output) {
    if (output->empty()) throw JobError("-o: no output folder named");
    // Taken as typed, so a relative -o counts from the current directory, while a relative output
    // in the job counts from the job's folder.
    job.output = *output;
    job.output_text = *output;
    job.output_origin = {"-o " + *output};
  }
  // examples/demo.toml gets examples/demo.out. Without a job file the name is the default, which
  // gives ./nandalg.out.
  if (job.output.empty()) {
    job.output = job.folder / (job.name + ".out");
    job.output_text = job.output.string();
    job.output_origin = {display};
  }
  CheckCrossFields(r, job);
  // Comes after the folder is settled by the job, the option or the default, so that the check
  // sees the final one.
  CheckOutputFolder(job);
  return job;
}

}  // namespace runner
