// The texts a run leaves: the summary (also printed) and the failure-report log.
#pragma once

#include <string>

#include "Job.h"
#include "Runner.h"

namespace runner {

std::string SummaryText(const Job& job, const RunResult& run);
std::string ReportsText(const RunResult& run);
std::string EventsText(const RunResult& run);

// The logs and the summary of a run, in the order they are written (the image, dumps
// and Read files went to the folder during the run).
std::vector<std::pair<std::string, std::string>> OutputFiles(const Job& job, const RunResult& run);

}  // namespace runner
