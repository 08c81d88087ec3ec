// The host's side of the mass-storage stream: the MassStorageCtrl handler.
//
// The host starts its stream with the module's first call: the stream is primed at 0
// then (unless that call is a seek), so that whatever the module did with the FPGA's
// buffers before (an accelerated Initialize's memory test fills them) cannot spoil it.
//
// Operations, each with (a, b, c) as the module passes them:
//   1 query   a = 1 (or the injected answer), b = the primed position while the priming
//             is unconsumed, else all ones (so the engine seeks); answers true
//   3 seek    (1, target, 0): the stream seeks to target and primes the ring; answers
//             true, false when the seek is refused (nothing moves)
//   2 report  (1, position, 0): the position is recorded; answers true
// Any other operation, or a first value other than 1 for 2 and 3, breaks the contract
// and answers false.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "stream/ImageStream.h"

namespace sim {

struct StreamHostConfig {
  // Injection, each off when unset.
  std::optional<uint64_t> query_answer;  // what a query puts in its first value instead of 1
  std::optional<uint32_t> refuse_seek;   // the n-th seek (1-based) is refused; 0 refuses every seek
};

class StreamHost {
 public:
  // The stream must outlive the handler.
  StreamHost(ImageStream& stream, const StreamHostConfig& config);

  // SimHost::MassStorageHandler.
  bool Control(uint32_t op, uint64_t* a, uint64_t* b, uint64_t* c);
  // The injection from now on; seeks are counted on from the start.
  void Inject(const StreamHostConfig& config) { config_ = config; }

  // The positions the module reported (operation 2), in order.
  const std::vector<uint64_t>& Reported() const { return reported_; }
  // Seeks asked for, refused ones included.
  uint32_t Seeks() const { return seeks_; }

 private:
  ImageStream& stream_;
  StreamHostConfig config_;
  bool started_ = false;
  std::vector<uint64_t> reported_;
  uint32_t seeks_ = 0;
};

}  // namespace sim
