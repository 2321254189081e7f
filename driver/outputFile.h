#pragma once

// The files a compilation writes (dumps and assembly) and how their failures
// are reported.

#include <filesystem>
#include <fstream>
#include <string>

namespace CompilerDriver {

// A path as the messages show it: quoted, with '"' and '\' escaped.
std::string quoted(const std::filesystem::path& path);

// Each reports its failure on standard error, naming the path.
bool openOutputFile(const std::filesystem::path& path, std::ofstream& output);
// A buffered stream learns of a failed write only when it is flushed, so the
// data written counts as written only once the file is closed.
bool closeOutputFile(const std::filesystem::path& path, std::ofstream& output);

// Owns the temporary assembly file and deletes it on every way out.
class TemporaryAssembly {
public:
    TemporaryAssembly();
    ~TemporaryAssembly();
    TemporaryAssembly(const TemporaryAssembly&) = delete;
    TemporaryAssembly& operator=(const TemporaryAssembly&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace CompilerDriver
