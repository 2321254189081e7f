/*
 * Finds the native compiler and the runtime object, then runs the compiler as a child process to
 * build the output. Program lookup walks PATH by hand and yields a path for execv, which does no
 * search of its own. The filesystem calls that can fail take an error code, so a failure leads to
 * the next fallback instead of an exception.
 */
#include "driver/toolchain.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace CompilerDriver {
namespace {

namespace fs = std::filesystem;

bool isExecutable(const fs::path& path) {
    return access(path.c_str(), X_OK) == 0;
}

std::string findProgram(const std::string& name) {
    const char* value = std::getenv("PATH");
    if (!value) {
        return "";
    }
    const std::string searchPath = value;
    std::string::size_type position = 0;
    // The bound is inclusive so that a trailing colon still yields its last, empty entry: for
    // "/bin:" the second pass starts at position 5, equal to the size, and tries the current
    // directory.
    while (position <= searchPath.size()) {
        const std::string::size_type end = searchPath.find(':', position);
        const std::string entry = searchPath.substr(
            position, end == std::string::npos ? std::string::npos : end - position);
        // An empty entry means the current directory.
        const fs::path directory = entry.empty() ? fs::path(".") : fs::path(entry);
        const fs::path candidate = directory / name;
        if (isExecutable(candidate)) {
            return candidate.string();
        }
        if (end == std::string::npos) {
            break;
        }
        position = end + 1;
    }
    return "";
}

fs::path currentDirectoryOrEmpty() {
    std::error_code error;
    fs::path directory = fs::current_path(error);
    return error ? fs::path() : directory;
}

fs::path executableDirectory(const char* executableName) {
    std::error_code error;
    // On Linux this link names the running binary however it was invoked; the name passed in
    // matters only when the link cannot be read.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        return self.parent_path();
    }
    const fs::path absolute = fs::absolute(executableName, error);
    if (error) {
        return currentDirectoryOrEmpty();
    }
    return absolute.parent_path();
}

} // namespace

std::string findNativeCompiler() {
    const std::string gcc = findProgram("gcc");
    return gcc.empty() ? findProgram("clang") : gcc;
}

fs::path findRuntime(const char* executableName) {
    const fs::path directory = executableDirectory(executableName);
    const fs::path relative = fs::path("codegen") / "runtime.o";
    const std::vector<fs::path> candidates = {
        directory / relative,
        directory.parent_path() / relative,
        currentDirectoryOrEmpty() / relative,
    };
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && !error) {
            return candidate;
        }
    }
    return {};
}

// The child gets its arguments as a vector through execv: no shell ever
// sees a path.
int runNativeCompiler(const std::string& compiler, const fs::path& assembly,
                      const fs::path& runtime, const fs::path& output) {
    std::vector<std::string> arguments = {compiler, assembly.string(), runtime.string(), "-o",
                                          output.string()};
    // execv wants mutable pointers and a null at the end. The pointers borrow from `arguments`,
    // which must not change or go away before the call.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Text buffered so far has to reach standard output before anything the compiler prints there
    // itself.
    std::cout.flush();
    const pid_t child = fork();
    if (child < 0) {
        std::cerr << "Could not start " << compiler << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    if (child == 0) {
        execv(compiler.c_str(), argv.data());
        // execv returns only when it failed, so from here on the child just reports and exits.
        const std::string message =
            "Could not run " + compiler + ": " + std::strerror(errno) + "\n";
        ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
        (void)ignored;
        // _exit skips the exit handlers and stream flushing inherited from the parent, which would
        // otherwise run twice.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs, so only other errors
    // give up.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "Could not wait for " << compiler << ": " << std::strerror(errno)
                      << '\n';
            return 1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // A child ended by a signal has no exit status; it counts as a plain failure.
    return 1;
}

} // namespace CompilerDriver
