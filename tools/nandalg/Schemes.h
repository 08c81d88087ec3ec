// The registered schemes as `nandalg schemes` lists them.
#pragma once

#include <string>

namespace runner {

// One line per registered scheme in registry order: id, tab, display name, tab, file
// name; asked of each module's own query operation.
std::string SchemeList();

}  // namespace runner
