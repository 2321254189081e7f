// Source lines in the assembly: with -g a .loc entry before the code of each
// line, and always a table from the instructions that can trap to their
// lines, with the source's name, so that a runtime error names its line.
#include "codegen/codeGenerator.h"

#include <filesystem>

// The parameters are stored as part of the prologue. The first line entry
// after them is written even when the body starts on the function's own
// line: a debugger puts a breakpoint on the function at its second entry,
// once the arguments are where their descriptions say.
void CodeGenerator::noteLine(const StructuredInstruction& instruction) {
    const int line = instruction.line;
    if (instruction.form == IRForm::IntegerParameter ||
        instruction.form == IRForm::DoubleParameter || line <= 0 ||
        (line == currentLine && !bodyLinePending)) {
        return;
    }
    currentLine = line;
    bodyLinePending = false;
    if (debugInfo) {
        emitLine(".loc 1 ", std::to_string(line));
    }
}

// The prologue belongs to the function's own line.
void CodeGenerator::startFunctionLines(int line) {
    currentLine = line;
    bodyLinePending = true;
    if (debugInfo && line > 0) {
        emitLine(".loc 1 ", std::to_string(line));
    }
}

// Placed just before an instruction that may trap (idivq): the runtime's
// fault handler finds the faulting address in the table.
std::string CodeGenerator::trapSiteLabel() {
    std::string label = ".Ltrap" + std::to_string(trapLines.size());
    trapLines.push_back(currentLine);
    return label;
}

// vorn.source is the source's name; vorn.traps the number of trap sites,
// then for each its address (relative to the entry itself, so the table
// needs no relocation in a position-independent executable) and its line.
// The names are not C identifiers, so no Vorn function can take them. A
// module that cannot fail either way has neither, and the runtime's weak
// references read as null.
void CodeGenerator::emitSourceTables() {
    if (namesSource || !trapLines.empty()) {
        write("\t.section .rodata\n");
        emitLine(".globl vorn.source");
        emitLine(".hidden vorn.source");
        emitLabel("vorn.source");
        emitLine(".string \"", escapeAssemblyString(sourceName), "\"");
    }
    if (!trapLines.empty()) {
        emitLine(".p2align 2");
        emitLine(".globl vorn.traps");
        emitLine(".hidden vorn.traps");
        emitLabel("vorn.traps");
        emitLine(".long ", std::to_string(trapLines.size()));
        for (std::size_t site = 0; site < trapLines.size(); ++site) {
            emitLine(".long .Ltrap", std::to_string(site), " - .");
            emitLine(".long ", std::to_string(trapLines[site]));
        }
    }
    if (debugInfo) {
        std::error_code error;
        const std::filesystem::path directory = std::filesystem::current_path(error);
        write(debugInfoSections(sourceName, directory.string(), debugFunctions));
    }
}

int CodeGenerator::functionLine(const FunctionContext& context) const {
    const Symbol* function = symbolTable.lookup(context.name, context.name, 0);
    return function ? function->getLine() : 0;
}
