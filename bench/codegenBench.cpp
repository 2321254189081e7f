// Throughput of the code generator: `generate` over generated IR programs of
// growing size, each a list of functions that use every instruction form.
#include "bench/benchProgram.h"
#include "codegen/codeGenerator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

// Counts the bytes written and keeps none, so only generation is measured.
class DiscardingBuffer : public std::streambuf {
public:
    std::size_t written = 0;

protected:
    std::streamsize xsputn(const char*, std::streamsize count) override {
        written += static_cast<std::size_t>(count);
        return count;
    }
    int_type overflow(int_type c) override {
        ++written;
        return traits_type::not_eof(c);
    }
};

void generateProgram(benchmark::State& state) {
    const ProgramFactory factory(static_cast<std::size_t>(state.range(0)));
    DiscardingBuffer buffer;
    std::ostream output(&buffer);
    for (auto _ : state) {
        CodeGenerator generator(factory.symbols);
        generator.generate(factory.program, output);
    }
    const double instructions = static_cast<double>(factory.instructionCount());
    state.SetComplexityN(static_cast<benchmark::IterationCount>(factory.instructionCount()));
    state.counters["IR instructions/s"] =
        benchmark::Counter(instructions, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["instructions"] = instructions;
    state.SetBytesProcessed(static_cast<std::int64_t>(buffer.written));
}

// Doubling sizes up to a million instructions: the complexity fit shows
// whether the time grows linearly.
BENCHMARK(generateProgram)
    ->Arg(125000)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
