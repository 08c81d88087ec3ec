// A small algorithm of the FlashAlg64 family for the protocol tests: type 5, placed in
// LM_Phapi's object buffer with bit 31 of its type word set and answering the low half
// of it, as the engine does. It takes a block of the module's heap while it lives and
// writes down every call it receives, with the thread it came on.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "AlgoCreate.h"
#include "FlashAlg64.h"

namespace entry_test {

struct AlgCall {
  std::string name;  // "built", "ProgApiPtrSet", "Program", "Erase", "destroyed", "operator delete"
  std::thread::id thread;
  const void* self;    // the TestAlgorithm
  const void* arg;     // ProgApiPtrSet: the pointer; Program: the window
};

class TestAlgorithm final : public FlashAlg64 {
 public:
  // The factory AlgoCreate calls: null when the object buffer refuses the element.
  static FlashAlg64* CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins* params,
                               const TDeviceIdArray* ids, bool use8bit);

  static const std::vector<AlgCall>& Calls();
  static std::vector<std::string> CallNames();
  // The most recently built one, null before.
  static TestAlgorithm* Last();
  // Forgets the calls and the last one built.
  static void ClearRecord();

  ALGO_TYPE_E AlgoTypeGet() override;
  // Noted before the framework's, which may raise.
  void ProgApiPtrSet(ProgAPI* p) override;
  // Records the window and answers 0.
  int Program(ImagePageInfo& info) override;
  // Asks the hardware services for the active sockets (which initialises them when that
  // has not happened yet) and answers 0.
  int Erase() override;
  ~TestAlgorithm() override;
  // Only a destruction that frees heap storage reaches it.
  static void operator delete(void* p);

 private:
  TestAlgorithm(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors);
  void Note(const char* name, const void* arg = nullptr);

  void* heap_block_;
};

// AlgoCreate builds the test algorithm (or, with null, nothing) for the scope.
class ScopedFactory {
 public:
  explicit ScopedFactory(AlgoFactory factory = TestAlgorithm::CreateObj) : old_(AlgoFactorySet(factory)) {}
  ~ScopedFactory() { AlgoFactorySet(old_); }
  ScopedFactory(const ScopedFactory&) = delete;
  ScopedFactory& operator=(const ScopedFactory&) = delete;

 private:
  AlgoFactory old_;
};

}  // namespace entry_test
