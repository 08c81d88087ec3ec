// Partition schemes built directly on a bench host, behind a RecordingHost, for the
// cases the scheme bench does not see: the order of the host calls, geometry no chip
// of the bench has, and single operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "BenchHost.h"
#include "RecordingHost.h"
#include "SchemeBench.h"

namespace bbm_test {

struct Partition {
  uint32_t start;
  uint32_t end;
  uint32_t length;
};

// The 48 QMP settings: the partitions given are partitions 1, 2, ...; the others are
// unused (Start and End all ones, Length 0). prefix: the names' first words.
std::map<std::string, uint32_t> QmpSettings(const std::vector<Partition>& used,
                                            const std::string& prefix = "QMP Partition ");

class QmpScheme {
 public:
  QmpScheme(uint32_t id, const Geometry& g, std::map<std::string, uint32_t> settings,
            const std::function<void(sim::HostConfig&)>& configure = {});
  ~QmpScheme();
  QmpScheme(const QmpScheme&) = delete;
  QmpScheme& operator=(const QmpScheme&) = delete;

  // Construct and Initialize as the engine's first Initialize calls them, as one host
  // operation; a failed construction leaves no scheme.
  sim::OperationOutcome Initialize();
  // NewDevicesNotify, the bad blocks in ascending order with the DUT mask of each,
  // BadBlocksReadNotify (its answer in Refused()), as one host operation.
  sim::OperationOutcome PowerUp(const std::array<std::vector<uint32_t>, 4>& bad);
  bool Refused() const { return refused_; }
  // Gives the scheme back (DeleteObj); the host's memory is then the scheme's leftovers.
  void Destroy();

  BadBlockMgr* Scheme() const { return scheme_; }
  sim::SimHost& Host() { return bench_.Host(); }
  BenchHost& Programmer() { return bench_; }
  RecordingHost& Recorder() { return recorder_; }
  // Each DUT's block for a logical block.
  std::array<uint32_t, 4> Translate(uint32_t logical);

 private:
  Geometry geometry_;
  BenchHost bench_;
  RecordingHost recorder_;
  BadBlockMgr* scheme_ = nullptr;
  bool refused_ = false;
};

}  // namespace bbm_test
