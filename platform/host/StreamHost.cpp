/*
 * Carries out the module's stream calls: it turns seeks into moves of the ImageStream it refers
 * to, answers queries from that stream's priming, and records reports, with injected answers able
 * to override the normal ones.
 */
#include "host/StreamHost.h"

#include <string>

#include "contract/Contract.h"

namespace sim {
namespace {

constexpr uint32_t kOpQuery = 1;
constexpr uint32_t kOpReport = 2;
constexpr uint32_t kOpSeek = 3;

bool Refuse(uint32_t op, uint64_t a, const char* why) {
  ContractViolation("host: MassStorageCtrl(" + std::to_string(op) + ", " + std::to_string(a) + ", ...): " + why);
  return false;
}

}  // namespace

StreamHost::StreamHost(ImageStream& stream, const StreamHostConfig& config) : stream_(stream), config_(config) {}

bool StreamHost::Control(uint32_t op, uint64_t* a, uint64_t* b, uint64_t*) {
  if (!started_) {
    started_ = true;
    if (op != kOpSeek) stream_.Seek(0);
  }
  switch (op) {
    case kOpQuery:
      *a = config_.query_answer.value_or(1);
      *b = stream_.UnconsumedPriming().value_or(~uint64_t{0});
      return true;
    case kOpSeek:
      if (*a != 1) return Refuse(op, *a, "a seek's first value is 1");
      // Counted before the refusal test, so refused seeks use up a number too: with refuse_seek at
      // 2, the first seek moves, the second answers false and the third moves again.
      ++seeks_;
      if (config_.refuse_seek && (*config_.refuse_seek == 0 || *config_.refuse_seek == seeks_)) return false;
      stream_.Seek(*b);
      return true;
    case kOpReport:
      if (*a != 1) return Refuse(op, *a, "a report's first value is 1");
      reported_.push_back(*b);
      return true;
    default:
      return Refuse(op, *a, "no such operation");
  }
}

}  // namespace sim
