#include "StdNand_AutoID.h"

#include <bit>

#include "StdNandInternal.h"
#include "bus/Bus.h"
#include "ose/dbgprintf.h"

namespace {

inline constexpr const char* kAutoIdSource = "StdNand_AutoID";

}  // namespace

StdNand_AutoID::StdNand_AutoID(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                               const TDeviceIdArray* ids, bool use8BitMarking)
    : StdNand(parms, pins, sectors, params, 0, 0, 0, 0, 0, use8BitMarking), m_IdArray_p(ids) {}

StdNand_AutoID* StdNand_AutoID::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                                          const StdNandParamsPins* params, const TDeviceIdArray* ids,
                                          bool use8BitMarking) {
  return Place<StdNand_AutoID>(parms, pins, sectors, params, ids, use8BitMarking);
}

StdNand_AutoID::~StdNand_AutoID() = default;

uint32_t StdNand_AutoID::SetCount() const {
  if (!m_IdArray_p) return 0;
  return m_IdArray_p->count < kDeviceIdSlots ? m_IdArray_p->count : kDeviceIdSlots;
}

void StdNand_AutoID::ApplyOptionWords(const TDeviceIdTable& set) {
  m_AleStyle = set.ale_style;
  m_DevParms_p->bbmark_word = set.bbmark_word;
  m_DevParms_p->cmd_flags = set.cmd_flags;
  m_DevParms_p->timing_flags = set.timing_flags;
  m_DevParms_p->chip_flags = set.chip_flags;
}

bool StdNand_AutoID::SelcetDevice_SetID() {
  m_IdSetIndex = 0;
  uint32_t best = 0xFF;
  bool ok = true;
  const uint32_t count = SetCount();
  for (uint32_t i = 0; i < count && ok; ++i) {
    const TDeviceIdTable* set = m_IdArray_p->sets[i];
    if (!set) continue;
    ApplyOptionWords(*set);
    CeSet(PIN_LOW);
    ReadIdCommand();
    CompareSet(set->maker_id, m_DefBBMarkCompMask);
    const uint16_t makerMiss = GangRead();
    CompareSet(set->device_id, m_DefBBMarkCompMask);
    const uint16_t deviceMiss = GangRead();
    CeSet(PIN_HIGH);
    const uint32_t fails = static_cast<uint32_t>(std::popcount(static_cast<uint32_t>((makerMiss | deviceMiss) & 0xF)));
    if (fails < best) {
      m_IdSetIndex = i;
      best = fails;
    }
    if (ResetDevice()) ok = false;
  }
  if (m_IdSetIndex < count && m_IdArray_p->sets[m_IdSetIndex]) {
    const TDeviceIdTable& chosen = *m_IdArray_p->sets[m_IdSetIndex];
    m_DevParms_p->maker_id = chosen.maker_id;
    m_DevParms_p->device_id = chosen.device_id;
    ApplyOptionWords(chosen);
  }
  dbgprintf("StdNand_AutoID::Selected ID Set: %x\n", static_cast<unsigned>(m_IdSetIndex));
  ResetDevice();
  return ok;
}

bool StdNand_AutoID::IDCheckLoop(int count) {
  Post("StdNand_AutoID::IDCheckLoop: count = %d", count);
  bool ok = SelcetDevice_SetID();
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  for (int k = 0; k < count; ++k) {
    if (!IDCheckRound(k)) ok = false;
    if (!ok) break;
    CeSet(PIN_HIGH);
  }
  CeSet(PIN_HIGH);
  bus::Write16(m_CompareMaskRegAddr, m_DefBBMarkCompMask);
  if (ResetDevice()) ok = false;
  return ok;
}

void StdNand_AutoID::SetUpPostPowerUp() {
  // The set is chosen by the identification loop, so it runs whatever the settings say.
  static constexpr PostPowerUpStyle kStyle = {"StdNand_AutoID::SetUpPostPowerUp\n", kAutoIdSource, false, false,
                                              true};
  PostPowerUpSequence(kStyle);
}
