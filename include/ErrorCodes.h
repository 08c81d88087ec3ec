// Codes passed to FlashProgAPI::ExceptionThrow.
#pragma once

#include <cstdint>

constexpr uint32_t ERR_ALIGNED_BUF = 31;
constexpr uint32_t ERR_ASSERT = 32;
constexpr uint32_t ERR_NOT_SUPPORTED = 33;
constexpr uint32_t ERR_BOARD_TYPE = 37;
constexpr uint32_t ERR_ARG_RANGE = 39;
constexpr uint32_t ERR_ADDRESS = 40;
constexpr uint32_t ERR_IMAGE_SIZE = 41;
constexpr uint32_t ERR_WORKSPACE = 545;
constexpr uint32_t ERR_CONFIG = 552;
constexpr uint32_t ERR_RUNTIME = 553;
constexpr uint32_t ERR_ZK_SEEK = 689;

// The name of a code, for logs and summaries; null for a code not in the table.
inline const char* ErrorCodeName(uint32_t code) {
  switch (code) {
    case ERR_ALIGNED_BUF: return "ERR_ALIGNED_BUF";
    case ERR_ASSERT: return "ERR_ASSERT";
    case ERR_NOT_SUPPORTED: return "ERR_NOT_SUPPORTED";
    case ERR_BOARD_TYPE: return "ERR_BOARD_TYPE";
    case ERR_ARG_RANGE: return "ERR_ARG_RANGE";
    case ERR_ADDRESS: return "ERR_ADDRESS";
    case ERR_IMAGE_SIZE: return "ERR_IMAGE_SIZE";
    case ERR_WORKSPACE: return "ERR_WORKSPACE";
    case ERR_CONFIG: return "ERR_CONFIG";
    case ERR_RUNTIME: return "ERR_RUNTIME";
    case ERR_ZK_SEEK: return "ERR_ZK_SEEK";
    default: return nullptr;
  }
}
