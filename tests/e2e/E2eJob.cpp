/*
 * Runs a job through the runner in its own process and judges the folder it leaves behind. RunCase
 * turns a table row into --set values, RunJob passes them to the process, and JobOutput then
 * parses the text files for the comparisons. JobOutput keeps nothing but the folder path and reads
 * from disk on each call, so it shows a run's results only once that run has ended. The expected
 * chips are built by Layout from the run's own image.bin, not from a stored golden.
 */
#include "E2eJob.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

namespace e2e {

namespace fs = std::filesystem;
using runner_test::ReadFile;

std::string DumpName(int socket) {
  std::string name("socket");
  name += std::to_string(socket);
  name += ".dump";
  return name;
}

std::string ReadName(int socket) {
  std::string name("read-socket");
  name += std::to_string(socket);
  name += ".bin";
  return name;
}

bool JobOutput::Has(const std::string& name) const { return fs::exists(folder_ / name); }

std::string JobOutput::File(const std::string& name) const { return ReadFile(folder_ / name); }

// Gives the first line that both starts with label and splits into at least eight cells; shorter
// lines with the same first cell are passed over. Result and Sockets rely on this: a row is either
// empty or has eight cells or more.
std::vector<std::string> JobOutput::Row(const std::string& label) const {
  const std::string summary = File("summary.txt");
  std::size_t at = 0;
  while (at < summary.size()) {
    const std::size_t end = summary.find('\n', at);
    const std::string line = summary.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // A last line without a newline moves at to the end of the text, which ends the outer loop.
    at = end == std::string::npos ? summary.size() : end + 1;
    // Cells are separated by two spaces or more; a cell holds single spaces.
    std::vector<std::string> cells;
    std::size_t i = 0;
    while (i < line.size()) {
      std::size_t gap = line.find("  ", i);
      if (gap == std::string::npos) gap = line.size();
      cells.push_back(line.substr(i, gap - i));
      // Skips a gap of any width, so "A  b c     d" gives "A", "b c" and "d". Trailing spaces
      // leave nothing to find and end the line without an empty cell.
      i = line.find_first_not_of(' ', gap);
      if (i == std::string::npos) break;
    }
    if (cells.size() >= 8 && cells[0] == label) return cells;
  }
  return {};
}

// A missing row comes back as a text naming the label, so a failed comparison shows which row was
// absent.
std::string JobOutput::Result(const std::string& label) const {
  const std::vector<std::string> row = Row(label);
  return row.size() < 3 ? "(no row " + label + ")" : row[2];
}

std::vector<std::string> JobOutput::Sockets(const std::string& label) const {
  const std::vector<std::string> row = Row(label);
  if (row.size() < 8) return {"(no row " + label + ")"};
  // The socket cells are counted from the end of the row, so further cells ahead of them do not
  // shift them.
  return std::vector<std::string>(row.end() - 4, row.end());
}

std::vector<std::string> JobOutput::Warnings() const {
  const std::string summary = File("summary.txt");
  std::vector<std::string> lines;
  // The newline in the pattern ties a match to the start of a line. The newline that ends one
  // warning also opens the next, so the search resumes at the character after at and finds
  // adjacent warnings.
  for (std::size_t at = summary.find("\nwarning: "); at != std::string::npos;
       at = summary.find("\nwarning: ", at + 1))
    lines.push_back(summary.substr(at + 1, summary.find('\n', at + 1) - at - 1));
  return lines;
}

std::vector<std::string> JobOutput::Reports() const {
  const std::string log = File("reports.log");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find('\n', at);
    std::string line = log.substr(at, end - at);
    // A line without a datum is kept whole, because find then gives npos as the length.
    line = line.substr(0, line.find("  data "));
    lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

std::string Padded(const std::string& image, std::size_t blocks) {
  std::string padded = image;
  // Only grows the copy: an image already longer than blocks is returned uncut.
  if (padded.size() < blocks * kBlockBytes) padded.resize(blocks * kBlockBytes, '\xFF');
  return padded;
}

std::string OutsideLayout(const std::string& dump, const std::string& image) {
  const std::string erased(kPageBytes, '\xFF');
  for (std::size_t at = 0; at < dump.size(); at += kPageBytes) {
    const std::string page = dump.substr(at, kPageBytes);
    if (page == erased) continue;
    // The size check must come first, since substr throws when its start lies past the end of the
    // image. Beyond the image only erased pages pass.
    if (at < image.size() && page == image.substr(at, kPageBytes)) continue;
    // Evaluated from left to right: byte 690624 is 5 blocks of 135168 and 14784 bytes more, which
    // is 7 pages of 2112, so "5/7".
    return std::to_string(at / kBlockBytes) + "/" + std::to_string(at % kBlockBytes / kPageBytes);
  }
  return "";
}

runner_test::Outcome E2eTest::RunJob(const std::string& toml, const std::vector<std::string>& sets) {
  Job(toml);
  std::vector<std::string> args{"run", "job.toml"};
  for (const std::string& s : sets) {
    args.push_back("--set");
    args.push_back(s);
  }
  return Run(args);
}

}  // namespace e2e

namespace e2e {

// With 7 blocks, block 2 bad and a six-block image, image blocks 0 to 5 land in chip blocks 0, 1,
// 3, 4, 5 and 6. The default block of -1 matches no b, which gives a chip without a bad block.
std::string Layout(const std::string& image, std::size_t blocks, BadBlock bad) {
  std::string out(blocks * kBlockBytes, '\xFF');
  std::size_t next = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    if (static_cast<int>(b) == bad.block) {
      const std::size_t mark = b * kBlockBytes + static_cast<std::size_t>(bad.page) * kPageBytes + 2048;
      out[mark] = out[mark + 1] = '\0';
      // Leaves next as it is, so the image block due here goes to the following good block.
      continue;
    }
    // Copies whole image blocks only; when the image is used up the remaining blocks keep their
    // 0xFF fill.
    if ((next + 1) * kBlockBytes <= image.size())
      out.replace(b * kBlockBytes, kBlockBytes, image.substr(next * kBlockBytes, kBlockBytes));
    ++next;
  }
  return out;
}

std::vector<std::string> PathSets(const Path& path) {
  std::vector<std::string> sets{std::string("job.fpga=\"") + path.fpga + "\""};
  if (path.stream) sets.emplace_back("job.image-source=\"stream\"");
  return sets;
}

std::ostream& operator<<(std::ostream& out, const JobCase& row) {
  return out << row.name << " on " << row.fpga << (row.stream ? " from the stream" : "");
}

std::string CaseName(const testing::TestParamInfo<JobCase>& info) {
  // Rows on another path than the processor-driven one are named for their FPGA.
  std::string name = info.param.name;
  // The suffix keeps names unique when one table repeats a row on several paths, which gtest
  // demands. "0xF116/4" ends as "_on_0xF116_4", because gtest also takes only letters, digits and
  // underscores.
  if (info.param.fpga != "0x0008/0") name += "_on_" + info.param.fpga;
  if (info.param.stream) name += "_from_the_stream";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

namespace {

// Three image blocks and a spare one that must stay erased.
constexpr const char* kBaseJob =
    "[job]\n"
    "image = \"pattern:3\"\n"
    "operations = [\"Initialize\", \"PowerUp\", \"IDCheck\", \"Program\", \"Verify\", \"Read\", \"PowerDown\"]\n"
    "dump-blocks = 4\n"
    "[settings]\n"
    "\"Bad block handling type\" = 1\n";

}  // namespace

void JobCaseTest::RunCase(const JobCase& row) {
  std::vector<std::string> sets = PathSets({row.fpga.c_str(), row.stream});
  // The row's own values follow those of the path on the command line.
  sets.insert(sets.end(), row.sets.begin(), row.sets.end());
  const runner_test::Outcome o = RunJob(kBaseJob, sets);
  const JobOutput out = Output();
  // Leaves RunCase at once when there is no summary, since the comparisons below read it; the
  // process's own output is shown instead.
  ASSERT_TRUE(out.Has("summary.txt")) << o.out << o.err;
  const std::string summary = out.File("summary.txt");
  EXPECT_EQ(o.exit_code, row.exit_code) << summary;
  EXPECT_EQ(out.Reports(), row.reports);
  for (const auto& [label, result] : row.results) {
    EXPECT_EQ(out.Result(label), result) << label << "\n" << summary;
  }
  for (const auto& [label, cells] : row.sockets) {
    EXPECT_EQ(out.Sockets(label), cells) << label << "\n" << summary;
  }
  EXPECT_EQ(out.Warnings(), row.warnings) << summary;
  if (!row.holds.first.empty()) {
    EXPECT_NE(out.File(row.holds.first).find(row.holds.second), std::string::npos)
        << row.holds.first << " lacks " << row.holds.second;
  }

  const std::string image = out.File("image.bin");
  for (int s = 1; s <= 4; ++s) {
    // A socket may have no dump; its checks below are then passed over.
    if (!out.Has(DumpName(s))) continue;
    const std::string dump = out.File(DumpName(s));
    const std::size_t blocks = dump.size() / kBlockBytes;
    // The lists rank programmed, then erased, then faulty. A socket in none of them gets the
    // looser page check, which suits an operation stopped part way: each page is erased or matches
    // the image.
    const bool programmed = std::count(row.programmed.begin(), row.programmed.end(), s) > 0;
    const bool erased = std::count(row.erased.begin(), row.erased.end(), s) > 0;
    if (programmed) {
      EXPECT_TRUE(dump == Layout(image, blocks, s == row.bad_socket ? row.bad : BadBlock{})) << "socket " << s;
    } else if (erased) {
      EXPECT_TRUE(dump == std::string(dump.size(), '\xFF')) << "socket " << s;
    } else if (s != row.faulty) {
      EXPECT_EQ(OutsideLayout(dump, image), "") << "socket " << s << " written outside the layout";
    }
    const bool read = out.Has(ReadName(s));
    if (std::count(row.no_read.begin(), row.no_read.end(), s)) {
      EXPECT_FALSE(read) << "Read of socket " << s;
    }
    // A Read file is held to the image only when its own row ended OK, so a stopped Read is not
    // compared.
    if (read && programmed && out.Result("Read socket " + std::to_string(s)) == "ALG_OK (0)") {
      EXPECT_TRUE(out.File(ReadName(s)) == image) << "Read of socket " << s;
    }
  }
}

}  // namespace e2e
