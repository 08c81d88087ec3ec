// The suite's main: every test that leaves a break of the platform's contract behind
// (an unanswered bus access, a host or kernel call outside its contract) fails.
#include <gtest/gtest.h>

#include "contract/Contract.h"

namespace {

class ContractListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { sim::TakeContractViolations(); }
  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& v : sim::TakeContractViolations()) ADD_FAILURE() << "contract break: " << v;
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ContractListener);
  return RUN_ALL_TESTS();
}
