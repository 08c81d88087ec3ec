// Breaks of the platform's contract: a bus access the hardware would not answer, a host
// or kernel call outside its contract. They are recorded, never silently absorbed: the
// tests' main fails any test that leaves one behind, and the runner exits with status 3
// naming it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sim {

void ContractViolation(std::string what);
std::size_t ContractViolationCount();
// Returns and clears the recorded breaks, for tests that provoke one on purpose.
std::vector<std::string> TakeContractViolations();

}  // namespace sim
