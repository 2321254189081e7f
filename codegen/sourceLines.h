#pragma once

// Source lines in the assembly: with -g a .loc entry before the code of each
// line, and always a table from the instructions that can trap to their
// lines, with the source's name, so that a runtime error names its line.
#include "codegen/assemblyWriter.h"
#include "codegen/machineCode.h"

#include "shared/vornir-cfg/ir-structured.h"

#include <cstdint>
#include <string_view>
#include <vector>

class SourceLines {
public:
    explicit SourceLines(MachineCode& code) : code(code) {}

    // Whether .loc entries are written (-g).
    void setEntries(bool value) { entries = value; }
    // A new module: no trap sites yet.
    void clear();

    // The prologue belongs to the function's own line.
    void startFunction(int line);
    // The line of the instruction about to be selected.
    void note(const StructuredInstruction& instruction);
    // The line of the instruction being selected (the last one a .loc
    // named, with -g).
    int current() const { return currentLine; }
    // The next trap site's number, .Ltrap<number>, on the current line.
    std::int64_t trapSite();
    // An out-of-bounds exit names the source.
    void noteSourceNamed() { namesSource = true; }

    // vorn.source and vorn.traps, in read-only data.
    void writeTables(AssemblyWriter& writer, std::string_view sourceName) const;

private:
    MachineCode& code;
    bool entries = false;
    int currentLine = 0;
    // Whether the function's first line entry after its prologue is still
    // to be written.
    bool bodyLinePending = false;
    // By trap site (.Ltrap<N>): its source line.
    std::vector<int> trapLines;
    bool namesSource = false;
};
