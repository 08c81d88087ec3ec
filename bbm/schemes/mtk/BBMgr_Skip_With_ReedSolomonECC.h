// Scheme 242, "Skip With ReedSolomonECC": scheme 238's layout without the record block:
// plain skip, one block more counted than the skip layout, no code computed.
#pragma once

#include "BBMgr_MTK_Android_NAND_6516.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_MTK6516 {
 public:
  BBMgr_Skip_With_ReedSolomonECC(BB_SCHEME_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
};
