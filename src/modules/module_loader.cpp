#include "modules/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace dubsort {
namespace {

// The folder of the running program, from the kernel rather than argv[0],
// so that neither the current folder nor PATH decides what code is loaded.
std::string ProgramFolder() {
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return {};
  const std::string program(path.data(), static_cast<std::size_t>(length));
  return program.substr(0, program.find_last_of('/'));
}

std::string FileName(const ModuleName& module) { return "dubsort-" + std::string(module.name) + ".so"; }

// The first place that holds the module: the build tree's modules/ beside
// the program, else the installed folder.
std::string FindModule(const ModuleName& module) {
  const std::string file = FileName(module);
  for (const std::string& folder : {ProgramFolder() + "/modules", std::string(DUBSORT_MODULE_INSTALL_DIR)}) {
    const std::string path = folder + "/" + file;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
  }
  return {};
}

}  // namespace

const DubsortModuleHeader* LoadModule(const ModuleName& module, std::string& reason) {
  const std::string library(module.library);
  const std::string path = FindModule(module);
  if (path.empty()) {
    reason = "this dubsort was built without " + library + " (Debian: apt-get install " +
             std::string(module.package) + ", then build it again)";
    return nullptr;
  }
  // Local: two modules may each bring a library that exports the same names.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    reason = "cannot load " + library + ": " + (error ? error : "unknown error");
    return nullptr;
  }
  const auto* header = static_cast<const DubsortModuleHeader*>(dlsym(handle, DUBSORT_MODULE_SYMBOL));
  if (!header || header->abi != module.abi) {
    reason = "cannot load " + library + ": " + path + " is of another build of dubsort";
    return nullptr;
  }
  return header;
}

}  // namespace dubsort
