// A job as the runner holds it after reading: every field checked against the device,
// each with the place it came from, so that a later check can still point at it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fpga/MassStorage.h"
#include "host/HostConfig.h"
#include "host/StreamHost.h"
#include "nand/NandConfig.h"

namespace runner {

// Where a field was written: "FILE:LINE:COLUMN" or the --set text.
struct Origin {
  std::string where;
};

enum class OpKind : uint8_t {
  kInitialize,
  kPowerUp,
  kIDCheck,
  kErase,
  kBlankCheck,
  kProgram,
  kVerify,
  kRead,
  kPowerDown,
};

struct Operation {
  OpKind kind = OpKind::kInitialize;
  uint32_t code = 0;  // the host operation code CurrentOpGet answers
  std::string name;   // as written: "Verify", "Verify:13"
};

const char* OpName(OpKind kind);
// The host code an operation gets when the job names no code of its own.
uint32_t DefaultOpCode(OpKind kind, bool after_program);

struct ImageSpec {
  bool pattern = false;
  std::filesystem::path file;  // resolved against the job's folder
  uint32_t pattern_blocks = 0;
  uint64_t pattern_seed = 1;
  Origin origin;
};

// Where Program and Verify take the image from: windows in host memory, or mass storage
// streamed into the FPGA (windows that say so, their bytes in memory as well).
enum class ImageSource : uint8_t { kMemory, kStream };

enum class ChipKind : uint8_t { kPresent, kNone, kDump };

struct SocketJob {
  ChipKind chip = ChipKind::kPresent;
  std::filesystem::path dump;
  Origin dump_origin;
  uint8_t maker = 0x2C;
  uint8_t device_id = 0xB1;
  std::vector<uint8_t> extra_ids;
  std::vector<sim::nand::Mark> marks;        // bad-blocks and marks
  std::vector<sim::nand::Fault> faults;      // everything injected, grown marks too
  bool write_protect = false;
  std::optional<sim::nand::Timings> timings;
};

struct StopAt {
  uint32_t from_call = 1;
  std::optional<OpKind> op;  // counted within this operation
  Origin origin;
};

struct SwitchOff {
  uint32_t socket = 0;
  OpKind before = OpKind::kProgram;
  Origin origin;
};

struct Job {
  std::string name = "nandalg";          // the job file's stem
  std::filesystem::path folder;          // what relative paths are relative to
  std::optional<std::filesystem::path> file;

  std::optional<ImageSpec> image;
  std::vector<Operation> operations;
  Origin operations_origin;
  uint32_t window = 16;
  ImageSource image_source = ImageSource::kMemory;
  uint32_t fpga_version = 0x0008;
  uint32_t fpga_revision = 0;
  uint32_t board = 1;
  std::optional<uint32_t> wait_states;  // the FPGA chip select's SCY at start
  std::string device;
  std::optional<uint32_t> dump_blocks;
  std::optional<std::vector<uint32_t>> read_sockets;
  std::filesystem::path output;
  std::string output_text;  // as written
  Origin output_origin;

  std::map<std::string, uint32_t> values;
  std::map<std::string, std::string> strings;

  std::array<bool, 4> in_use{true, true, true, true};
  sim::ReportPolicy policy = sim::ReportPolicy::kGoOn;
  uint32_t policy_socket = 0;
  std::optional<StopAt> stop;
  std::optional<uint32_t> mem_fail_call;
  std::optional<uint32_t> mem_fail_above;
  std::optional<sim::ShortImageRead> image_short;
  std::vector<SwitchOff> switch_off;
  // The mass-storage stream's injections, and where the first was written.
  sim::StreamHostConfig stream_host;
  std::vector<sim::MassStorageFault> stream_faults;
  std::optional<Origin> stream_field;
  std::array<std::optional<std::vector<bool>>, 2> selection;  // 0 erase, 1 program
  bool byte_order_high_first = true;
  uint32_t job_type = 1;
  std::optional<uint32_t> work_space;
  std::optional<uint32_t> memory_bytes;
  std::optional<std::set<uint32_t>> valid_pins;
  std::optional<std::string> info_13;

  std::array<SocketJob, 4> sockets;
};

}  // namespace runner
