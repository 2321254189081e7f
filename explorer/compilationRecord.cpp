/*
 * Compiles a source held in memory and records what the stages produce: the tree, the lowered
 * program, the assembly and the diagnostics. recordCompilation passes hooks to compileInProcess
 * that fill the record as the stages report, so after a failure it still holds what was reached,
 * with a flag for each such stage. Standard error is captured for the length of that call.
 */
#include "explorer/compilationRecord.h"

#include "driver/compilation.h"
#include "explorer/displayText.h"
#include "shared/ast/node.h"
#include "shared/ast/treeWalk.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

namespace Explorer {
namespace {

// Escapes only the kind of quote in use: between double quotes, a double quote gets a backslash
// and a single quote stays as it is.
std::string quotedLiteral(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c == quote) {
                out += '\\';
            }
            out += c;
            break;
        }
    }
    return displayText(out + quote);
}

std::string shownValue(const Node& node) {
    if (node.getKind() == "StringLiteral") {
        return quotedLiteral(node.getStringValue(), '"');
    }
    if (node.getKind() == "CharacterLiteral") {
        return quotedLiteral(node.valueAsString(), '\'');
    }
    return node.hasValue() ? displayText(node.valueAsString()) : std::string();
}

// Flattens the tree into a list in which each node knows its parent's index. open_ holds the nodes
// entered but not yet left, so its last element is the parent of the next one. For a root with two
// leaves, the root is 0 with parent -1; leaf 1 is popped on leaving, so leaf 2 also gets parent 0.
class TreeRecorder {
public:
    explicit TreeRecorder(TreeRecord& tree) : tree_(tree) {}

    std::span<Node* const> enter(const TreeStep& step) {
        const Node& node = *step.node;
        const int parent = open_.empty() ? -1 : open_.back();
        open_.push_back(static_cast<int>(tree_.nodes.size()));
        tree_.nodes.push_back({indexOf(node.getKind(), tree_.kinds, kinds_),
                               indexOf(node.getSemanticType(), tree_.types, types_),
                               node.getLine(), parent, shownValue(node)});
        return node.getChildren();
    }
    void leave(const TreeStep&, std::span<Node* const>) { open_.pop_back(); }

private:
    static int indexOf(const std::string& text, std::vector<std::string>& texts,
                       std::map<std::string, int>& indices) {
        // emplace changes nothing for a text seen before, so repeats share the first index. The
        // map is keyed by the raw text, while the table gets the form for display.
        const auto [at, added] = indices.emplace(text, static_cast<int>(texts.size()));
        if (added) {
            texts.push_back(displayText(text));
        }
        return at->second;
    }

    TreeRecord& tree_;
    std::vector<int> open_;
    std::map<std::string, int> kinds_;
    // The empty type is preset to index 0 and is therefore never pushed; entry 0 of tree_.types
    // has to be there before the walk starts.
    std::map<std::string, int> types_{{"", 0}};
};

// Every hook here that returns a verdict returns true, so recording does not end the compilation.
// Each flag is set after its data is in place; without recordTree, `analysed` is still set but the
// tree is left alone.
class RecordingHooks : public CompilerDriver::StageHooks {
public:
    RecordingHooks(CompilationRecord& record, bool recordTree)
        : record_(record), recordTree_(recordTree) {}

    bool analysed(const Node& program) override {
        if (recordTree_) {
            TreeRecorder recorder(record_.tree);
            walkTree(const_cast<Node*>(&program), recorder);
        }
        record_.analysed = true;
        return true;
    }
    bool lowered(const IRProgram& program) override {
        record_.program = program;
        record_.lowered = true;
        return true;
    }
    std::ostream* assemblyOutput() override { return &assembly_; }
    bool assemblyGenerated() override {
        // The text gathers in a stream of the hooks' own and enters the record only here, so
        // assembly broken off midway never shows up in it.
        record_.assembly = assembly_.str();
        record_.assembled = true;
        return true;
    }

private:
    CompilationRecord& record_;
    const bool recordTree_;
    std::ostringstream assembly_;
};

// Standard error goes into `into` while this lives.
class CapturedErrors {
public:
    // rdbuf installs the new buffer and returns the old one, which the destructor puts back;
    // `into` must outlive this object.
    explicit CapturedErrors(std::ostringstream& into) : previous_(std::cerr.rdbuf(into.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;

private:
    std::streambuf* previous_;
};

} // namespace

CompilationRecord recordCompilation(const std::string& source, const std::string& sourcePath,
                                    const RecordOptions& options) {
    CompilationRecord record;
    RecordingHooks hooks(record, options.recordTree);
    // fmemopen takes no empty buffer on every C library; an empty source
    // reads as /dev/null does.
    FILE* input = source.empty()
                      ? std::fopen("/dev/null", "r")
                      : fmemopen(const_cast<char*>(source.data()), source.size(), "r");
    if (!input) {
        record.diagnostics = "Could not read the source again for the explorer page.\n";
        return record;
    }
    std::ostringstream errors;
    {
        // The inner block restores standard error as soon as the compilation returns, or by
        // unwinding if it throws.
        const CapturedErrors captured(errors);
        record.status = CompilerDriver::compileInProcess(input, sourcePath, hooks,
                                                         {.optimize = options.optimize,
                                                          .debugInfo = true});
    }
    std::fclose(input);
    record.diagnostics = errors.str();
    return record;
}

} // namespace Explorer
