// The host-visible algorithm base: the host pointer, the device records, the type word
// and the supplies. The host holds every algorithm by this view.
#pragma once

#include <cstdint>

#include "AlgorithmTypes.h"
#include "DeviceRecords.h"
#include "ProgAPI.h"
#include "bus/BusAddr.h"

class HBAlgorithm : public AlgorithmTypes {
 public:
  // Bit of the type word: the object sits in LM_Phapi's object buffer and is released
  // there, not on the heap.
  static constexpr uint32_t kTypeInAlignedBuf = 0x80000000u;
  static constexpr uint32_t kTypeMask = 0xFFFFu;

  // Type 1, interface kind 1.
  HBAlgorithm(DEVPARMS* parms, DEVPINS* pins);
  HBAlgorithm(DEVPARMS* parms, DEVPINS* pins, ALGO_TYPE_E type, PROG_API_TYPE_E api_type);

  // Stores p; a FlashProgAPI host (kind 2) is also registered with LM_Phapi, which then
  // initialises itself and may raise (an unknown board).
  virtual void ProgApiPtrSet(ProgAPI* p);
  // Fills the host answers; does nothing without a host.
  virtual void Initialize();
  virtual DEVPARMS* GetDevParms();
  virtual DEVPINS* GetDevPins();
  // The whole type word.
  virtual ALGO_TYPE_E AlgoTypeGet();
  virtual PROG_API_TYPE_E APITypeGet();
  // The three supplies at DEVPARMS' levels, then all three at 0; without a host, nothing.
  virtual void PowerUp();
  virtual void PowerDown();

  // Destroys an algorithm by its type: 3 and 4 through FlashAlg's virtual destructor,
  // 5, 6, 8 and 9 through the AlgImagePaging view (in LM_Phapi's buffer: destroyed in
  // place, then one buffer element released); any other type and null: nothing.
  static void AlgorithmDestruct(HBAlgorithm* p);

 protected:
  // Not virtual: the host view carries no destructor; AlgorithmDestruct picks the view.
  ~HBAlgorithm() = default;

  ProgAPI* m_ProgAPI_p = nullptr;
  DEVPARMS* m_DevParms_p;
  DEVPINS* m_DevPins_p;
  uint32_t m_AlgoType;
  PROG_API_TYPE_E m_APIType;
  // The host's answers: three equal pairs {board base, all-socket port}, stored only,
  // then the compare-value and compare-mask registers the engine uses.
  BusAddr m_BaseAddr_0 = 0;
  BusAddr m_GangSktAddr_0 = 0;
  BusAddr m_BaseAddr_1 = 0;
  BusAddr m_GangSktAddr_1 = 0;
  BusAddr m_BaseAddr_2 = 0;
  BusAddr m_GangSktAddr_2 = 0;
  BusAddr m_CompareDataRegAddr = 0;
  BusAddr m_CompareMaskRegAddr = 0;
};
