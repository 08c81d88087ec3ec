// What a job tells the simulated host: settings, image, answers and injected faults.
// A SimHost checks its configuration once, at construction; anything impossible is
// refused there with std::invalid_argument whose message starts with the field's name
// ("report_policy: ..."), so that a job file's mistake never turns into a strange run.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/SocketStatePort.h"

namespace sim {

// How the host answers SocketFailReport.
enum class ReportPolicy : uint8_t {
  kGoOn,            // answer "go on" to every report
  kStop,            // answer "stop" to every report
  kStopForSocket,   // stop only when the report names report_stop_socket, else go on
  kSwitchOffGoOn,   // switch the reported sockets off, then go on
};

// Where SysEvtChk counts its calls from.
enum class CountScope : uint8_t {
  kJob,        // from the host's construction
  kOperation,  // from each BeginOperation
};

struct SysEvtStop {
  uint32_t from_call = 1;  // 1-based; SysEvtChk answers nonzero from this call on
  CountScope scope = CountScope::kJob;
};

struct ShortImageRead {
  uint32_t call = 1;   // 1-based ImageBufGet call that answers short
  uint32_t bytes = 0;  // at most this many bytes are copied by that call
};

// The largest work space a controller board could offer.
constexpr uint32_t kMaxWorkSpaceBytes = 64u << 20;
// The most memory a configuration may give MemAlloc to hand out.
constexpr uint32_t kMaxMemoryBytes = 1u << 30;
// Sectors per selection kind; far above any NAND device's block count.
constexpr uint32_t kMaxSectors = 1u << 24;

struct HostConfig {
  // Named settings ("special features"), looked up by their exact display name.
  std::map<std::string, uint32_t> values;
  std::map<std::string, std::string> strings;

  // The image ImageBufGet reads from. image_size is the size InfoStringGet(0x12)
  // reports; unset, the image's own size. A larger figure is for jobs whose image
  // comes as a stream.
  std::vector<uint8_t> image;
  std::optional<uint64_t> image_size;
  // InfoStringGet(0x12) word for word, in place of the size: a job with a malformed answer.
  std::optional<std::string> image_size_text;

  // OptionGet(8): true when the image's 16-bit words are stored high byte first, the
  // order in which the bus takes them.
  bool image_words_high_byte_first = true;
  uint32_t job_type = 1;  // JobTypeGet; 1 is a program job
  std::string info_13 = "Simulated programmer host";  // InfoStringGet(0x13)

  // Sectors of the device per selection kind (0 erase, 1 program/verify/read), and
  // each kind's selection at job start: empty selects every sector, otherwise one entry
  // per sector.
  std::array<uint32_t, 2> sector_count{1024, 1024};
  std::array<std::vector<bool>, 2> selection;

  uint32_t work_space_bytes = 256u << 10;
  // What MemAlloc hands out at most at one time; a call beyond it answers null, the
  // same on every build.
  uint32_t memory_bytes = 64u << 20;

  // State of sockets 1-4 at job start (index socket - 1): 1 on, 4 off.
  std::array<uint32_t, kSockets> socket_state{kSocketOn, kSocketOn, kSocketOn, kSocketOn};

  // Pins PinValid accepts; unset, every pin but 0. Pin 0 is never valid.
  std::optional<std::set<uint32_t>> valid_pins;

  // How long OTPSequenceBegin waits: the module reads or goes on right after it
  // without a busy poll.
  uint64_t otp_sequence_wait_ns = 1'000'000;

  ReportPolicy report_policy = ReportPolicy::kGoOn;
  uint32_t report_stop_socket = 0;  // 1-4, for kStopForSocket only

  // Injection, each off when unset.
  std::optional<SysEvtStop> sys_evt_stop;
  // With scope kOperation: calls are counted only in the operations begun with this
  // code (a stop aimed at a job's Program); unset, in every operation.
  std::optional<uint32_t> sys_evt_stop_op_code;
  std::optional<uint32_t> mem_fail_call;         // the n-th MemAlloc (1-based) answers null
  std::optional<uint32_t> mem_fail_above_bytes;  // every MemAlloc above this size answers null
  std::optional<ShortImageRead> image_short;
};

// Throws std::invalid_argument naming the first impossible field.
void ValidateHostConfig(const HostConfig& config);

// Names as job files spell them: "go-on", "stop", "stop-socket", "switch-off";
// "job", "operation". An unknown name throws std::invalid_argument naming the field.
ReportPolicy ParseReportPolicy(std::string_view name);
CountScope ParseCountScope(std::string_view name);
const char* ReportPolicyName(ReportPolicy policy);

}  // namespace sim
