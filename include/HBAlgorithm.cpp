#include "HBAlgorithm.h"

#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "ose/dbgprintf.h"

HBAlgorithm::HBAlgorithm(DEVPARMS* parms, DEVPINS* pins)
    : HBAlgorithm(parms, pins, ALGO_TYPE_HBALGORITHM, PROG_API_TYPE_PROGAPI) {}

HBAlgorithm::HBAlgorithm(DEVPARMS* parms, DEVPINS* pins, ALGO_TYPE_E type, PROG_API_TYPE_E api_type)
    : m_DevParms_p(parms), m_DevPins_p(pins), m_AlgoType(type), m_APIType(api_type) {
  dbgprintf("HBAlgorithm Constructed\n");
}

void HBAlgorithm::ProgApiPtrSet(ProgAPI* p) {
  m_ProgAPI_p = p;
  // Kind 2 promises that the host object is a FlashProgAPI.
  if (APITypeGet() == PROG_API_TYPE_FLASHPROGAPI) LM_Phapi::LMRegisterAPI(static_cast<FlashProgAPI*>(p));
}

void HBAlgorithm::Initialize() {
  if (!m_ProgAPI_p) return;
  const BusAddr base = m_ProgAPI_p->BaseAddrGet();
  const BusAddr gang = m_ProgAPI_p->GangSktBaseAddrGet();
  m_BaseAddr_0 = m_BaseAddr_1 = m_BaseAddr_2 = base;
  m_GangSktAddr_0 = m_GangSktAddr_1 = m_GangSktAddr_2 = gang;
  m_CompareDataRegAddr = m_ProgAPI_p->CompareDataRegAddrGet();
  m_CompareMaskRegAddr = m_ProgAPI_p->CompareMaskRegAddrGet();
  dbgprintf("HBAlgorithm Initialized\n");
}

DEVPARMS* HBAlgorithm::GetDevParms() { return m_DevParms_p; }
DEVPINS* HBAlgorithm::GetDevPins() { return m_DevPins_p; }
AlgorithmTypes::ALGO_TYPE_E HBAlgorithm::AlgoTypeGet() { return static_cast<ALGO_TYPE_E>(m_AlgoType); }
PROG_API_TYPE_E HBAlgorithm::APITypeGet() { return m_APIType; }

void HBAlgorithm::PowerUp() {
  if (!m_ProgAPI_p) return;  // before ALG_API_SIG there are no supplies to switch
  const uint16_t* level = m_DevParms_p->supply_levels;
  m_ProgAPI_p->PowerSupply1Set(level[0], 1);
  m_ProgAPI_p->PowerSupply2Set(level[1], 1);
  m_ProgAPI_p->PowerSupply3Set(level[2], 1);
}

void HBAlgorithm::PowerDown() {
  if (!m_ProgAPI_p) return;
  m_ProgAPI_p->PowerSupply1Set(0, 1);
  m_ProgAPI_p->PowerSupply2Set(0, 1);
  m_ProgAPI_p->PowerSupply3Set(0, 1);
}

void HBAlgorithm::AlgorithmDestruct(HBAlgorithm* p) {
  if (!p) return;
  // The type from the object's own answer (an engine answers the low half only); the
  // placement from the stored word.
  const uint32_t type = p->AlgoTypeGet() & kTypeMask;
  const bool in_buffer = (p->m_AlgoType & kTypeInAlignedBuf) != 0;
  switch (type) {
    case ALGO_TYPE_3:
    case ALGO_TYPE_4:
      delete static_cast<FlashAlg*>(p);
      return;
    case ALGO_TYPE_STDNAND:
    case ALGO_TYPE_8:
    case ALGO_TYPE_9: {
      AlgImagePaging* view = ImagePagingView(p);
      if (in_buffer) {
        dbgprintf("HBAlg Destruct: manual delete from LM_Phapi buffer\n");
        view->~AlgImagePaging();
        LM_Phapi::AlignedBufFree(view);
      } else {
        delete view;
      }
      return;
    }
    case ALGO_TYPE_6:
      delete ImagePagingView(p);
      return;
    default:
      return;
  }
}
