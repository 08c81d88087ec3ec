// The help's text after the options: every field of a job, the operations' host codes,
// the exit codes and an example, from the job reader's field table.
#pragma once

#include <string>

namespace runner {

std::string HelpText();

}  // namespace runner
