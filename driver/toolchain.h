#pragma once

// The native side of a build: the system C compiler that assembles and links
// the program, and the runtime object it links in.

#include <filesystem>
#include <string>

namespace CompilerDriver {

// The first gcc, else the first clang, on PATH; empty if there is neither.
std::string findNativeCompiler();
// codegen/runtime.o beside vorncc, one level up, or in the current
// directory; empty if none of them exists.
std::filesystem::path findRuntime(const char* executableName);
// Assembles and links; returns the native compiler's exit status.
int runNativeCompiler(const std::string& compiler, const std::filesystem::path& assembly,
                      const std::filesystem::path& runtime, const std::filesystem::path& output);

} // namespace CompilerDriver
