// Reading a job: one TOML file and the command line's --set texts, checked field by
// field against one table that also writes the help. Everything the host owns is
// checked here (syntax, types, ranges, files); what the module checks (the FPGA
// version, setting values, the scheme id) is left to the module.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Job.h"

namespace runner {

// A refused job; the message starts with where: "FILE:LINE:COLUMN: " or "--set TEXT: ".
class JobError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FieldInfo {
  std::string table;  // "job", "settings", "host", "socketN"
  std::string key;
  std::string type;
  std::string default_text;
  std::string values;
};

// Every field in the order the help lists them.
std::vector<FieldInfo> FieldTable();
// The help's part on fields, from the table.
std::string FieldHelp();

// Reads the file (if any), applies each --set (TABLE.KEY=VALUE, VALUE a TOML value) in
// order over it and checks the whole; `output` (-o, relative to the current folder)
// overrides [job] output. Throws JobError.
Job ReadJob(const std::optional<std::filesystem::path>& file, const std::vector<std::string>& sets,
            const std::optional<std::string>& output = std::nullopt);

// Numbers in job texts: decimal or 0x. Empty when the text is not one.
std::optional<uint64_t> ParseNumber(std::string_view text);

}  // namespace runner
