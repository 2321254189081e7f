#include "codegen/sourceLines.h"

#include "codegen/textHelpers.h"

#include <string>

void SourceLines::clear() {
    currentLine = 0;
    bodyLinePending = false;
    trapLines.clear();
    namesSource = false;
}

// The parameters are stored as part of the prologue. The first line entry
// after them is written even when the body starts on the function's own
// line: a debugger puts a breakpoint on the function at its second entry,
// once the arguments are where their descriptions say.
void SourceLines::note(const StructuredInstruction& instruction) {
    const int line = instruction.line;
    if (instruction.form == IRForm::IntegerParameter ||
        instruction.form == IRForm::DoubleParameter || line <= 0 ||
        (line == currentLine && !bodyLinePending)) {
        return;
    }
    currentLine = line;
    bodyLinePending = false;
    if (entries) {
        code.push_back(::instruction(Opcode::Loc, immediate(line)));
    }
}

void SourceLines::startFunction(int line) {
    currentLine = line;
    bodyLinePending = true;
    if (entries && line > 0) {
        code.push_back(::instruction(Opcode::Loc, immediate(line)));
    }
}

// Placed just before an instruction that may trap (idivq): the runtime's
// fault handler finds the faulting address in the table.
std::int64_t SourceLines::trapSite() {
    trapLines.push_back(currentLine);
    return static_cast<std::int64_t>(trapLines.size() - 1);
}

// vorn.source is the source's name; vorn.traps the number of trap sites,
// then for each its address (relative to the entry itself, so the table
// needs no relocation in a position-independent executable) and its line.
// The names are not C identifiers, so no Vorn function can take them. A
// module that cannot fail either way has neither, and the runtime's weak
// references read as null.
void SourceLines::writeTables(AssemblyWriter& writer, std::string_view sourceName) const {
    if (namesSource || !trapLines.empty()) {
        writer.write("\t.section .rodata\n");
        writer.line({".globl vorn.source"});
        writer.line({".hidden vorn.source"});
        writer.placeLabel("vorn.source");
        writer.line({".string \"", escapeAssemblyString(std::string(sourceName)), "\""});
    }
    if (!trapLines.empty()) {
        writer.line({".p2align 2"});
        writer.line({".globl vorn.traps"});
        writer.line({".hidden vorn.traps"});
        writer.placeLabel("vorn.traps");
        writer.line({".long ", std::to_string(trapLines.size())});
        for (std::size_t site = 0; site < trapLines.size(); ++site) {
            writer.line({".long .Ltrap", std::to_string(site), " - ."});
            writer.line({".long ", std::to_string(trapLines[site])});
        }
    }
}
