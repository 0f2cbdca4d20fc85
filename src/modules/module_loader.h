#pragma once

#include <string>
#include <string_view>

#include "modules/module_abi.h"

namespace dubsort {

// A module as the program names it before loading it.
struct ModuleName {
  std::string_view name;     // the file is dubsort-NAME.so
  std::string_view library;  // the library as users know it: "libmpg123"
  std::string_view package;  // the Debian package a build needs for it: "libmpg123-dev"
  int abi = 0;               // the table layout the program was built against
};

// Loads the module and gives its table, or nullptr with `reason` set to one
// line for the user: a build without the module names the package to build
// it with; a module that is there but cannot be loaded (the library itself
// missing on this machine, a table of another layout) says why. Modules are
// looked for beside the program (NAME.so in its folder's modules/), then in
// the folder they are installed to. A module stays loaded once loaded; a
// second call costs a look-up.
const DubsortModuleHeader* LoadModule(const ModuleName& module, std::string& reason);

template <typename Table>
const Table* LoadModuleTable(const ModuleName& module, std::string& reason) {
  return reinterpret_cast<const Table*>(LoadModule(module, reason));
}

}  // namespace dubsort
