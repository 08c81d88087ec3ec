/*
 * Builds an algorithm whose constructor, ProgApiPtrSet, Program, Erase, destructor and operator
 * delete append to one static call list. Because the list lives outside the objects, a test can
 * still read it after they are destroyed. CreateObj takes memory from the aligned object buffer
 * and constructs in place. Nothing here locks the list, so calls from different threads must not
 * overlap.
 */
#include "TestAlgorithm.h"

#include <new>

#include "LM_Phapi.h"
#include "ose/Heap.h"

namespace entry_test {
namespace {

constexpr uint32_t kHeapBlock = 64;
TestAlgorithm* g_last = nullptr;

std::vector<AlgCall>& Record() {
  static std::vector<AlgCall> calls;
  return calls;
}

}  // namespace

const std::vector<AlgCall>& TestAlgorithm::Calls() { return Record(); }

void TestAlgorithm::ClearRecord() {
  Record().clear();
  g_last = nullptr;
}

std::vector<std::string> TestAlgorithm::CallNames() {
  std::vector<std::string> names;
  for (const AlgCall& c : Calls()) names.push_back(c.name);
  return names;
}

TestAlgorithm* TestAlgorithm::Last() { return g_last; }

FlashAlg64* TestAlgorithm::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, const StdNandParamsPins*,
                                     const TDeviceIdArray*, bool) {
  void* mem = LM_Phapi::AlignedBufGet(sizeof(TestAlgorithm));
  if (!mem) return nullptr;
  return new (mem) TestAlgorithm(parms, pins, sectors);
}

TestAlgorithm::TestAlgorithm(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors)
    : FlashAlg64(parms, pins, sectors, static_cast<ALGO_TYPE_E>(ALGO_TYPE_STDNAND | kTypeInAlignedBuf)),
      heap_block_(heap_alloc(kHeapBlock)) {
  // The destructor leaves this pointer set, so what Last() answers may be dereferenced only while
  // the object lives.
  g_last = this;
  Note("built");
}

TestAlgorithm::~TestAlgorithm() {
  heap_free(heap_block_);
  Note("destroyed");
}

void TestAlgorithm::operator delete(void* p) {
  // The destructor has already run by now, so p is recorded as a bare address and Note, a member
  // function, cannot be used.
  Record().push_back({"operator delete", std::this_thread::get_id(), p, nullptr});
  ::operator delete(p);
}

void TestAlgorithm::Note(const char* name, const void* arg) {
  Record().push_back({name, std::this_thread::get_id(), this, arg});
}

AlgorithmTypes::ALGO_TYPE_E TestAlgorithm::AlgoTypeGet() {
  return static_cast<ALGO_TYPE_E>(HBAlgorithm::AlgoTypeGet() & kTypeMask);
}

void TestAlgorithm::ProgApiPtrSet(ProgAPI* p) {
  Note("ProgApiPtrSet", p);
  FlashAlg64::ProgApiPtrSet(p);
}

int TestAlgorithm::Program(ImagePageInfo& info) {
  Note("Program", &info);
  return 0;
}

int TestAlgorithm::Erase() {
  LM_Phapi::ActiveSocketMaskGet();
  Note("Erase");
  return 0;
}

}  // namespace entry_test
