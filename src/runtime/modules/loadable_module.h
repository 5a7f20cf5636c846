#pragma once
// Shared libraries of our own that executables open on first use (the media and drawing
// modules), so that their start does not load the libraries those pull in.
#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

// `fileName` in the folder of the running executable (/proc/self/exe's); empty when that folder
// cannot be found.
std::filesystem::path BesideExecutable(std::string_view fileName);

// Opens the module at `file` (an absolute path, so that nothing is looked up along the library
// path) and finds its entry point `symbol`; null with `error` set otherwise, `what` naming the
// module in the message. An opened module is never unmapped: what it made, and what the
// libraries under it keep for the process, cannot outlive their code.
void* OpenModuleEntry(const std::filesystem::path& file, const char* symbol, std::string_view what, std::string& error);

}  // namespace runtime
