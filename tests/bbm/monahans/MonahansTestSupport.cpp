/*
 * Works out, independently of the schemes, where bad blocks, tables and header blocks should end
 * up, and turns that into rows for the scheme tests. Each row builder takes the standard bad-block
 * patterns from SkipPatternRows and attaches a check. When the check runs, it derives the expected
 * placement from the bench's own bad lists, hands it to ExpectLayout, and then reads the table or
 * header pages straight from each active chip. The checks capture by value, because the rows
 * outlive the function that built them. The remaining helpers build a setup or fetch the abort of
 * a single page.
 */
#include "monahans/MonahansTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ByteOrder.h"
#include "ErrorCodes.h"
#include "bbt/ImxTestSupport.h"

namespace bbm_test::monahans {

// Sorting comes before the cut, so with more than `listed` bad blocks the highest ones are
// dropped. A dropped block gets no replacement and is no longer avoided either. Going down ignores
// start, and going up ignores end.
std::map<uint32_t, uint32_t> PoolReplacements(std::vector<uint32_t> bad, uint32_t listed, int64_t end, bool down,
                                              int64_t start) {
  std::sort(bad.begin(), bad.end());
  if (bad.size() > listed) bad.resize(listed);
  const std::set<uint32_t> set(bad.begin(), bad.end());
  std::map<uint32_t, uint32_t> out;
  // For bad {5, 1023} and end 1024 the cursor starts at 1023, which is listed, and steps to 1022
  // for block 5. Block 1023 then gets 1021, even though it lies at the top itself; RelocRows turns
  // such entries into FFFF.
  int64_t cursor = down ? end - 1 : start;
  for (uint32_t b : bad) {
    while (set.count(static_cast<uint32_t>(cursor))) cursor += down ? -1 : 1;
    out[b] = static_cast<uint32_t>(cursor);
    // Stepping past the block just given keeps it from being handed out twice.
    cursor += down ? -1 : 1;
  }
  return out;
}

// There must be no more entries than reserved, since the buffer has room for just that many and
// the writes are not checked.
std::vector<uint8_t> RelocTableBytes(const std::vector<std::pair<uint32_t, uint32_t>>& entries, uint32_t reserved,
                                     bool wide) {
  std::vector<uint8_t> t(4 + 4 * reserved, 0xFF);
  // Writes one 16-bit value at an even offset. 0x03FE becomes FE 03 on x8, and 03 FE when wide.
  const auto put = [&](uint32_t at, uint32_t v) {
    t[at + (wide ? 1 : 0)] = static_cast<uint8_t>(v);
    t[at + (wide ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
  };
  put(0, 0x524E);
  put(2, static_cast<uint32_t>(entries.size()));
  for (uint32_t j = 0; j < entries.size(); ++j) put(4 + 4 * j, entries[j].first), put(6 + 4 * j, entries[j].second);
  return t;
}

// Returns only the setup; the caller builds the bench and runs Initialize and PowerUp. The
// settings replace those of SetupFor as a whole, so they must name everything the scheme needs.
BenchSetup RelocSetup(uint32_t id, const Geometry& g, std::array<std::vector<uint32_t>, 4> bad,
                      std::map<std::string, uint32_t> settings) {
  BenchSetup s = SetupFor(id, g, std::move(bad));
  s.settings = std::move(settings);
  return s;
}

std::vector<SchemeRow> MonahansFamilyRows(const std::map<std::string, uint32_t>& code_settings) {
  std::map<std::string, uint32_t> settings = {{"MON: Number of Reserved blocks", 16}};
  std::vector<SchemeRow> rows = RelocRows(Imx2K(8), settings, 16);
  // insert leaves existing keys alone, so the pool size stays 16 even if code_settings names
  // another. It has to match the 16 passed to RelocRows, from which the expected table is built.
  settings.insert(code_settings.begin(), code_settings.end());
  for (SchemeRow row : RelocRows(Imx2K(8), settings, 16)) {
    // One pattern per bus width is repeated with the code on. The prefix keeps the names apart
    // from the rows already in the list.
    if (row.name != "per_dut_dut2_inactive" && row.name != "x16_per_dut_dut2_inactive") continue;
    row.name = "ecc_" + row.name;
    rows.push_back(row);
  }
  return rows;
}

std::optional<sim::AbortRecord> PageAbort(SchemeBench& bench, uint32_t block, uint32_t page) {
  // ImageWindow wants a mutable vector while the bench hands out a const one, hence the cast.
  ImagePageInfo window = ImageWindow(const_cast<std::vector<uint8_t>&>(bench.Image()));
  BadBlockMgr::DATA_MODE_E mode;
  uint8_t* data[4];
  // Running the call as a host operation turns an abort into a recorded outcome. A page that is
  // served normally gives nullopt.
  const sim::OperationOutcome outcome = bench.Host().RunOperation(
      sim::kHostOpProgram, [&] { bench.Scheme()->PageDataGet(block, page, mode, data, window); });
  return outcome.failed ? outcome.abort : std::nullopt;
}

std::vector<SchemeRow> RelocRows(const Geometry& g, const std::map<std::string, uint32_t>& settings, uint32_t reserved,
                                 uint32_t end, bool down, uint32_t start) {
  const int64_t pool_end = end ? end : g.dev_blocks;
  // Replacements are computed afresh from the setup of the bench under test, so one lambda serves
  // every pattern and DUT.
  const auto replacements = [=](const SchemeBench& bench, uint32_t dut) {
    return PoolReplacements(bench.Setup().bad[dut], bench.Setup().geometry.max_bad_blocks, pool_end, down, start);
  };
  const auto check = [=](SchemeBench& bench) {
    const Geometry& geo = bench.Setup().geometry;
    const uint32_t last = geo.pages_per_block - 1;
    ExpectLayout(
        bench,
        [=](const SchemeBench& b, uint32_t dut, uint32_t logical) -> std::optional<uint32_t> {
          const auto r = replacements(b, dut);
          const auto it = r.find(logical);
          return it == r.end() ? logical : it->second;
        },
        [last](uint32_t logical, uint32_t page) { return logical == 0 && page == last; });
    const bool wide = geo.bus_width == 16;
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const auto r = replacements(bench, d);
      std::vector<std::pair<uint32_t, uint32_t>> entries;
      // A bad block inside the reserved area, or above it, is listed without a replacement. With
      // an end of 1024 and 16 reserved that means 1008 and up. The limit is counted from pool_end
      // also when the search runs upward.
      for (const auto& [bad, repl] : r) entries.emplace_back(bad, bad >= pool_end - reserved ? 0xFFFFu : repl);
      const auto it = r.find(0);
      // The table belongs to logical block 0, so when that block is bad it has to be looked for on
      // the replacement.
      const std::vector<uint8_t>* page = bench.Flash(d).Page(it == r.end() ? 0 : it->second, last);
      ASSERT_TRUE(page) << "DUT" << d;
      EXPECT_EQ(Bytes(page->data(), 0, 4 + 4 * reserved), RelocTableBytes(entries, reserved, wide)) << "DUT" << d;
    }
  };
  std::vector<SchemeRow> rows;
  for (const Geometry& geo : {g, [&] {
         Geometry w = g;
         // Halving the word counts keeps the page's size in bytes, so the same byte offsets hold
         // on both buses.
         w.bus_width = 16, w.main_words /= 2, w.spare_words /= 2;
         return w;
       }()}) {
    for (SchemeRow row : SkipPatternRows(geo, check)) {
      if (geo.bus_width == 16) {
        if (row.name != "none" && row.name != "per_dut_dut2_inactive") continue;
        row.name = "x16_" + row.name;
      }
      row.setup.settings = settings;
      row.setup.image_blocks = 0;
      rows.push_back(row);
    }
  }
  return rows;
}

Geometry Ffx512() {
  Geometry g = Byte512();
  g.dev_blocks = g.img_blocks = 256;
  g.pages_per_block = 8;
  g.max_bad_blocks = 4;
  return g;
}

namespace {

// The header blocks (upper, lower) and the replacements of a DUT: from the top down, the
// unlisted blocks are the two header blocks and then, in order, the listed blocks' below
// the reserved area.
struct HeaderModel {
  uint32_t upper = 0, lower = 0;
  std::map<uint32_t, uint32_t> replacement;
};

// The chip must have at least two more good blocks than bad ones, as the first two entries of the
// list are read without a check. Example with 256 blocks and factor 24: 6 are reserved and rba is
// 250. Bad {5, 255} gives the list 254, 253, 252, 251, so the headers are 254 and 253, and block 5
// goes to 252.
HeaderModel HeaderModelOf(const SchemeBench& bench, uint32_t dut, uint32_t factor) {
  const Geometry& g = bench.Setup().geometry;
  const uint32_t rba = g.dev_blocks - (g.dev_blocks * factor >> 10);
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  std::vector<uint32_t> free;
  for (uint32_t b = g.dev_blocks; b-- > 0 && free.size() < bad.size() + 2;)
    if (!bad.count(b)) free.push_back(b);
  HeaderModel m{free[0], free[1], {}};
  uint32_t next = 2;
  // The set runs upward, so the lowest bad block gets the highest remaining one. Blocks above rba
  // stay mapped to themselves and use up no entry; rba itself still counts as replaceable.
  for (uint32_t b : bad) m.replacement[b] = b > rba ? b : free[next++];
  return m;
}

}  // namespace

std::vector<SchemeRow> HeaderRows(uint32_t id, uint32_t factor, uint32_t from_end, bool receiver_on_top,
                                  const std::function<void(SchemeRow&)>& prepare) {
  (void)id;
  const auto check = [=](SchemeBench& bench) {
    const Geometry& g = bench.Setup().geometry;
    const uint32_t header_block = g.img_blocks - from_end;
    const auto receiver = [=](const HeaderModel& m) { return receiver_on_top ? m.upper : m.lower; };
    ExpectLayout(
        bench,
        [=](const SchemeBench& b, uint32_t dut, uint32_t logical) -> std::optional<uint32_t> {
          const HeaderModel m = HeaderModelOf(b, dut, factor);
          // Asked before the replacements, so the header's logical block goes to the receiving
          // header block even if its own number is bad.
          if (logical == header_block) return receiver(m);
          const auto it = m.replacement.find(logical);
          return it == m.replacement.end() ? logical : it->second;
        },
        [header_block](uint32_t logical, uint32_t page) { return logical == header_block && page == 0; });
    for (uint32_t d = 0; d < 4; ++d) {
      if (!(bench.Setup().active_duts >> d & 1u)) continue;
      const HeaderModel m = HeaderModelOf(bench, d, factor);
      const std::vector<uint8_t>* page = bench.Flash(d).Page(receiver(m), 0);
      ASSERT_TRUE(page) << "DUT" << d;
      EXPECT_EQ(Bytes(page->data(), 0, 8), (std::vector<uint8_t>{'d', 'B', 'B', 'M', '5', '.', '0', '0'})) << "DUT" << d;
      // The receiving header block holds the number of the other one at byte 36, low byte first.
      EXPECT_EQ(LoadLE32(page->data() + 36), receiver_on_top ? m.lower : m.upper) << "DUT" << d;
    }
  };
  // The replacements stay inside the deselected top blocks while a chip has at most R - 2
  // bad blocks beside the two header blocks; the framework's list holds R.
  Geometry g = Ffx512();
  const uint32_t reserved = g.dev_blocks * factor >> 10;
  // The patterns with one bad block too many then hold R - 2. The factor must give more than 3
  // reserved blocks, or the unsigned subtraction wraps.
  g.max_bad_blocks = reserved - 3;
  std::vector<SchemeRow> rows;
  for (SchemeRow row : SkipPatternRows(g, check)) {
    if (row.name == "max_plus_one_host_stops") continue;  // within the scheme's own list
    row.setup.image_blocks = 0;
    // Called after the fields set here, so it can override them.
    if (prepare) prepare(row);
    rows.push_back(row);
  }
  return rows;
}

namespace {

struct Model {
  uint32_t map_block = 0;  // copy 0
  std::map<uint32_t, uint32_t> replacement;
};

// searches: the pair is the highest two good neighbouring reserved blocks and the free
// blocks above it serve too; otherwise the pair lies right below the top's bad blocks (a
// good block under a bad one given up with the next bad one) and only blocks below it serve.
Model ModelOf(const SchemeBench& bench, uint32_t dut, bool searches) {
  // On 256 blocks 256 x 24 >> 10 gives 6 reserved blocks, 250 to 255.
  const Geometry& g = bench.Setup().geometry;
  const uint32_t reserved = g.dev_blocks * 24 >> 10, rba = g.dev_blocks - reserved;
  const std::set<uint32_t> bad(bench.Setup().bad[dut].begin(), bench.Setup().bad[dut].end());
  std::set<uint32_t> used;
  Model m{g.dev_blocks - 2, {}};
  if (searches) {
    // With block 254 bad, the pairs 254/255 and 253/254 both fail, and the map goes to 252 and
    // 253. Block 255 stays free for a replacement. If no pair is good, the starting value, the top
    // two blocks, stands.
    for (uint32_t top = g.dev_blocks - 1; top > rba; --top)
      if (!bad.count(top) && !bad.count(top - 1)) {
        m.map_block = top - 1;
        break;
      }
  } else {
    uint32_t t = g.dev_blocks - 1;
    // Walks the bad blocks from the highest down and stops at the first gap. With 254 bad, t drops
    // from 255 to 253, giving up the good 255, and the map starts at 252. With 255 bad, t becomes
    // 254 and the map starts at 253.
    for (auto it = bad.rbegin(); it != bad.rend(); ++it) {
      if (*it == t) --t;
      else if (*it + 1 == t) t -= 2;
      else break;
    }
    m.map_block = t - 1;
  }
  used = {m.map_block, m.map_block + 1};
  // This is where the two rules part. With bad {5, 254} both put the map on 252 and 253, but block
  // 5 goes to 255 when searching and to 251 otherwise.
  uint32_t cursor = searches ? g.dev_blocks - 1 : m.map_block - 1;
  for (uint32_t b : bad) {
    if (b >= rba) continue;
    while (bad.count(cursor) || used.count(cursor)) --cursor;
    m.replacement[b] = cursor--;
  }
  return m;
}

void ExpectFfxLayout(SchemeBench& bench, bool searches) {
  // Blocks from here up are the scheme's own, so they are exempt from the comparison with the
  // image.
  const uint32_t user = bench.Scheme()->NumBlocksReadGet();
  ExpectLayout(
      bench,
      [searches](const SchemeBench& b, uint32_t dut, uint32_t logical) -> std::optional<uint32_t> {
        const Model m = ModelOf(b, dut, searches);
        const auto it = m.replacement.find(logical);
        return it == m.replacement.end() ? logical : it->second;
      },
      [user](uint32_t logical, uint32_t) { return logical >= user; });
  for (uint32_t d = 0; d < 4; ++d) {
    if (!(bench.Setup().active_duts >> d & 1u)) continue;
    const Model m = ModelOf(bench, d, searches);
    for (uint32_t copy = 0; copy < 2; ++copy) {
      const std::vector<uint8_t>* page = bench.Flash(d).Page(m.map_block + copy, 0);
      ASSERT_TRUE(page) << "DUT" << d << " copy " << copy;
      EXPECT_EQ(Bytes(page->data(), 0, 4), (std::vector<uint8_t>{0xDB, 0xC0, 0x95, 0x77})) << "DUT" << d;
      // Byte 14 tells the two copies apart: 00 in the lower block, FF in the upper.
      EXPECT_EQ((*page)[14], copy ? 0xFF : 0x00);
      // The map is indexed by the replacement's distance from the top block, 255, so place 255 is
      // at byte 32 and 251 at byte 48. Bad block 5 is stored there as 0x80000005. The constant 255
      // ties this check to chips of 256 blocks.
      for (const auto& [bad, place] : m.replacement)
        EXPECT_EQ(Le32(page->data(), 32 + 4 * (255 - place)), bad | 0x80000000u) << "DUT" << d << " block " << bad;
    }
  }
}

}  // namespace

std::vector<SchemeRow> FfxMapRows(bool searches_for_the_pair) {
  Geometry g = Ffx512();
  // The sequential rule gives up a good block beside a bad top one, so its patterns hold
  // one bad block fewer.
  if (!searches_for_the_pair) g.max_bad_blocks = 3;
  std::vector<SchemeRow> rows;
  const auto check = [searches_for_the_pair](SchemeBench& bench) { ExpectFfxLayout(bench, searches_for_the_pair); };
  for (SchemeRow row : SkipPatternRows(g, check)) {
    // Matches by prefix, so it catches the pattern under each report policy.
    if (row.name.rfind("max_plus_one", 0) == 0) {
      if (!searches_for_the_pair) continue;
      // Five bad user blocks and the map pair need seven reserved blocks of the six.
      row.outcome.kind = RowOutcome::Kind::kAborts;
      // The expected outcome is an abort during PowerUp.
      row.outcome.step = "PowerUp";
      row.outcome.abort = {ERR_RUNTIME, "BlockMapGenerate found too many blocks!\n"};
    }
    rows.push_back(row);
  }
  return rows;
}


}  // namespace bbm_test::monahans
