// One scheme object on a fresh BenchHost, placed in the object buffer as the registry
// places it, for tests of a class through its own operations.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "BadBlockMgr.h"
#include "BenchHost.h"
#include "SchemeBench.h"
#include "ose/TraceSink.h"

namespace bbm_test {

class SchemeTest : public testing::Test {
 protected:
  ~SchemeTest() override { Drop(); }

  // A fresh host and hardware services; any scheme built before is gone.
  sim::SimHost& Start(sim::HostConfig config = {}, uint8_t active_duts = 0x0F) {
    Drop();
    bench_.reset();
    bench_ = std::make_unique<BenchHost>(std::move(config), active_duts);
    sim::trace::Clear();
    return bench_->Host();
  }
  sim::SimHost& Host() { return bench_->Host(); }
  BenchHost& Programmer() { return *bench_; }

  // Builds a T from the geometry (started on a default host when none is); null when
  // its constructor raised, with the abort in LastAbort().
  template <class T>
  T* Make(const Geometry& g = {}) {
    if (!bench_) Start();
    Drop();
    BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&Host());
    T* made = nullptr;
    last_abort_ = Raised([&] { made = static_cast<T*>(BadBlockMgr::ConstructScheme<T>(&params)); });
    scheme_ = made;
    return made;
  }
  // Make, then the scheme's Initialize; null when either raised.
  template <class T>
  T* Ready(const Geometry& g = {}) {
    T* s = Make<T>(g);
    if (s && (last_abort_ = Raised([&] { s->Initialize(); }))) return nullptr;
    return s;
  }
  const std::optional<sim::AbortRecord>& LastAbort() const { return last_abort_; }

  // fn as one host operation; the abort that ended it, if any.
  std::optional<sim::AbortRecord> Raised(const std::function<void()>& fn) {
    const sim::OperationOutcome outcome = Host().RunOperation(sim::kHostOpNone, fn);
    return outcome.failed ? outcome.abort : std::nullopt;
  }

  void Drop() {
    if (scheme_) scheme_->DeleteObj();
    scheme_ = nullptr;
  }

 private:
  std::unique_ptr<BenchHost> bench_;
  BadBlockMgr* scheme_ = nullptr;
  std::optional<sim::AbortRecord> last_abort_;
};

// The DUTs' translations of one logical block.
struct Phys {
  uint32_t block[4];
  bool operator==(const Phys&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Phys& p) {
  return os << "{" << p.block[0] << ", " << p.block[1] << ", " << p.block[2] << ", " << p.block[3] << "}";
}

}  // namespace bbm_test
