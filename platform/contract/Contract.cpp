/*
 * Keeps one process-wide list of contract breaks; the recording, counting and taking functions
 * each hold the mutex while they touch it, because Log() hands out the list without locking.
 */
#include "contract/Contract.h"

#include <mutex>

namespace sim {
namespace {
std::mutex g_mutex;
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
}  // namespace

void ContractViolation(std::string what) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Log().push_back(std::move(what));
}

std::size_t ContractViolationCount() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Log().size();
}

std::vector<std::string> TakeContractViolations() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> out;
  out.swap(Log());
  return out;
}

}  // namespace sim
