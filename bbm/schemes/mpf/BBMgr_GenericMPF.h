// Scheme 116, "Generic Multiple Partition": the QMP partition model with partitions in
// any order and unused ones between them. Every block is withdrawn, then each used
// partition's data is selected again, so exactly the data blocks are programmed; the
// fixed 7-entry mark table is handed to the engine only on main areas of up to 512
// words. A base for the schemes that keep this layout.
#pragma once

#include "QmpFamily.h"

class BBMgr_GenericMPF : public BBMgr_QmpFamily {
 public:
  explicit BBMgr_GenericMPF(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
