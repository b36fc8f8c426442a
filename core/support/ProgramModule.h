#pragma once

#include <filesystem>
#include <string>

namespace tavrilune {

// Where a module of the program's own (a shared library loaded on first use, so that
// launching maps none of the libraries behind it) is found: beside the running program,
// or else in `buildFolder`, where the build puts it for programs that run elsewhere
// (tests, benchmarks).
std::filesystem::path programModulePath(const std::string& fileName, const std::filesystem::path& buildFolder);

// Loads the module at `path` and returns what its `entryPoint` function returns: its
// table of functions, which stays valid until the process ends (a module is never
// unloaded). Nothing, with the loader's reason in `error`, when it cannot be loaded or
// has no such function.
const void* loadProgramModule(const std::filesystem::path& path, const char* entryPoint, std::string& error);

} // namespace tavrilune
