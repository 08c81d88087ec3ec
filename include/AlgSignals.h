// The load-module protocol between the host and lm_alg_main. A signal buffer starts with
// its number; the records are sized with sizeof, so that the reply that is 8 bytes on
// the target (number, then the pointer in the second word) is 16 on a 64-bit host.
//
//   ALG_API_SIG      host -> module: the host's ProgAPI*
//                    module -> host: the algorithm's HBAlgorithm*
//   ALG_DESTRUCT_SIG host -> module: destroy the algorithm
//                    module -> host: the same number, nothing else
#pragma once

#include <cstdint>

#include "ose/ose.h"

class HBAlgorithm;
class ProgAPI;

constexpr SIGSELECT ALG_API_SIG = 3;
constexpr SIGSELECT ALG_DESTRUCT_SIG = 4;

struct AlgApiSig {
  SIGSELECT sigNo;
  union {
    ProgAPI* progApi_p;       // in the request
    HBAlgorithm* hbAlg_p;     // in the reply
  };
};

struct AlgDestructSig {
  SIGSELECT sigNo;
};

static_assert(sizeof(void*) != 4 || sizeof(AlgApiSig) == 8, "the target's ALG_API_SIG buffer is 8 bytes");
static_assert(sizeof(AlgDestructSig) == 4);

union SIGNAL {
  SIGSELECT sigNo;
  AlgApiSig algApiSig;
  AlgDestructSig algDestructSig;
};
