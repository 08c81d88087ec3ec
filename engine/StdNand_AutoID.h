// The engine object for a device definition that serves several makers' versions of one
// part: at every power-up, before the identification check and the factory scan, it
// reads every socket's identification bytes and takes the set that fits the most
// sockets (the earlier set on a tie). The chosen set's identification bytes and option
// words go into DEVPARMS, its address style into the engine; values derived at
// construction or initialisation (mark offset and mask, busy-poll delay, ready bit) are
// not recomputed.
#pragma once

#include <cstdint>

#include "StdNand.h"

class StdNand_AutoID : public StdNand {
 public:
  StdNand_AutoID(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                 const TDeviceIdArray* ids, bool use8BitMarking);
  // Places the object in LM_Phapi's buffer; null, with nothing constructed, when the
  // buffer refuses.
  static StdNand_AutoID* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors,
                                   const StdNandParamsPins* params, const TDeviceIdArray* ids, bool use8BitMarking);
  ~StdNand_AutoID() override;

  void SetUpPostPowerUp() override;
  bool IDCheckLoop(int count) override;
  // Chooses and applies the set; false when a reset failed on the way.
  bool SelcetDevice_SetID();

 protected:
  // Option words and address style of a set; the identification bytes stay.
  void ApplyOptionWords(const TDeviceIdTable& set);
  // The sets to try: the list's count, at most its slots.
  uint32_t SetCount() const;

  const TDeviceIdArray* m_IdArray_p;
  uint32_t m_IdSetIndex = 0;
};
