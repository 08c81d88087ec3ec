// The host's side of the load-module protocol: it starts the module, trades its
// host-services object for the algorithm's host view, runs operations on the object and
// ends the module again.
//
// Contract:
// - After every reply the link waits until the module is quiescent again, so that the
//   module thread's work after its send is done before the host goes on.
// - One thread drives a link: the one that called Load. It attaches to the kernel as the
//   process "host" for the module's life, so that the module's replies reach it.
// - Load: starts the module (a module still running in this process is ended first, and
//   the module's test reset runs between two lives), sends ALG_API_SIG with the host's
//   FlashProgAPI as ProgAPI* to "lm_alg_main" and receives signal 3 only. A failed load
//   (the module fell quiet without a reply, or replied with another number, another
//   size or a null pointer, or the object's type query aborted) answers false with a
//   message in Error(); the host then never calls the object.
// - The views: the HBAlgorithm* of the reply; its FlashAlg view for every type but the
//   plain base (1); its AlgImagePaging view when the low 16 bits of AlgoTypeGet are 5, 8
//   or 9. All are plain base conversions of the one object.
// - Run: one operation on this thread inside the host's bracket (SimHost::RunOperation):
//   an abort fails that operation and is recorded by the host. Without an object it
//   runs nothing and fails.
// - Destroy: ALG_DESTRUCT_SIG, then signal 4 only; the views are forgotten either way.
//   Asked while an operation runs, it throws std::logic_error and sends nothing.
// - End: signal 252 to the module's main process; returns when the module's threads are
//   joined. Unload (also the destructor): Destroy while an object is held, then End.
// - The host must outlive the link while the module runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/SimHost.h"
#include "ose/Kernel.h"

class AlgImagePaging;
class FlashAlg;
class HBAlgorithm;

namespace sim {

class ModuleLink {
 public:
  explicit ModuleLink(SimHost& host, ose::ModuleImage image = ose::LinkedModule());
  ~ModuleLink();
  ModuleLink(const ModuleLink&) = delete;
  ModuleLink& operator=(const ModuleLink&) = delete;

  bool Load();
  // Why the last Load or Destroy failed; empty when nothing failed.
  const std::string& Error() const { return error_; }

  bool Loaded() const { return algorithm_ != nullptr; }
  HBAlgorithm* Algorithm() const { return algorithm_; }
  FlashAlg* Flash() const { return flash_; }
  AlgImagePaging* ImagePaging() const { return paging_; }
  // The low 16 bits of AlgoTypeGet, 0 before a load.
  uint32_t Type() const { return type_; }

  OperationOutcome Run(uint32_t op_code, const std::function<void()>& fn);

  bool Destroy();
  void End();
  void Unload();

  bool ModuleRunning() const { return running_; }

 private:
  // The kernel's answer to our request `signo`: null (and Error) when the module fell
  // quiet without one of that number.
  union SIGNAL* Await(SIGSELECT signo, const char* what);
  bool Fail(std::string why);
  void Forget();

  SimHost& host_;
  ose::ModuleImage image_;
  std::unique_ptr<ose::AttachedProcess> self_;
  bool running_ = false;
  bool in_operation_ = false;
  std::string error_;
  HBAlgorithm* algorithm_ = nullptr;
  FlashAlg* flash_ = nullptr;
  AlgImagePaging* paging_ = nullptr;
  uint32_t type_ = 0;
};

}  // namespace sim
