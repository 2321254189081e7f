// libFuzzer entry: the whole compiler, in this process, on one input, from
// the scanner to the assembly text. The assembly goes to a string and no
// file is written; the native build is not run. An input's first byte is
// its mode (fuzz_input.py reads inputs the same way), the rest its source.
#include "driver/compilation.h"
#include "driver/stageStack.h"
#include "semantic_analyzer/warnings.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

namespace {

class InMemoryAssembly : public CompilerDriver::StageHooks {
public:
    explicit InMemoryAssembly(bool warnings) : warnings_(warnings) {}

    bool analysed(const Node& program) override {
        if (warnings_) {
            collectWarnings(program);
        }
        return true;
    }
    std::ostream* assemblyOutput() override { return &assembly_; }

private:
    bool warnings_;
    std::ostringstream assembly_;
};

// The three low bits of the first byte: -O, -g, -W. Every byte value is a
// mode, so a mutation of it moves the input to another mode rather than to
// nothing.
CompilerDriver::CompilationOptions modeOf(std::uint8_t first) {
    return {.optimize = (first & 1) != 0, .debugInfo = (first & 2) != 0};
}

bool warningsOf(std::uint8_t first) {
    return (first & 4) != 0;
}

// Inputs and compile time per mode, written to the log when the process
// ends: the only way to see how a run's time fell on the modes, since
// libFuzzer's own counts do not tell them apart.
struct ModeTally {
    unsigned long long inputs = 0;
    double seconds = 0;
};
std::array<ModeTally, 8> modeTallies;

std::string modeName(unsigned mode) {
    std::string name;
    for (const auto& [bit, flag] : {std::pair{1u, " -O"}, {2u, " -g"}, {4u, " -W"}}) {
        if (mode & bit) {
            name += flag;
        }
    }
    return name.empty() ? "plain" : name.substr(1);
}

void printModeTallies() {
    for (unsigned mode = 0; mode < modeTallies.size(); ++mode) {
        std::fprintf(stderr, "vorn_fuzz mode %s: %llu inputs, %.1f s\n", modeName(mode).c_str(),
                     modeTallies[mode].inputs, modeTallies[mode].seconds);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Most inputs are rejected with diagnostics; a stream without a buffer
    // drops them unformatted. The sanitizers write to the descriptor, not
    // through this stream, so their reports still show.
    std::cerr.rdbuf(nullptr);
    std::atexit(printModeTallies);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const CompilerDriver::CompilationOptions options = modeOf(data[0]);
    // The source reaches the scanner through a stream, as a file's does.
    FILE* source = fmemopen(const_cast<std::uint8_t*>(data + 1), size - 1, "r");
    if (!source) {
        return 0;
    }
    // One thread with the stage stack for every input: starting one per
    // input made the whole run about a fifth slower.
    static CompilerDriver::StageThread stageThread;
    InMemoryAssembly hooks(warningsOf(data[0]));
    const auto start = std::chrono::steady_clock::now();
    stageThread.run(
        [&] { return CompilerDriver::compileInProcess(source, "fuzz.vn", hooks, options); });
    std::fclose(source);
    ModeTally& tally = modeTallies[data[0] & 7];
    ++tally.inputs;
    tally.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 0;
}
