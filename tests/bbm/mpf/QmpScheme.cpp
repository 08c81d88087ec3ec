#include "QmpScheme.h"

namespace bbm_test {
namespace {

sim::HostConfig Config(uint32_t id, const Geometry& g, std::map<std::string, uint32_t> settings,
                       const std::function<void(sim::HostConfig&)>& configure) {
  sim::HostConfig config;
  config.values = std::move(settings);
  config.values["Bad block handling type"] = id;
  config.sector_count = {g.dev_blocks, g.dev_blocks};
  if (configure) configure(config);
  return config;
}

}  // namespace

std::map<std::string, uint32_t> QmpSettings(const std::vector<Partition>& used, const std::string& prefix) {
  std::map<std::string, uint32_t> settings;
  for (uint32_t n = 0; n < 16; ++n) {
    const Partition p = n < used.size() ? used[n] : Partition{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    const std::string name = prefix + std::to_string(n + 1);
    settings[name + " Start"] = p.start;
    settings[name + " End"] = p.end;
    settings[name + " Length"] = p.length;
  }
  return settings;
}

QmpScheme::QmpScheme(uint32_t id, const Geometry& g, std::map<std::string, uint32_t> settings,
                     const std::function<void(sim::HostConfig&)>& configure)
    : geometry_(g), bench_(Config(id, g, std::move(settings), configure)), recorder_(bench_.Host()) {}

QmpScheme::~QmpScheme() { Destroy(); }

void QmpScheme::Destroy() {
  if (scheme_) scheme_->DeleteObj();
  scheme_ = nullptr;
}

sim::OperationOutcome QmpScheme::Initialize() {
  return Host().RunOperation(sim::kHostOpNone, [&] {
    if (!scheme_) {
      BadBlockMgr::BB_SCHEME_PARAMS params = geometry_.Params(&recorder_);
      scheme_ = BadBlockMgr::Construct(&params, nullptr);
    }
    scheme_->Initialize();
  });
}

sim::OperationOutcome QmpScheme::PowerUp(const std::array<std::vector<uint32_t>, 4>& bad) {
  return Host().RunOperation(sim::kHostOpNone, [&] {
    std::map<uint32_t, uint16_t> masks;
    for (uint32_t d = 0; d < 4; ++d)
      for (uint32_t b : bad[d]) masks[b] = static_cast<uint16_t>(masks[b] | 1u << d);
    scheme_->NewDevicesNotify();
    for (const auto& [block, mask] : masks) scheme_->ReportBadBlock(mask, block);
    refused_ = scheme_->BadBlocksReadNotify();
  });
}

std::array<uint32_t, 4> QmpScheme::Translate(uint32_t logical) {
  std::array<uint32_t, 4> phys{};
  scheme_->BlockNumTranslate(logical, phys.data());
  return phys;
}

}  // namespace bbm_test
