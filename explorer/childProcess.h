#pragma once

// Runs a helper program (Graphviz's dot) as a child process: no shell, a
// fixed argument list, the program looked up on PATH, its standard input fed
// from a string and its output read back, within a time limit.

#include <chrono>
#include <string>
#include <vector>

namespace Explorer {

struct ChildResult {
    enum class Outcome { Exited, NotFound, CouldNotStart, Signalled, TimedOut };
    Outcome outcome = Outcome::CouldNotStart;
    int status = 0;  // the exit status, or the signal that ended the child
    std::string output;
    std::string errors;
};

// A child still running when `limit` has passed is killed.
ChildResult runChild(const std::vector<std::string>& arguments, const std::string& input,
                     std::chrono::milliseconds limit);

} // namespace Explorer
