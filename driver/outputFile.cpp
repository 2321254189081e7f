/*
 * Opens and closes the output streams, turning stream failures into messages and a false result,
 * and manages a uniquely named temporary file. A caller opens, writes, then closes, and must check
 * both results.
 */
#include "driver/outputFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include <unistd.h>

namespace CompilerDriver {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
    std::string text = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    return text + "\"";
}

bool openOutputFile(const fs::path& path, std::ofstream& output) {
    output.open(path, std::ios::out | std::ios::trunc);
    if (!output) {
        std::cerr << "Could not open " << quoted(path) << " for writing.\n";
        return false;
    }
    return true;
}

bool closeOutputFile(const fs::path& path, std::ofstream& output) {
    // close() flushes and sets the fail state on error; an earlier failed write also still shows
    // in the test below.
    output.close();
    if (!output) {
        std::cerr << "Could not write " << quoted(path) << ".\n";
        return false;
    }
    return true;
}

TemporaryAssembly::TemporaryAssembly() {
    const fs::path pattern = fs::temp_directory_path() / "vorncc-XXXXXX.s";
    std::string buffer = pattern.string();
    // Replaces the X's in buffer in place and creates the file; 2 is the length of ".s".
    const int descriptor = mkstemps(buffer.data(), 2);
    if (descriptor < 0) {
        throw std::runtime_error(std::string("could not create temporary assembly file: ") +
                                 std::strerror(errno));
    }
    // Only the name is needed: the file is reopened later by path.
    close(descriptor);
    path_ = buffer;
}

TemporaryAssembly::~TemporaryAssembly() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, as a destructor must not throw.
    fs::remove(path_, ignored);
}

} // namespace CompilerDriver
