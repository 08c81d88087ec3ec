// Helpers of the table-page scheme tests: their geometries, a page asked of a scheme the
// way the engine asks it, a scheme built and initialised once on a host of its own, and
// the layout check of the bench rows, which leaves out the pages a scheme writes itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BadBlockMgr.h"
#include "SchemeBench.h"
#include "SchemeRows.h"
#include "host/HostConfig.h"
#include "host/HostRecords.h"

namespace bbm_test {

// 8-bit, 2048 + 64 bytes, 64 pages, 1024 blocks, at most 20 bad.
Geometry Byte2K();
// 8-bit, 512 + 16 bytes, 32 pages, 1024 blocks, at most 20 bad.
Geometry Byte512();

// A bench of one image block for scheme id on g, with per-DUT bad blocks and the host's
// answer to failure reports.
BenchSetup SetupFor(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                    sim::ReportPolicy policy = sim::ReportPolicy::kGoOn);
// Event-log lines equal to line.
uint32_t LinesEqual(const std::vector<std::string>& log, const std::string& line);

// What PageDataGet answered, over a window holding the bench's image from window_block
// on (so that a one-block image can stand for any block).
struct PageAnswer {
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_GANG;
  std::array<uint8_t*, 4> data{};

  // DUT d's page (gang: entry 0), or null.
  const uint8_t* For(uint32_t dut) const { return mode == BadBlockMgr::DATA_MODE_GANG ? data[0] : data[dut]; }
};
PageAnswer PageGet(SchemeBench& bench, uint32_t block, uint32_t page, uint32_t window_block = 0);

// n bytes from offset of a page, for comparing against a list.
std::vector<uint8_t> Bytes(const uint8_t* page, uint32_t offset, uint32_t n);
// The image's own page (block, page) as the bench made it.
const uint8_t* ImagePage(const SchemeBench& bench, uint32_t block, uint32_t page);

// A scheme built by id and initialised on a fresh host, then deleted: the abort of the
// first step that raised, and the host memory still handed out after DeleteObj.
struct InitAttempt {
  std::string step;  // "Construct", "Initialize" or "" when neither raised
  std::optional<sim::AbortRecord> abort;
  std::vector<sim::Allocation> live_after_delete;
};
InitAttempt InitializeOnce(uint32_t id, const Geometry& g, const std::map<std::string, uint32_t>& settings,
                           const std::function<void(sim::HostConfig&)>& configure = {});

// Where a scheme puts logical block b on DUT d (none: nowhere), and the pages of its own.
using Placement = std::function<std::optional<uint32_t>(const SchemeBench&, uint32_t dut, uint32_t logical)>;
using OwnPage = std::function<bool(uint32_t logical, uint32_t page)>;
// The b-th good block of the DUT counted from block 0 (all its factory bad blocks left out).
std::optional<uint32_t> SkipPlace(const SchemeBench& bench, uint32_t dut, uint32_t logical);
// Every selected logical block below the scheme's count and inside the image: on every
// active DUT, each page that is not the scheme's own lies unchanged at the block's
// placement, and nothing of it anywhere when it has none.
void ExpectLayout(SchemeBench& bench, const Placement& place, const OwnPage& own);
// Skip's pattern rows (SchemeRows.h) checked with Skip's layout but for the scheme's own
// pages, and then with more.
std::vector<SchemeRow> SkipRowsWithOwnPages(const Geometry& g, const OwnPage& own,
                                            const std::function<void(SchemeBench&)>& more = {});

}  // namespace bbm_test
