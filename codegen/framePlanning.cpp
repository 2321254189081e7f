// Frame planning and operand typing: every name of a function gets a fixed
// 8-byte slot (an array 8 bytes per element), and every operand text a
// semantic type that picks the integer, string or double code path.
#include "codegen/codeGenerator.h"

#include <set>
#include <stdexcept>

namespace {

// Words of the IR itself: they never name a value.
const std::unordered_set<std::string> KEYWORDS = {
    "arg",         "boolean",     "call",        "character",      "double",
    "false",       "goto",        "if",          "int",            "param",
    "return",      "string",      "true",        "void",           "inttodouble",
    "inttochar",   "chartoint",   "inttostring", "doubletostring", "booltostring",
    "chartostring"};

bool isKeyword(const std::string& word) { return KEYWORDS.count(word) != 0; }

// "B" followed by one or more decimal digits.
bool isBlockName(const std::string& word) {
    if (word.size() < 2 || word[0] != 'B') {
        return false;
    }
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') {
            return false;
        }
    }
    return true;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isWordChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The names of an instruction, in order, repeats included. Literals are
// skipped whole, so the letters inside "..." or 'a' are not names.
std::vector<std::string> identifiersIn(const std::string& text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t literal = literalEnd(text, at);
        if (literal != at) {
            at = literal;
            continue;
        }
        if (!isLetter(text[at]) && text[at] != '_') {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && isWordChar(text[end])) {
            ++end;
        }
        std::string word = text.substr(at, end - at);
        if (!isKeyword(word) && !isBlockName(word)) {
            names.push_back(std::move(word));
        }
        at = end;
    }
    return names;
}

} // namespace

// Slots run downward from -8(%rbp) in byte-wise name order; an array's offset
// is that of element 0, its lowest address.
void CodeGenerator::planFrame(const IRFunction& function, FunctionContext& context) {
    std::set<std::string> names;
    for (const IRBasicBlock& block : function.getBlocks()) {
        for (const IRInstruction& instruction : block.getInstructions()) {
            for (std::string& name : identifiersIn(instruction.getText())) {
                names.insert(std::move(name));
            }
        }
    }
    int offset = 0;
    for (const std::string& name : names) {
        const Symbol* symbol = lookupInFunction(context, name);
        int size = 8;
        if (symbol && symbol->isArraySymbol()) {
            const int length = symbol->getArraySize();
            if (length < 1) {
                throw std::runtime_error("array has no positive compile-time size: " + name);
            }
            context.arrayLengths[name] = length;
            size = 8 * length;
        }
        offset += size;
        context.stackOffsets[name] = -offset;
        if (symbol) {
            context.valueTypes[name] = symbol->getType();
        }
    }
    context.frameSize = alignTo(offset, 16);
}

std::string CodeGenerator::typeOf(const std::string& value, const FunctionContext& context) const {
    const std::string v = trim(value);
    if (isStringLiteral(v)) {
        return "string";
    }
    if (v == "true" || v == "false") {
        return "boolean";
    }
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') {
        return "character";
    }
    if (isDoubleLiteral(v)) {
        return "double";
    }
    if (isIntegerLiteral(v)) {
        return "int";
    }
    std::string arrayName, index;
    if (parseArrayAccess(v, arrayName, index)) {
        if (const Symbol* array = lookupInFunction(context, arrayName)) {
            return array->getType();
        }
    }
    auto recorded = context.valueTypes.find(v);
    if (recorded != context.valueTypes.end()) {
        return recorded->second;
    }
    if (const Symbol* symbol = lookupInFunction(context, v)) {
        return symbol->getType();
    }
    return "int";
}

std::string CodeGenerator::blockLabel(const FunctionContext& context, int number) const {
    return ".L" + context.name + "_B" + std::to_string(number);
}

const Symbol* CodeGenerator::lookupInFunction(const FunctionContext& context,
                                              const std::string& name) const {
    return symbolTable.lookup(context.name, name, 0);
}
