// What vorncc adds around the stages: the native toolchain it needs first,
// the dump files between the stages, the assembly file and the native build.
#include "driver/compilerDriver.h"

#include "driver/compilation.h"
#include "driver/outputFile.h"
#include "driver/stageStack.h"
#include "driver/toolchain.h"
#include "driver/warningReport.h"
#include "explorer/cfgDot.h"
#include "explorer/explorerPage.h"
#include "shared/ast/node.h"
#include "shared/vornir-cfg/ir-program.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace CompilerDriver {
namespace {

namespace fs = std::filesystem;

// A directory opens as a stream on Linux but cannot be read; report it like
// any other unreadable source instead of letting the scanner fail on it.
FILE* openSource(const fs::path& source) {
    FILE* file = std::fopen(source.c_str(), "r");
    struct stat status;
    // `status` is read only after both fopen and fstat have succeeded. When fopen itself fails,
    // the null goes back with the errno it set.
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        // Set after fclose, which may change errno itself; the caller's perror prints this value.
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

bool dumpAst(const Node& program, const fs::path& path) {
    std::ofstream output;
    if (!openOutputFile(path, output)) {
        return false;
    }
    program.printJSON(output, 0);
    output << '\n';
    // Closing flushes the JSON, so the message on standard output appears only once the file has
    // been written whole. The other dumps keep the same order.
    if (!closeOutputFile(path, output)) {
        return false;
    }
    std::cout << "AST written to " << quoted(path) << ".\n";
    return true;
}

bool dumpIrProgram(const IRProgram& program, const fs::path& path) {
    std::ofstream output;
    if (!openOutputFile(path, output)) {
        return false;
    }
    program.print(output);
    if (!closeOutputFile(path, output)) {
        return false;
    }
    std::cout << "VornIR written to " << quoted(path) << ".\n";
    return true;
}

bool dumpCfg(const IRProgram& program, const fs::path& path) {
    std::ofstream output;
    if (!openOutputFile(path, output)) {
        return false;
    }
    Explorer::writeProgramDot(program, output);
    if (!closeOutputFile(path, output)) {
        return false;
    }
    std::cout << "CFG written to " << quoted(path) << ".\n";
    return true;
}

// The page compiles the source on its own, before the compilation proper,
// so that a program with errors gets one too.
bool dumpExplorerPage(const Options& options, const fs::path& path) {
    std::ofstream output;
    // A path that cannot be written fails here, before the page's own compilation is run.
    if (!openOutputFile(path, output)) {
        return false;
    }
    if (!Explorer::writeExplorerPage(options.source, options.optimize, output)) {
        return false;
    }
    if (!closeOutputFile(path, output)) {
        return false;
    }
    std::cout << "Explorer page written to " << quoted(path) << ".\n";
    return true;
}

// stem() drops the directory and the last extension, so src/a.b.vn with the suffix .ir gives
// a.b.ir, relative to the current directory.
fs::path dumpPath(const Options& options, const std::string& suffix) {
    return fs::path(options.source.stem().string() + suffix);
}

// The dumps the options ask for, each next to the current directory's
// <source stem><suffix>, and the assembly file: the dumped one, or a
// temporary one that lives as long as these hooks.
class DriverHooks : public StageHooks {
public:
    explicit DriverHooks(const Options& options) : options_(options) {}

    bool parsed(const Node& program) override {
        // A dump that was not asked for counts as success. One that fails returns false, which
        // ends the compilation with status 1.
        return !options_.dumpParserAst || dumpAst(program, dumpPath(".ast.json"));
    }
    bool analysed(const Node& program) override {
        return !options_.dumpSemanticAst || dumpAst(program, dumpPath(".semantic.json"));
    }
    bool lowered(const IRProgram& program) override {
        // The IR is written first; if that fails, the graph is not attempted.
        return (!options_.dumpIr || dumpIrProgram(program, dumpPath(".ir"))) &&
               (!options_.dumpCfg || dumpCfg(program, dumpPath(".dot")));
    }
    std::ostream* assemblyOutput() override {
        if (options_.dumpAssembly) {
            assemblyPath_ = dumpPath(".s");
        } else {
            // The constructor throws when no file can be created. This hook runs inside the try
            // block around lowering and code generation, so the failure is reported there and
            // gives status 1.
            temporaryAssembly_ = std::make_unique<TemporaryAssembly>();
            assemblyPath_ = temporaryAssembly_->path();
        }
        // The stream is a member, so the pointer handed out stays valid while code generation
        // writes through it.
        return openOutputFile(assemblyPath_, assembly_) ? &assembly_ : nullptr;
    }
    bool assemblyGenerated() override {
        // The native compiler reads the file by name, so its contents must be flushed and closed
        // before the build starts.
        if (!closeOutputFile(assemblyPath_, assembly_)) {
            return false;
        }
        if (options_.dumpAssembly) {
            std::cout << "Assembly written to " << quoted(assemblyPath_) << ".\n";
        }
        return true;
    }

    // Empty until assemblyOutput has run, so it is read only after compileInProcess has returned
    // 0.
    const fs::path& assemblyPath() const { return assemblyPath_; }

private:
    fs::path dumpPath(const std::string& suffix) const {
        // Qualified because this member hides the free function of the same name.
        return CompilerDriver::dumpPath(options_, suffix);
    }

    // Held by reference: the options must outlive the hooks.
    const Options& options_;
    // Declared before assembly_ and so destroyed after it: the stream is closed before the
    // temporary file is removed.
    std::unique_ptr<TemporaryAssembly> temporaryAssembly_;
    fs::path assemblyPath_;
    std::ofstream assembly_;
};

int compileToExecutable(const Options& options, const char* compilerExecutable) {
    // The compiler and the runtime object are looked up before the source is opened, so a missing
    // one ends the run before any dump is written.
    const std::string nativeCompiler = findNativeCompiler();
    if (nativeCompiler.empty()) {
        std::cerr << "No native compiler found (install gcc or clang).\n";
        return 1;
    }
    const fs::path runtime = findRuntime(compilerExecutable);
    if (runtime.empty()) {
        std::cerr << "Could not find codegen/runtime.o relative to vorncc.\n";
        return 1;
    }

    FILE* source = openSource(options.source);
    if (!source) {
        std::perror(options.source.c_str());
        return 1;
    }
    if (options.warnings) {
        // Takes the path, not the open stream. Nothing is returned to this function, so warnings
        // do not change the exit status by themselves.
        printWarnings(options.source);
    }
    if (options.explore && !dumpExplorerPage(options, dumpPath(options, ".html"))) {
        std::fclose(source);
        return 1;
    }
    DriverHooks hooks(options);
    // This begins by resetting the front end's globals and the error count, so the page's earlier
    // compilation leaves nothing behind in them.
    const int status =
        compileInProcess(source, options.source.string(), hooks,
                         {.optimize = options.optimize, .debugInfo = options.debugInfo});
    // compileInProcess does not close the stream; it is closed here whether the stages succeeded
    // or not.
    std::fclose(source);
    if (status != 0) {
        return status;
    }

    // `hooks` must still be alive here, because a temporary assembly file is deleted along with
    // it.
    const int result =
        runNativeCompiler(nativeCompiler, hooks.assemblyPath(), runtime, options.output);
    if (result != 0) {
        std::cerr << "Native compilation failed.\n";
        return result;
    }
    std::cout << "Compiled " << quoted(options.source) << " to " << quoted(options.output)
              << ".\n";
    return 0;
}

} // namespace

// The whole run, toolchain lookup and native build included, happens inside the callable, and its
// result comes back as the exit status.
int compile(const Options& options, const char* compilerExecutable) {
    return runOnStageStack(
        [&] { return compileToExecutable(options, compilerExecutable); });
}

} // namespace CompilerDriver
