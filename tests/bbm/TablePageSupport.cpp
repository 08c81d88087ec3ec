#include "TablePageSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "BenchHost.h"
#include "ImagePageInfo.h"

namespace bbm_test {

Geometry Byte2K() {
  Geometry g = ThisDevice();
  g.main_words = 2048, g.spare_words = 64, g.bus_width = 8;
  return g;
}

Geometry Byte512() {
  Geometry g = Byte2K();
  g.main_words = 512, g.spare_words = 16, g.pages_per_block = 32;
  return g;
}

BenchSetup SetupFor(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                    sim::ReportPolicy policy) {
  BenchSetup s;
  s.scheme_id = id;
  s.geometry = g;
  s.image_blocks = 1;
  s.bad = std::move(bad);
  s.report_policy = policy;
  return s;
}

uint32_t LinesEqual(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<uint32_t>(std::count(log.begin(), log.end(), line));
}

PageAnswer PageGet(SchemeBench& bench, uint32_t block, uint32_t page, uint32_t window_block) {
  // The scheme only reads through the window; the bench keeps the image as it made it.
  auto& image = const_cast<std::vector<uint8_t>&>(bench.Image());
  ImagePageInfo info{};
  info.beg_data_p = image.data();
  info.end_data_p = image.data() + image.size() - 1;
  const uint64_t offset = uint64_t{window_block} * bench.Setup().geometry.BlockBytes();
  info.data_offset = static_cast<uint32_t>(offset);
  info.data_offset_hi = static_cast<uint32_t>(offset >> 32);
  info.source_kind = kMemorySource;
  PageAnswer answer;
  const sim::OperationOutcome outcome = bench.Host().RunOperation(
      sim::kHostOpProgram, [&] { bench.Scheme()->PageDataGet(block, page, answer.mode, answer.data.data(), info); });
  EXPECT_FALSE(outcome.failed) << "PageDataGet(" << block << ", " << page << "): " << outcome.abort->Text();
  return answer;
}

std::vector<uint8_t> Bytes(const uint8_t* page, uint32_t offset, uint32_t n) {
  if (!page) return {};
  return std::vector<uint8_t>(page + offset, page + offset + n);
}

const uint8_t* ImagePage(const SchemeBench& bench, uint32_t block, uint32_t page) {
  const Geometry& g = bench.Setup().geometry;
  const uint64_t offset = (uint64_t{block} * g.pages_per_block + page) * g.PageBytes();
  return offset + g.PageBytes() <= bench.Image().size() ? bench.Image().data() + offset : nullptr;
}

InitAttempt InitializeOnce(uint32_t id, const Geometry& g, const std::map<std::string, uint32_t>& settings,
                           const std::function<void(sim::HostConfig&)>& configure) {
  sim::HostConfig config;
  config.values = settings;
  config.values["Bad block handling type"] = id;
  config.sector_count = {g.dev_blocks, g.dev_blocks};
  if (configure) configure(config);
  BenchHost host(config);
  BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&host.Host());
  BadBlockMgr* scheme = nullptr;
  InitAttempt attempt;
  sim::OperationOutcome outcome =
      host.Host().RunOperation(sim::kHostOpNone, [&] { scheme = BadBlockMgr::Construct(&params, nullptr); });
  if (outcome.failed) {
    attempt.step = "Construct";
  } else {
    outcome = host.Host().RunOperation(sim::kHostOpNone, [&] { scheme->Initialize(); });
    if (outcome.failed) attempt.step = "Initialize";
  }
  attempt.abort = outcome.abort;
  if (scheme) scheme->DeleteObj();
  attempt.live_after_delete = host.Host().Memory().Live();
  return attempt;
}

std::optional<uint32_t> SkipPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical) {
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  uint32_t seen = 0;
  for (uint32_t block = 0; block < bench.Setup().geometry.dev_blocks; ++block)
    if (!bad.count(block) && seen++ == logical) return block;
  return std::nullopt;
}

void ExpectLayout(SchemeBench& bench, const Placement& place, const OwnPage& own) {
  ASSERT_NE(bench.Scheme(), nullptr);
  const Geometry& g = bench.Setup().geometry;
  const uint32_t count = bench.Scheme()->NumBlocksProgGet();
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    for (uint32_t b = 0; b < count && ImagePage(bench, b, 0); ++b) {
      if (!bench.Host().Selected(1, b)) continue;
      const std::optional<uint32_t> at = place(bench, d, b);
      if (!at) {
        for (uint32_t block : bench.Flash(d).WrittenBlocks())
          EXPECT_NE(bench.Flash(d).Owner(block), b) << "DUT" << d << " logical " << b << " written to " << block;
        continue;
      }
      for (uint32_t p = 0; p < g.pages_per_block; ++p) {
        if (own && own(b, p)) continue;
        const std::vector<uint8_t>* page = bench.Flash(d).Page(*at, p);
        ASSERT_TRUE(page) << "DUT" << d << " logical " << b << " page " << p << " missing from block " << *at;
        EXPECT_TRUE(page->size() == g.PageBytes() &&
                    std::memcmp(page->data(), ImagePage(bench, b, p), g.PageBytes()) == 0)
            << "DUT" << d << " logical " << b << " page " << p << " differs in block " << *at;
      }
    }
  }
}

std::vector<SchemeRow> SkipRowsWithOwnPages(const Geometry& g, const OwnPage& own,
                                            const std::function<void(SchemeBench&)>& more) {
  return SkipPatternRows(g, [own, more](SchemeBench& bench) {
    ExpectLayout(bench, SkipPlace, own);
    if (more) more(bench);
  });
}

}  // namespace bbm_test
