/*
 * Finds a library in the running executable's own folder and resolves one entry point in it,
 * reporting failure as an empty path or null with a message.
 */
#include "runtime/modules/loadable_module.h"

#include <dlfcn.h>

#include <system_error>

namespace runtime {

std::filesystem::path BesideExecutable(std::string_view fileName) {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !exe.is_absolute()) return {};
  return exe.parent_path() / fileName;
}

void* OpenModuleEntry(const std::filesystem::path& file, const char* symbol, std::string_view what,
                      std::string& error) {
  if (!file.is_absolute()) {
    error = "no absolute path to the " + std::string(what);
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL keeps
  // the module's symbols from resolving those of libraries loaded afterwards.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = ::dlerror();
    error = why ? why : file.string() + ": cannot be loaded";
    return nullptr;
  }
  void* entry = ::dlsym(handle, symbol);
  if (!entry) {
    error = file.string() + " is not the " + std::string(what);
    ::dlclose(handle);
  }
  return entry;
}

}  // namespace runtime
