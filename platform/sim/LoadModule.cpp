// Built with the module's link, into the binaries that link the module.
#include "sim/SimProgrammer.h"

namespace sim {

ModuleLink& SimProgrammer::LoadModule(const ose::ModuleImage& image) {
  link_.reset();
  link_ = decltype(link_)(new ModuleLink(*host_, image), [](ModuleLink* link) { delete link; });
  link_->Load();
  return *link_;
}

}  // namespace sim
