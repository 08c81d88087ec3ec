/*
 * Builds the whole help as one string. The field section comes from FieldHelp and the operation
 * codes from DefaultOpCode, so both follow the tables the job reader uses. The usage, outputs,
 * exit statuses and examples are fixed text and have to be edited by hand when the runner's
 * behaviour changes.
 */
#include "Help.h"

#include <sstream>

#include "Job.h"
#include "JobReader.h"

namespace runner {

// The pieces go out in reading order: usage, fields, operation codes, then outputs, exit statuses
// and examples. Each piece ends its own line, so a new one must too.
std::string HelpText() {
  std::ostringstream out;
  out << "Usage:\n"
         "  nandalg schemes\n"
         "  nandalg run [JOB] [--set TABLE.KEY=VALUE]... [-o DIR]\n"
         "\n"
         "A job is one TOML file. Lists are arrays, numbers decimal or 0x, pages \"BLOCK/PAGE\", paths\n"
         "relative to the job file. --set TABLE.KEY=VALUE takes a TOML value (quote strings:\n"
         "--set 'job.image=\"pattern:4\"', --set 'settings.\"Bad block handling type\"=1').\n"
         "\nFields:\n"
      << FieldHelp()
      << "\nOperations and the host codes CurrentOpGet answers:\n";
  // Verify is left out of this list because its code depends on the operation before it; the
  // others get the same code with either flag, such as 3 for Program or 23 for Erase.
  for (OpKind kind : {OpKind::kInitialize, OpKind::kPowerUp, OpKind::kIDCheck, OpKind::kErase, OpKind::kBlankCheck,
                      OpKind::kProgram, OpKind::kRead, OpKind::kPowerDown})
    out << "  " << OpName(kind) << " " << DefaultOpCode(kind, false) << "\n";
  // The two calls print 10 for a Verify that follows a Program and 11 for one that does not.
  out << "  Verify " << DefaultOpCode(OpKind::kVerify, true) << " right after a Program, else "
      << DefaultOpCode(OpKind::kVerify, false) << "; Verify:13 walks the read blocks\n"
      << "After an operation fails, stops or aborts, only a later PowerDown runs.\n"
         "\nOutputs (in the output folder, replaced whole by the next run):\n"
         "  socketN.dump       each chip's content: every page main then spare, 16-bit words high byte first\n"
         "  read-socketN.bin   what Read returned from socket N\n"
         "  image.bin          a generated image\n"
         "  events.log         the event log as posted\n"
         "  trace.log          the module's debug output\n"
         "  reports.log        the failure reports and the host's answers\n"
         "  summary.txt        per operation and socket; also printed\n"
         "\nExit status:\n"
         "  0  every operation succeeded on every socket in use\n"
         "  1  a result was not success, IDCheck failed or a failure report named a socket in use\n"
         "  2  a usage, job or configuration error, or a module that does not load (nothing runs)\n"
         "  3  a host abort raised by the module, or a break of the platform's contract\n"
         "\nExample:\n"
         "  nandalg run examples/demo.toml\n"
         "  nandalg run --set 'job.image=\"pattern:4\"' --set 'job.operations=[\"Initialize\",\"PowerUp\",\"IDCheck\"]' \\\n"
         "              --set 'settings.\"Bad block handling type\"=1' -o /tmp/demo.out\n";
  return out.str();
}

}  // namespace runner
