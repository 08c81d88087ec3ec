// The partition schemes of the QMP model (QmpPartitions.h) as one class: the settings,
// their check, the selection of the data blocks, the maps, the translation, the page
// data and the mark table, where the schemes differ only in what a QmpSchemeDesc says.
// Each scheme class hands its constant descriptor and its module's name (raises name
// it) to this base; a scheme with more of its own overrides the operations it changes.
//
// Beyond the model, for every scheme of the family: a data block without a physical
// block inside its partition on a DUT gets no data there, and the blank check passes
// that DUT by too; HasSpecialBBmark answers true only while there is a table.
#pragma once

#include <cstdint>

#include "BBMgr_Qualcomm.h"
#include "QmpPartitions.h"
#include "SpecialBBmarkRule.h"

// The shortage lines of the family: with the zero-based partition index and the socket.
constexpr const char* kQmpShortageSkt = "Not enough blocks in partition %d on SKT %d \n";
constexpr const char* kQmpShortageDut = "Not enough blocks in partition %d on DUT%d \n";

// The rule's inputs for the scheme's geometry over entries, with the three mark settings
// "Special BB Mark Valid", "Bad Block Marker Offset" and "Bad Block Mark Masks" (0 when
// missing).
SpecialBBmarkRule QmpMarkRuleRead(BadBlockMgr& scheme, uint32_t entries);

// How the blocks to program are chosen.
enum class QmpSelection : uint8_t {
  kGaps,      // partitions 1..k in ascending order (QmpValidatePartitions); gaps withdrawn
  kReselect,  // any order, holes allowed (QmpValidateAnyOrder); all withdrawn, data selected
};

// The mark table handed to the engine.
enum class QmpMarkTable : uint8_t {
  kNone,            // none: the engine keeps its own test
  kRuleSpareBytes,  // the rule over as many entries as the spare area has bytes
  kRule64,          // the rule over 64 entries, whatever the geometry
  kRuleByMainArea,  // the rule over 16, 64 or 224 entries for 512, 2048 or 4096 main bytes
  kFixed7,          // kSpecialBBmarkFixed7; no setting read
  kFixed55,         // kSpecialBBmarkFixed55; no setting read
};

// When HasSpecialBBmark answers true (always only while there is a table).
enum class QmpMarkUse : uint8_t {
  kAlways,
  kMainUpTo512Words,   // a main area of at most 512 bus words
  kMainAbove512Words,  // a main area of more than 512 bus words
};

// A scheme's parts; what a scheme does not name is the plain model's, as scheme 26 has
// it but for the page sizes.
struct QmpSchemeDesc {
  const char* dtor_trace = nullptr;  // the scheme's destructor line, before the maps go back
  QmpSettingNames names = kQmpFixedNames;
  QmpSelection selection = QmpSelection::kGaps;
  QmpCommit commit = QmpCommit::kEachPartition;  // kGaps only; the reselection never commits
  const char* shortage_format = kQmpShortageSkt;
  QmpMarkTable table = QmpMarkTable::kRuleSpareBytes;
  QmpMarkUse table_use = QmpMarkUse::kAlways;
  // Main-area sizes in bytes the scheme takes, 0 ending the list; none listed: any.
  // Another raises ERR_RUNTIME "Page Size is not supported" once the maps exist.
  uint32_t main_bytes[4] = {};
};

// Checked with static_assert in every scheme's module.
constexpr bool QmpSchemeDescValid(const QmpSchemeDesc& d) {
  const bool names =
      (!d.names.start && !d.names.end && !d.names.length) || (d.names.start && d.names.end && d.names.length);
  // The by-main-area rule has entry counts for three sizes only, and takes no other.
  bool sizes = d.table != QmpMarkTable::kRuleByMainArea || d.main_bytes[0] != 0;
  for (uint32_t bytes : d.main_bytes)
    if (d.table == QmpMarkTable::kRuleByMainArea && bytes)
      sizes = sizes && (bytes == 512 || bytes == 2048 || bytes == 4096);
  return d.dtor_trace && d.shortage_format && names && sizes;
}

class BBMgr_QmpFamily : public BBMgr_Qualcomm {
 public:
  using BBMgr_Qualcomm::BlockNumTranslate;

  // Partitions read and checked, the scheme's further settings, the mark settings (when
  // a rule table is still to be built), the selection, the maps, the page size, the
  // table once.
  bool Initialize() override;
  // The maps; ERR_ADDRESS for a block outside the device.
  void BlockNumTranslate(uint32_t logical, uint32_t phys[4]) override;
  // The whole device: the selection decides what is programmed.
  uint32_t NumBlocksProgGet() override { return m_dev_blocks; }
  void PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4], ImagePageInfo& info) override;
  // The base's checks, then the maps unless the host stopped; the base's answer.
  bool BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override;
  SpecialBBmarkTable GetSpecialBBmark() override { return m_special_bbmark; }
  // While some DUT lacks a block for a data block.
  bool BBMDisturbBlankCheck() override { return m_parts.DataShort(); }
  ~BBMgr_QmpFamily() override;

  void MapBlocks();
  bool IsPartitionUsed(uint32_t n) const { return m_parts.IsPartitionUsed(n); }

  QmpPartitions m_parts;
  SpecialBBmarkTable m_special_bbmark = nullptr;  // host memory
  uint32_t* m_block_map[kDuts] = {};              // host memory, m_dev_blocks entries each

 protected:
  BBMgr_QmpFamily(const QmpSchemeDesc& desc, const char* module, BB_SCHEME_CTOR_PARAMS);

  // Runs after the partition settings are read and checked, before anything is
  // withdrawn: a scheme's further settings and checks, so that a settings error still
  // withdraws nothing.
  virtual void PartitionSettingsRead() {}

  const QmpSchemeDesc& m_desc;
  const char* m_module;  // the scheme's module, named in its raises

 private:
  bool MainAreaTaken() const;
  // The rule's inputs for this geometry, with the three mark settings (0 when missing).
  SpecialBBmarkRule MarkRule();
  void MarkTableBuild(const SpecialBBmarkRule& rule);
};
