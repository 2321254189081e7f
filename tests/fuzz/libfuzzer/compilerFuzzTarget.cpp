// libFuzzer entry: the whole compiler, in this process, on one input, from
// the scanner to the assembly text. The assembly goes to a string and no
// file is written; the native build is not run.
#include "driver/compilation.h"
#include "driver/stageStack.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

class InMemoryAssembly : public CompilerDriver::StageHooks {
public:
    std::ostream* assemblyOutput() override { return &assembly_; }

private:
    std::ostringstream assembly_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    // Most inputs are rejected with diagnostics; a stream without a buffer
    // drops them unformatted. The sanitizers write to the descriptor, not
    // through this stream, so their reports still show.
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The source reaches the scanner through a stream, as a file's does.
    FILE* source = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (!source) {
        return 0;
    }
    // One thread with the stage stack for every input: starting one per
    // input made the whole run about a fifth slower.
    static CompilerDriver::StageThread stageThread;
    InMemoryAssembly hooks;
    stageThread.run([&] { return CompilerDriver::compileInProcess(source, "fuzz.vn", hooks); });
    std::fclose(source);
    return 0;
}
