// The command-line grammar: one .vn source, an optional -o, the dump flags,
// -O, -g and -W.
#include "driver/compilerDriver.h"

#include <string>

namespace CompilerDriver {

void printUsage(const char* program, std::ostream& output) {
    output << "Usage: " << program << " <source.vn> [-o output] [dump-options]\n"
           << "Dump options:\n"
           << "  --ast-dump           Write <source>.ast.json\n"
           << "  --ast-semantic-dump  Write <source>.semantic.json\n"
           << "  --ir-dump            Write <source>.ir\n"
           << "  --asm-dump           Write <source>.s\n"
           << "  -O                   Optimise the generated code\n"
           << "  -g                   Write debugging information\n"
           << "  --cfg-dump           Write <source>.dot\n"
           << "  --explore            Write <source>.html\n"
           << "  -W                   Report warnings\n";
}

// Flags may come in any order and be repeated, but a second source or a second -o is refused. It
// prints nothing itself on failure.
bool parseOptions(int argc, char** argv, Options& options) {
    bool haveSource = false;
    bool haveOutput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o") {
            // Refuses a repeated -o and one that is the last argument, with no path after it.
            if (haveOutput || i + 1 >= argc) {
                return false;
            }
            // The next argument is taken whatever it looks like, so "-o -g" names the output "-g".
            // Advancing i keeps it from being read again as a flag or source.
            options.output = argv[++i];
            haveOutput = true;
        } else if (argument == "--ast-dump") {
            options.dumpParserAst = true;
        } else if (argument == "--ast-semantic-dump") {
            options.dumpSemanticAst = true;
        } else if (argument == "--ir-dump") {
            options.dumpIr = true;
        } else if (argument == "--asm-dump") {
            options.dumpAssembly = true;
        } else if (argument == "--cfg-dump") {
            options.dumpCfg = true;
        } else if (argument == "--explore") {
            options.explore = true;
        } else if (argument == "-O") {
            options.optimize = true;
        } else if (argument == "-g") {
            options.debugInfo = true;
        } else if (argument == "-W") {
            options.warnings = true;
        } else {
            // An empty argument is not an unknown flag; it goes on as a source and then fails the
            // extension test.
            if (!argument.empty() && argument[0] == '-') {
                return false;
            }
            if (haveSource) {
                return false;
            }
            options.source = argument;
            haveSource = true;
        }
    }
    // The comparison is case-sensitive, so a.VN is refused. So is a file named just .vn, since a
    // leading dot starts a name, not an extension.
    if (!haveSource || options.source.extension() != ".vn") {
        return false;
    }
    if (!haveOutput) {
        // Works on a copy, leaving the source path intact. src/a.vn gives src/a, beside the
        // source, whereas dumps go to the current directory.
        options.output = std::filesystem::path(options.source).replace_extension();
    }
    // Only an explicit empty path after -o can fail here.
    return !options.output.empty();
}

} // namespace CompilerDriver
