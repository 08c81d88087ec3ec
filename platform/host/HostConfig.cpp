#include "host/HostConfig.h"

#include <stdexcept>

namespace sim {
namespace {

[[noreturn]] void Refuse(const std::string& field, const std::string& why) {
  throw std::invalid_argument(field + ": " + why);
}

std::string Indexed(const char* field, std::size_t i) { return std::string(field) + "[" + std::to_string(i) + "]"; }

constexpr struct {
  ReportPolicy policy;
  const char* name;
} kPolicyNames[] = {
    {ReportPolicy::kGoOn, "go-on"},
    {ReportPolicy::kStop, "stop"},
    {ReportPolicy::kStopForSocket, "stop-socket"},
    {ReportPolicy::kSwitchOffGoOn, "switch-off"},
};

}  // namespace

const char* ReportPolicyName(ReportPolicy policy) {
  for (const auto& p : kPolicyNames)
    if (p.policy == policy) return p.name;
  return nullptr;
}

ReportPolicy ParseReportPolicy(std::string_view name) {
  for (const auto& p : kPolicyNames)
    if (name == p.name) return p.policy;
  Refuse("report_policy", "unknown policy \"" + std::string(name) + "\"");
}

CountScope ParseCountScope(std::string_view name) {
  if (name == "job") return CountScope::kJob;
  if (name == "operation") return CountScope::kOperation;
  Refuse("sys_evt_stop.scope", "unknown scope \"" + std::string(name) + "\"");
}

void ValidateHostConfig(const HostConfig& c) {
  if constexpr (sizeof(std::size_t) > sizeof(uint32_t)) {
    if (c.image.size() > UINT32_MAX) Refuse("image", "larger than a 32-bit image offset reaches");
  }
  if (c.image_size && *c.image_size < c.image.size())
    Refuse("image_size", std::to_string(*c.image_size) + " is below the image's " + std::to_string(c.image.size()) +
                             " bytes");

  for (std::size_t k = 0; k < c.sector_count.size(); ++k) {
    if (c.sector_count[k] == 0 || c.sector_count[k] > kMaxSectors)
      Refuse(Indexed("sector_count", k), std::to_string(c.sector_count[k]) + " is not a device's sector count");
    if (!c.selection[k].empty() && c.selection[k].size() != c.sector_count[k])
      Refuse(Indexed("selection", k), std::to_string(c.selection[k].size()) + " entries for " +
                                          std::to_string(c.sector_count[k]) + " sectors");
  }

  if (c.work_space_bytes > kMaxWorkSpaceBytes)
    Refuse("work_space_bytes", std::to_string(c.work_space_bytes) + " is more than a controller board holds");

  if (c.memory_bytes > kMaxMemoryBytes)
    Refuse("memory_bytes", std::to_string(c.memory_bytes) + " is more than a controller board holds");

  for (std::size_t i = 0; i < c.socket_state.size(); ++i)
    if (c.socket_state[i] != kSocketOn && c.socket_state[i] != kSocketOff)
      Refuse(Indexed("socket_state", i), std::to_string(c.socket_state[i]) + " is neither 1 (on) nor 4 (off)");

  if (c.valid_pins && c.valid_pins->count(0)) Refuse("valid_pins", "pin 0 is never valid");

  if (!ReportPolicyName(c.report_policy))
    Refuse("report_policy", "unknown policy " + std::to_string(static_cast<unsigned>(c.report_policy)));
  if (c.report_policy == ReportPolicy::kStopForSocket && (c.report_stop_socket < 1 || c.report_stop_socket > kSockets))
    Refuse("report_stop_socket", std::to_string(c.report_stop_socket) + " is not a socket 1-4");

  if (c.sys_evt_stop) {
    if (c.sys_evt_stop->from_call == 0) Refuse("sys_evt_stop.from_call", "calls are counted from 1");
    if (c.sys_evt_stop->scope != CountScope::kJob && c.sys_evt_stop->scope != CountScope::kOperation)
      Refuse("sys_evt_stop.scope", "unknown scope " + std::to_string(static_cast<unsigned>(c.sys_evt_stop->scope)));
  }
  if (c.sys_evt_stop_op_code && (!c.sys_evt_stop || c.sys_evt_stop->scope != CountScope::kOperation))
    Refuse("sys_evt_stop_op_code", "an operation's code counts calls per operation only");
  if (c.mem_fail_call && *c.mem_fail_call == 0) Refuse("mem_fail_call", "calls are counted from 1");
  if (c.image_short && c.image_short->call == 0) Refuse("image_short.call", "calls are counted from 1");
}

}  // namespace sim
