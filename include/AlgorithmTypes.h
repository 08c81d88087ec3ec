// Enums shared by the framework classes, the engine and the host interface.
#pragma once

#include <cstdint>

// Programmer signal ids. The set is open: ids without a name here are passed to the
// host's pin operations unchanged.
enum PIN_NAME_E : uint32_t {
  PIN_NONE = 0,
  PIN_OE_5 = 5,
  PIN_WE_6 = 6,
  PIN_CE = 8,
  PIN_OE_9 = 9,
  PIN_WE_10 = 10,
  PIN_WP = 12,
  PIN_UNUSED = 31,
  PIN_A0 = 160,  // address-bus pin An is PIN_A0 + n, n 0-31
  PIN_LEGACY_CLE = 164,
  PIN_LEGACY_ALE = 165,
  PIN_LEGACY_WE = 166,
  PIN_LEGACY_OE = 167,
  PIN_A9 = 169,
  PIN_CLE_177 = 177,
  PIN_ALE_178 = 178,
  PIN_WE_186 = 186,
  PIN_OE_187 = 187,
  PIN_ALE_188 = 188,
  PIN_CLE_189 = 189,
  PIN_ALE_190 = 190,
};

enum PIN_LEVEL_E : uint32_t {
  PIN_LOW = 0,
  PIN_HIGH = 1,
};

enum PROG_API_TYPE_E : uint32_t {
  PROG_API_TYPE_PROGAPI = 1,
  PROG_API_TYPE_FLASHPROGAPI = 2,
};

// Result of a device operation (IDCheck answers pass or fail instead).
enum ALG_RESULT_E : int {
  ALG_OK = 0,
  ALG_STOPPED = 1,
  ALG_ADDRESS_FAIL = 2,
  ALG_BLANK_FAIL = 3,
  ALG_PROGRAM_FAIL = 6,
  ALG_ERASE_FAIL = 10,
  ALG_VERIFY_FAIL = 11,
  ALG_READ_FAIL = 12,
};

// An empty scope for the framework's enums; first base of HBAlgorithm and AlgImagePaging.
class AlgorithmTypes {
 public:
  enum ALGO_TYPE_E : uint32_t {
    ALGO_TYPE_HBALGORITHM = 1,
    ALGO_TYPE_FLASHALG = 2,
    ALGO_TYPE_3 = 3,
    ALGO_TYPE_4 = 4,
    ALGO_TYPE_STDNAND = 5,
    ALGO_TYPE_6 = 6,
    ALGO_TYPE_8 = 8,
    ALGO_TYPE_9 = 9,
  };

  // The operation named in failure reports, busy waits and the fail records.
  enum DEV_OP_E : uint32_t {
    ID_CHECK = 0,
    BLANK_CHECK = 1,
    ERASE = 2,
    PROGRAM = 3,
    VERIFY = 5,
    READ = 6,
    BB_SCAN = 7,
    NO_OP = 23,
  };

  enum ALG_SUPPORT_QUERY_E : uint32_t {
    SUPPORT_IMAGE_PAGING = 0,
    SUPPORT_STREAM_PATH = 2,
  };

  // Written unchanged into the FPGA's clock register.
  enum OSC_FREQ_E : uint32_t {
    OSC_FREQ_10MHZ = 0,
    OSC_FREQ_20MHZ = 1,
    OSC_FREQ_33MHZ = 2,
    OSC_FREQ_40MHZ = 3,
    OSC_FREQ_50MHZ = 4,
  };
};
