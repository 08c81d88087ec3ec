#include "Job.h"

namespace runner {

const char* OpName(OpKind kind) {
  switch (kind) {
    case OpKind::kInitialize: return "Initialize";
    case OpKind::kPowerUp: return "PowerUp";
    case OpKind::kIDCheck: return "IDCheck";
    case OpKind::kErase: return "Erase";
    case OpKind::kBlankCheck: return "BlankCheck";
    case OpKind::kProgram: return "Program";
    case OpKind::kVerify: return "Verify";
    case OpKind::kRead: return "Read";
    case OpKind::kPowerDown: return "PowerDown";
  }
  return "?";
}

uint32_t DefaultOpCode(OpKind kind, bool after_program) {
  // Program, Verify and their variants carry the codes the module reads; the others
  // are the runner's own, distinct, so that a stop can be aimed at one operation.
  switch (kind) {
    case OpKind::kInitialize: return 20;
    case OpKind::kPowerUp: return 21;
    case OpKind::kIDCheck: return 22;
    case OpKind::kErase: return 23;
    case OpKind::kBlankCheck: return 24;
    case OpKind::kProgram: return 3;
    case OpKind::kVerify: return after_program ? 10 : 11;
    case OpKind::kRead: return 25;
    case OpKind::kPowerDown: return 26;
  }
  return 0;
}

}  // namespace runner
