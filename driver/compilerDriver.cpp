// The stage sequence of one compilation, its gates and dump files, and the
// helpers that find and run the native toolchain.
#include "driver/compilerDriver.h"

#include "VornIR/VornIR.h"
#include "codegen/codeGenerator.h"
#include "optimizer/optimizer.h"
#include "parser/parser.h"
#include "semantic_analyzer/semanticAnalyzer.h"
#include "shared/error/error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace CompilerDriver {
namespace {

namespace fs = std::filesystem;

// A path as the messages show it: quoted, with '"' and '\' escaped.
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

// Owns the temporary assembly file and deletes it on every way out.
class TemporaryAssembly {
public:
    TemporaryAssembly() {
        const fs::path pattern = fs::temp_directory_path() / "vorncc-XXXXXX.s";
        std::string buffer = pattern.string();
        const int descriptor = mkstemps(buffer.data(), 2);
        if (descriptor < 0) {
            throw std::runtime_error(std::string("could not create temporary assembly file: ") +
                                     std::strerror(errno));
        }
        close(descriptor);
        path_ = buffer;
    }
    ~TemporaryAssembly() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    TemporaryAssembly(const TemporaryAssembly&) = delete;
    TemporaryAssembly& operator=(const TemporaryAssembly&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The child gets its arguments as a vector through execv: no shell ever
// sees a path.
int runNativeCompiler(const std::string& compiler, const fs::path& assembly,
                      const fs::path& runtime, const fs::path& output) {
    std::vector<std::string> arguments = {compiler, assembly.string(), runtime.string(), "-o",
                                          output.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::cout.flush();
    const pid_t child = fork();
    if (child < 0) {
        std::cerr << "Could not start " << compiler << ": " << std::strerror(errno) << '\n';
        return 1;
    }
    if (child == 0) {
        execv(compiler.c_str(), argv.data());
        const std::string message =
            "Could not run " + compiler + ": " + std::strerror(errno) + "\n";
        ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
        (void)ignored;
        _exit(127);
    }
    int status = 0;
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
    return 1;
}

// A directory opens as a stream on Linux but cannot be read; report it like
// any other unreadable source instead of letting the scanner fail on it.
FILE* openSource(const fs::path& source) {
    FILE* file = std::fopen(source.c_str(), "r");
    struct stat status;
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

fs::path dumpPath(const fs::path& source, const std::string& suffix) {
    return fs::path(source.stem().string() + suffix);
}

bool openDumpFile(const fs::path& path, std::ofstream& output) {
    output.open(path, std::ios::out | std::ios::trunc);
    if (!output) {
        std::cerr << "Could not open " << quoted(path) << " for writing.\n";
        return false;
    }
    return true;
}

bool dumpAst(const fs::path& path) {
    std::ofstream output;
    if (!openDumpFile(path, output)) {
        return false;
    }
    ast->printJSON(output, 0);
    output << '\n';
    if (!output) {
        std::cerr << "Could not write " << quoted(path) << ".\n";
        return false;
    }
    std::cout << "AST written to " << quoted(path) << ".\n";
    return true;
}

bool dumpIrProgram(const IRProgram& program, const fs::path& path) {
    std::ofstream output;
    if (!openDumpFile(path, output)) {
        return false;
    }
    program.print(output);
    if (!output) {
        std::cerr << "Could not write " << quoted(path) << ".\n";
        return false;
    }
    std::cout << "VornIR written to " << quoted(path) << ".\n";
    return true;
}

// Lowering, code generation and the native build; internal errors of these
// stages arrive as exceptions and are reported once, by the caller.
int buildExecutable(const Options& options, const std::string& nativeCompiler,
                    const fs::path& runtime) {
    VornIR irGenerator;
    const IRProgram& lowered = irGenerator.analyze(ast);
    IRProgram optimized;
    if (options.optimize) {
        optimized = Optimizer::optimizeProgram(lowered);
    }
    const IRProgram& program = options.optimize ? optimized : lowered;
    if (options.dumpIr && !dumpIrProgram(program, dumpPath(options.source, ".ir"))) {
        return 1;
    }

    std::unique_ptr<TemporaryAssembly> temporaryAssembly;
    fs::path assemblyPath;
    if (options.dumpAssembly) {
        assemblyPath = dumpPath(options.source, ".s");
    } else {
        temporaryAssembly = std::make_unique<TemporaryAssembly>();
        assemblyPath = temporaryAssembly->path();
    }
    {
        std::ofstream output;
        if (!openDumpFile(assemblyPath, output)) {
            return 1;
        }
        CodeGenerator generator(symbolTable);
        generator.setOptimize(options.optimize);
        generator.generate(program, output);
        output.flush();
        if (!output) {
            throw std::runtime_error("could not write assembly file");
        }
    }
    if (options.dumpAssembly) {
        std::cout << "Assembly written to " << quoted(assemblyPath) << ".\n";
    }
    const int result = runNativeCompiler(nativeCompiler, assemblyPath, runtime, options.output);
    if (result != 0) {
        std::cerr << "Native compilation failed.\n";
        return result;
    }
    return 0;
}

int compileOnThisStack(const Options& options, const char* compilerExecutable);

struct CompileCall {
    const Options& options;
    const char* compilerExecutable;
    int status;
};

void* compileOnThread(void* argument) {
    auto* call = static_cast<CompileCall*>(argument);
    call->status = compileOnThisStack(call->options, call->compilerExecutable);
    return nullptr;
}

} // namespace

// Every stage walks the tree recursively, and the parser accepts nesting
// thousands of levels deep; a large stack keeps such sources from
// overflowing it.
int compile(const Options& options, const char* compilerExecutable) {
    constexpr std::size_t STAGE_STACK_SIZE = std::size_t(512) << 20;
    CompileCall call{options, compilerExecutable, 1};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) == 0 &&
        pthread_attr_setstacksize(&attributes, STAGE_STACK_SIZE) == 0 &&
        pthread_create(&thread, &attributes, compileOnThread, &call) == 0) {
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        return call.status;
    }
    return compileOnThisStack(options, compilerExecutable);
}

namespace {

int compileOnThisStack(const Options& options, const char* compilerExecutable) {
    std::string nativeCompiler = findProgram("gcc");
    if (nativeCompiler.empty()) {
        nativeCompiler = findProgram("clang");
    }
    if (nativeCompiler.empty()) {
        std::cerr << "No native compiler found (install gcc or clang).\n";
        return 1;
    }
    const fs::path runtime = findRuntime(compilerExecutable);
    if (runtime.empty()) {
        std::cerr << "Could not find codegen/runtime.o relative to vorncc.\n";
        return 1;
    }

    Error::setSourceFile(options.source.string());
    yyin = openSource(options.source);
    if (!yyin) {
        std::perror(options.source.c_str());
        return 1;
    }
    const int parseResult = yyparse();
    std::fclose(yyin);
    yyin = nullptr;
    if (parseResult != 0 || Error::hasErrors() || !ast) {
        return 1;
    }
    if (options.dumpParserAst && !dumpAst(dumpPath(options.source, ".ast.json"))) {
        return 1;
    }

    SemanticAnalyzer analyzer(symbolTable);
    analyzer.analyze(ast);
    if (Error::hasErrors()) {
        return 1;
    }
    if (options.dumpSemanticAst && !dumpAst(dumpPath(options.source, ".semantic.json"))) {
        return 1;
    }

    try {
        const int result = buildExecutable(options, nativeCompiler, runtime);
        if (result != 0) {
            return result;
        }
    } catch (const std::exception& error) {
        std::cerr << "Compilation error: " << error.what() << '\n';
        return 1;
    }
    std::cout << "Compiled " << quoted(options.source) << " to " << quoted(options.output)
              << ".\n";
    return 0;
}

} // namespace
} // namespace CompilerDriver
