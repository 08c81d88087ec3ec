#include "host/ModuleLink.h"

#include <stdexcept>

#include "AlgSignals.h"
#include "FlashAlg64.h"

namespace sim {
namespace {

// One module runs in a process at a time; the link that started it ends it.
ModuleLink* g_live = nullptr;
// Module lives started through a link in this process: from the second on, the
// module's process-wide state is reset before the start.
uint32_t g_lives = 0;

void EndRunningModule() {
  union SIGNAL* end = alloc(sizeof(SIGSELECT), ose::kEndModuleSignal);
  send(&end, ose::MainProcess());
  ose::AwaitModuleEnd();
}

}  // namespace

ModuleLink::ModuleLink(SimHost& host, ose::ModuleImage image) : host_(host), image_(std::move(image)) {}

ModuleLink::~ModuleLink() {
  try {
    Unload();
  } catch (const std::exception&) {
    // Only a destroy during an operation throws, and no operation outlives its link.
  }
}

bool ModuleLink::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

void ModuleLink::Forget() {
  algorithm_ = nullptr;
  flash_ = nullptr;
  paging_ = nullptr;
  type_ = 0;
}

union SIGNAL* ModuleLink::Await(SIGSELECT signo, const char* what) {
  const SIGSELECT only[] = {1, signo};
  if (union SIGNAL* sig = ose::ReceiveUnlessQuiescent(only)) {
    // The module goes on after its send (a trace line, a free): let it finish before the
    // host touches anything.
    ose::AwaitQuiescence();
    return sig;
  }
  static const SIGSELECT any[] = {0};
  if (union SIGNAL* other = ose::ReceiveUnlessQuiescent(any)) {
    const SIGSELECT number = other->sigNo;
    free_buf(&other);
    Fail(std::string("load module: ") + what + " answered with signal " + std::to_string(number));
  } else {
    Fail(std::string("load module: no answer to ") + what + " (the module waits with nothing to do)");
  }
  return nullptr;
}

bool ModuleLink::Load() {
  if (g_live) g_live->Unload();
  error_.clear();
  Forget();
  self_ = std::make_unique<ose::AttachedProcess>("host");
  if (ose::ModuleRunning()) EndRunningModule();  // one started outside any link
  if (g_lives > 0 && image_.test_reset) image_.test_reset();
  if (!ose::StartModule(image_)) {
    self_.reset();
    return Fail("load module: the kernel did not start it");
  }
  ++g_lives;
  running_ = true;
  g_live = this;

  union SIGNAL* request = alloc(sizeof(AlgApiSig), ALG_API_SIG);
  request->algApiSig.progApi_p = &host_;
  send(&request, ose::FindProcess(image_.process_name));
  union SIGNAL* reply = Await(ALG_API_SIG, "ALG_API_SIG");
  if (!reply) return false;
  const OSBUFSIZE size = sigsize(&reply);
  HBAlgorithm* algorithm = size == sizeof(AlgApiSig) ? reply->algApiSig.hbAlg_p : nullptr;
  free_buf(&reply);
  if (size != sizeof(AlgApiSig))
    return Fail("load module: ALG_API_SIG answered with " + std::to_string(size) + " bytes, not " +
                std::to_string(sizeof(AlgApiSig)));
  if (!algorithm) return Fail("load module: ALG_API_SIG answered with a null algorithm");

  uint32_t type = 0;
  const OperationOutcome asked =
      host_.RunOperation(kHostOpNone, [&] { type = algorithm->AlgoTypeGet() & HBAlgorithm::kTypeMask; });
  if (asked.failed) return Fail("load module: AlgoTypeGet aborted: " + asked.abort->Text());

  algorithm_ = algorithm;
  type_ = type;
  if (type != AlgorithmTypes::ALGO_TYPE_HBALGORITHM) flash_ = static_cast<FlashAlg*>(algorithm);
  if (type == AlgorithmTypes::ALGO_TYPE_STDNAND || type == AlgorithmTypes::ALGO_TYPE_8 ||
      type == AlgorithmTypes::ALGO_TYPE_9)
    paging_ = ImagePagingView(algorithm);
  return true;
}

OperationOutcome ModuleLink::Run(uint32_t op_code, const std::function<void()>& fn) {
  if (!algorithm_) {
    OperationOutcome refused;
    refused.failed = true;
    return refused;
  }
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(in_operation_);
  return host_.RunOperation(op_code, fn);
}

bool ModuleLink::Destroy() {
  if (in_operation_) throw std::logic_error("ModuleLink::Destroy while an operation runs");
  Forget();
  if (!running_ || !ose::ModuleRunning()) return Fail("load module: ALG_DESTRUCT_SIG with no module running");
  union SIGNAL* request = alloc(sizeof(AlgDestructSig), ALG_DESTRUCT_SIG);
  send(&request, ose::FindProcess(image_.process_name));
  union SIGNAL* reply = Await(ALG_DESTRUCT_SIG, "ALG_DESTRUCT_SIG");
  if (!reply) return false;
  const OSBUFSIZE size = sigsize(&reply);
  free_buf(&reply);
  if (size != sizeof(AlgDestructSig))
    return Fail("load module: ALG_DESTRUCT_SIG answered with " + std::to_string(size) + " bytes, not " +
                std::to_string(sizeof(AlgDestructSig)));
  return true;
}

void ModuleLink::End() {
  if (!running_) return;
  if (ose::ModuleRunning()) EndRunningModule();
  running_ = false;
  if (g_live == this) g_live = nullptr;
  Forget();
  self_.reset();
}

void ModuleLink::Unload() {
  if (Loaded()) Destroy();
  End();
}

}  // namespace sim
