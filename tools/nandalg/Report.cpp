/*
 * Turns a finished RunResult into the texts of its log files. OutputFiles gathers them;
 * SummaryText lays out one table line per operation row and then adds seeks, aborts, breaks, the
 * exit reason and warnings. Rows and failure reports are tied by index: a row's reports are those
 * from reports_begin up to but not including reports_end in run.reports. The code reads the job
 * and the result and changes neither.
 */
#include "Report.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "host/SocketStatePort.h"

namespace runner {
namespace {

const char* OpText(AlgorithmTypes::DEV_OP_E op) {
  switch (op) {
    case AlgorithmTypes::ID_CHECK: return "ID_CHECK";
    case AlgorithmTypes::BLANK_CHECK: return "BLANK_CHECK";
    case AlgorithmTypes::ERASE: return "ERASE";
    case AlgorithmTypes::PROGRAM: return "PROGRAM";
    case AlgorithmTypes::VERIFY: return "VERIFY";
    case AlgorithmTypes::READ: return "READ";
    case AlgorithmTypes::BB_SCAN: return "BB_SCAN";
    case AlgorithmTypes::NO_OP: return "NO_OP";
  }
  // Reached only by a value outside the enumerators above.
  return "?";
}

// The format must take unsigned arguments, and the text is cut at 63 characters. A format with one
// conversion ignores b.
std::string Printf(const char* format, unsigned a, unsigned b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// "socket 3" / "sockets 1, 3" for the DUT bits of a mask.
std::string SocketsOf(uint32_t bits) {
  std::string list;
  unsigned n = 0;
  for (uint32_t s = 1; s <= 4; ++s) {
    if (!(bits & (1u << sim::DutOfSocket(s)))) continue;
    list += (n++ ? ", " : "") + std::to_string(s);
  }
  if (n == 0) return "no socket";
  return (n == 1 ? "socket " : "sockets ") + list;
}

// The low four bits name DUTs that failed, the high four those that timed out. DUT 3 is socket 1
// and DUT 0 is socket 4, so 0x28 becomes "0x28 (socket 1; timeout socket 3)".
std::string MaskText(uint8_t mask) {
  std::string text = Printf("0x%02X", mask) + " (" + SocketsOf(mask & 0x0F);
  if (mask & 0xF0) text += "; timeout " + SocketsOf(mask >> 4);
  return text + ")";
}

// Splits the address into the part above the low 12 bits and those 12 bits: 0x00005003 becomes
// "5/3".
std::string Place(uint32_t address) { return std::to_string(address >> 12) + "/" + std::to_string(address & 0xFFF); }

// Nanoseconds to milliseconds with three decimals: 1234567 gives "1.235 ms".
std::string Millis(sim::clock::Nanos ns) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(3) << static_cast<double>(ns) / 1e6 << " ms";
  return s.str();
}

// The order matters: a skipped or aborted row has no result worth showing, so both are settled
// before row.result is read. The ID check counts the other way round from the rest, with zero as
// its failure.
std::string ResultText(const OpRow& row) {
  if (!row.ran) return "skipped";
  if (row.abort) return "abort";
  if (row.op.kind == OpKind::kIDCheck) return row.result ? "pass (" + std::to_string(row.result) + ")" : "fail (0)";
  if (row.op.kind == OpKind::kInitialize || row.op.kind == OpKind::kPowerUp || row.op.kind == OpKind::kPowerDown)
    return "done";
  return std::string(ResultName(row.result)) + " (" + std::to_string(row.result) + ")";
}

// A failure report outranks the socket's state, so a socket that was switched off after failing
// shows the failure and not "off". Only the low mask bits are matched; a report that names the
// socket just in its timeout bits does not appear here.
std::string SocketCell(const Job& job, const RunResult& run, const OpRow& row, uint32_t s) {
  if (!job.in_use[s - 1]) return "not used";
  if (!row.ran) return "-";
  const uint32_t bit = 1u << sim::DutOfSocket(s);
  const sim::FailReportRecord* first = nullptr;
  unsigned more = 0;
  for (std::size_t i = row.reports_begin; i < row.reports_end; ++i) {
    if (!(run.reports[i].mask & bit)) continue;
    if (!first) first = &run.reports[i];
    else ++more;
  }
  if (first) {
    // Shows the first report and how many followed: three reports starting at 5/3 in a program
    // operation give "PROGRAM 5/3 +2".
    std::string text = std::string(OpText(first->op)) + " " + Place(first->address);
    if (more) text += " +" + std::to_string(more);
    return text;
  }
  if (row.off_after[s - 1]) return "off";
  if (!run.has_chip[s - 1]) return "no chip";
  return "ok";
}

// Text as wide as the column or wider still gets one space, so neighbouring cells cannot run
// together.
std::string Pad(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string SummaryText(const Job& job, const RunResult& run) {
  std::ostringstream out;
  out << "job " << (job.file ? job.file->filename().string() : std::string("(command line)")) << ": device "
      << job.device << ", FPGA " << Printf("0x%04X/%u", job.fpga_version, job.fpga_revision) << ", window "
      << job.window << " blocks" << (job.image_source == ImageSource::kStream ? ", image from the stream" : "")
      << "\n\n";
  std::vector<std::array<std::string, 8>> table;
  // The headings are an ordinary table line, so they count towards the column widths.
  table.push_back({"operation", "code", "result", "virtual time", "socket 1 (DUT 3)", "socket 2 (DUT 2)",
                   "socket 3 (DUT 1)", "socket 4 (DUT 0)"});
  for (const OpRow& row : run.rows) {
    table.push_back({row.label, std::to_string(row.op.code), ResultText(row), row.ran ? Millis(row.elapsed) : "-",
                     SocketCell(job, run, row, 1), SocketCell(job, run, row, 2), SocketCell(job, run, row, 3),
                     SocketCell(job, run, row, 4)});
  }
  std::array<std::size_t, 8> width{};
  for (const auto& line : table)
    for (std::size_t c = 0; c < line.size(); ++c) width[c] = std::max(width[c], line[c].size() + 2);
  for (const auto& line : table) {
    std::string text;
    // The last column is left unpadded, which avoids trailing spaces.
    for (std::size_t c = 0; c < line.size(); ++c) text += c + 1 < line.size() ? Pad(line[c], width[c]) : line[c];
    out << text << "\n";
  }
  if (job.image_source == ImageSource::kStream) {
    // Stays empty when no Program or Verify ran, and the seeks line is then left out.
    std::string seeks;
    for (const OpRow& row : run.rows)
      if (row.ran && (row.op.kind == OpKind::kProgram || row.op.kind == OpKind::kVerify))
        seeks += (seeks.empty() ? "" : ", ") + row.label + " " + std::to_string(row.seeks);
    if (!seeks.empty()) out << "\nmass-storage seeks: " << seeks << "\n";
  }
  for (const OpRow& row : run.rows)
    if (row.abort) out << "\n" << row.label << " aborted: " << row.abort->Text() << "\n";
  for (const sim::AbortRecord& a : run.thread_aborts) out << "\nabort on the module's thread: " << a.Text() << "\n";
  for (const std::string& b : run.breaks) out << "\nbreak of the platform's contract: " << b << "\n";
  out << "\nexit " << run.exit_code << ": " << run.why << "\n";
  for (const std::string& w : run.warnings) out << "warning: " << w << "\n";
  return out.str();
}

std::string ReportsText(const RunResult& run) {
  std::ostringstream out;
  for (const OpRow& row : run.rows) {
    // The half-open range puts each report under the row that was running when it came; an empty
    // range prints nothing.
    for (std::size_t i = row.reports_begin; i < row.reports_end; ++i) {
      const sim::FailReportRecord& r = run.reports[i];
      out << row.label << "  " << OpText(r.op) << " (" << static_cast<unsigned>(r.op) << ")  mask " << MaskText(r.mask)
          << "  address " << Place(r.address) << Printf(" (0x%08X)", r.address) << "  data " << Printf("0x%04X", r.data)
          << "  " << (r.answer ? "go on" : "stop") << "\n";
    }
  }
  return out.str();
}

std::string EventsText(const RunResult& run) {
  std::string text;
  // As posted: a text that brings its own line end gets no second one.
  for (const std::string& line : run.events) {
    text += line;
    if (line.empty() || line.back() != '\n') text += '\n';
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> OutputFiles(const Job& job, const RunResult& run) {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("events.log", EventsText(run));
  files.emplace_back("trace.log", run.trace);
  files.emplace_back("reports.log", ReportsText(run));
  files.emplace_back("summary.txt", SummaryText(job, run));
  return files;
}

}  // namespace runner
