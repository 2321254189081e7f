// Frame planning and operand typing: every name of a function gets a fixed
// 8-byte slot (an array 8 bytes per element), and every operand text a
// semantic type that picks the integer, string or double code path.
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <utility>
#include <stdexcept>

namespace {

// Words of the IR itself: they never name a value.
constexpr std::array<std::string_view, 21> KEYWORDS = {
    "arg",         "boolean",     "call",        "character",      "double",
    "false",       "goto",        "if",          "int",            "param",
    "return",      "string",      "true",        "void",           "inttodouble",
    "inttochar",   "chartoint",   "inttostring", "doubletostring", "booltostring",
    "chartostring"};

// The keywords by first letter and length: most words are told apart from
// every keyword by those alone, and the rest are compared with one or two.
struct KeywordTable {
    static constexpr std::size_t LONGEST = 14;
    // For each letter and length, up to two positions in KEYWORDS, plus one.
    std::array<std::array<std::array<unsigned char, 2>, LONGEST + 1>, 26> positions{};

    constexpr KeywordTable() {
        for (std::size_t i = 0; i < KEYWORDS.size(); ++i) {
            const std::string_view keyword = KEYWORDS[i];
            auto& candidates =
                positions[static_cast<std::size_t>(keyword[0] - 'a')][keyword.size()];
            if (candidates[1] != 0) {
                throw "more than two keywords share a first letter and a length";
            }
            candidates[candidates[0] == 0 ? 0 : 1] = static_cast<unsigned char>(i + 1);
        }
    }
};

constexpr KeywordTable KEYWORD_TABLE;

// Equal words of equal length, compared a character at a time: keywords are
// short.
bool sameWord(std::string_view left, std::string_view right) {
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i]) {
            return false;
        }
    }
    return true;
}

// The position of a word in KEYWORDS, or -1.
int keywordIndex(std::string_view word) {
    if (word.size() > KeywordTable::LONGEST || word[0] < 'a' || word[0] > 'z') {
        return -1;
    }
    for (unsigned char candidate :
         KEYWORD_TABLE.positions[static_cast<std::size_t>(word[0] - 'a')][word.size()]) {
        if (candidate != 0 && sameWord(KEYWORDS[candidate - 1u], word)) {
            return candidate - 1;
        }
    }
    return -1;
}

// "B" followed by one or more decimal digits.
bool isBlockName(std::string_view word) {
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

// Character classes by table: the name scan reads every character.
struct CharacterClasses {
    std::array<bool, 256> nameStart{};
    std::array<bool, 256> word{};

    constexpr CharacterClasses() {
        for (int c = 0; c < 256; ++c) {
            nameStart[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            word[c] = nameStart[c] || (c >= '0' && c <= '9');
        }
    }
};

constexpr CharacterClasses CHARACTER_CLASSES;

bool isNameStart(char c) { return CHARACTER_CLASSES.nameStart[static_cast<unsigned char>(c)]; }

bool isWordChar(char c) { return CHARACTER_CLASSES.word[static_cast<unsigned char>(c)]; }

// The name scan: calls `visit` with each identifier of an instruction (a
// letter or "_", then letters, digits and "_") and its NameMap key, in
// order, repeats included. Literals are skipped whole, so the letters inside
// "..." or 'a' are not identifiers. Which identifiers are names is isName's
// to say.
template <typename Visit>
void identifiersIn(std::string_view text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            const std::size_t literal = literalEnd(text, at);
            if (literal != at) {
                at = literal;
                continue;
            }
        }
        if (!isNameStart(c)) {
            ++at;
            continue;
        }
        std::size_t end = at + 1;
        while (end < text.size() && isWordChar(text[end])) {
            ++end;
        }
        const std::string_view word = text.substr(at, end - at);
        visit(word, NameMap<int>::keyOf(word, text.size() - at));
        at = end;
    }
}

// An identifier is a name unless it is a word of the IR itself (a keyword
// or a block name) that the program did not declare, as it declares goto in
// `int goto = 1;`.
template <typename IsDeclared>
bool isName(std::string_view word, IsDeclared isDeclared) {
    const int keyword = keywordIndex(word);
    return (keyword < 0 && !isBlockName(word)) || isDeclared(word, keyword);
}

// Byte-wise order, as std::string orders, without a library call per
// comparison: names are short and share prefixes such as "_t".
bool isBytewiseLess(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (left[i] != right[i]) {
            return static_cast<unsigned char>(left[i]) < static_cast<unsigned char>(right[i]);
        }
    }
    return left.size() < right.size();
}

// The lowering's temporaries, "_t" and a number. No declared name can look
// like one (a program that declared one would have its variable and the
// temporary share a slot), so they are not looked up: most names of a
// function are temporaries.
bool isTemporary(std::string_view name) {
    if (name.size() < 3 || name[0] != '_' || name[1] != 't') {
        return false;
    }
    for (std::size_t i = 2; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

// The first eight bytes of a name, the first byte highest and zero-padded:
// comparing two of these orders names byte-wise as far as those bytes go.
// The name map holds them with the first byte lowest.
std::uint64_t prefixKey(const NameMap<int>& names, std::uint32_t position) {
    return __builtin_bswap64(names.keyAt(position).prefix);
}

// Every name of the function once, each with offset 0 for now, and where
// each name of each instruction was found.
template <typename IsDeclared, typename Occurrences>
void collectNames(const IRFunction& function, IsDeclared isDeclared, NameMap<int>& offsets,
                  Occurrences& occurrences) {
    std::size_t instructions = 0;
    for (const IRBasicBlock& block : function.getBlocks()) {
        instructions += block.getInstructions().size();
    }
    // About one new name per instruction at most, in practice, and a few
    // names in each.
    offsets.reserve(instructions);
    occurrences.firsts.reserve(instructions + 1);
    occurrences.all.reserve(instructions * 3);
    for (const IRBasicBlock& block : function.getBlocks()) {
        for (const IRInstruction& instruction : block.getInstructions()) {
            const std::string& text = instruction.getText();
            occurrences.firsts.push_back(static_cast<std::uint32_t>(occurrences.all.size()));
            // Offsets are kept in 32 bits: the names of a longer text are
            // found by hashing instead.
            const bool offsetsFit = text.size() <= UINT32_MAX;
            // A word already in the map is a name: only names are put there.
            identifiersIn(text, [&](std::string_view word, const NameMap<int>::Key& key) {
                std::uint32_t position = offsets.findKeyed(word, key);
                if (position == NameMap<int>::NOT_FOUND) {
                    if (!isName(word, isDeclared)) {
                        return;
                    }
                    position = offsets.insertKeyed(word, key, 0);
                }
                if (offsetsFit) {
                    occurrences.all.push_back(
                        {static_cast<std::uint32_t>(word.data() - text.data()), position});
                }
            });
        }
    }
    occurrences.firsts.push_back(static_cast<std::uint32_t>(occurrences.all.size()));
}

// The positions of the names in byte-wise order. Sorting eight-byte prefix
// keys with the position beside them decides almost every comparison with
// one integer comparison.
std::vector<std::uint32_t> byteWiseOrder(const NameMap<int>& offsets) {
    const auto& entries = offsets.all();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keys.emplace_back(prefixKey(offsets, static_cast<std::uint32_t>(i)),
                          static_cast<std::uint32_t>(i));
    }
    std::sort(keys.begin(), keys.end(), [&entries](const auto& left, const auto& right) {
        if (left.first != right.first) {
            return left.first < right.first;
        }
        return isBytewiseLess(entries[left.second].first, entries[right.second].first);
    });
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const auto& key : keys) {
        order.push_back(key.second);
    }
    return order;
}

} // namespace

// Slots run downward from -8(%rbp) in byte-wise name order; an array's offset
// is that of element 0, its lowest address. What this calls is inlined: the
// name scan and the name map run for every name.
[[gnu::flatten]] void CodeGenerator::planFrame(const IRFunction& function,
                                               FunctionContext& context) {
    // The function's symbols by name, the first of each name as the symbol
    // table's lookup gives it: planning asks about every name.
    NameMap<const Symbol*> symbols;
    if (const std::vector<Symbol*>* scope = symbolTable.symbolsOf(context.name)) {
        for (const Symbol* symbol : *scope) {
            symbols.insert(symbol->getName(), symbol);
        }
    }
    // Keywords and block names recur in nearly every instruction: each is
    // looked up once per function, a keyword by its place in KEYWORDS.
    std::array<signed char, KEYWORDS.size()> declaredKeywords;
    declaredKeywords.fill(-1);
    NameMap<bool> declaredBlockNames;
    const auto lookUp = [&symbols](std::string_view word) { return symbols.contains(word); };
    const auto isDeclared = [&](std::string_view word, int keyword) {
        if (keyword >= 0) {
            signed char& known = declaredKeywords[static_cast<std::size_t>(keyword)];
            if (known < 0) {
                known = lookUp(word) ? 1 : 0;
            }
            return known == 1;
        }
        if (const bool* known = declaredBlockNames.find(word)) {
            return *known;
        }
        return declaredBlockNames.insert(word, lookUp(word));
    };
    collectNames(function, isDeclared, context.stackOffsets, context.occurrences);
    auto& entries = context.stackOffsets.all();
    context.arrayLengths.assign(entries.size(), 0);
    context.valueTypes.assign(entries.size(), {});
    context.declaredTypes.assign(entries.size(), {});
    context.slotAddresses.resize(entries.size());
    std::int64_t offset = 0;
    for (std::uint32_t position : byteWiseOrder(context.stackOffsets)) {
        auto& [name, slot] = entries[position];
        const Symbol* const* symbol = isTemporary(name) ? nullptr : symbols.find(name);
        offset += planSlot(name, symbol ? *symbol : nullptr, position, context);
        // Every slot must be reachable as a 32-bit displacement from %rbp,
        // and the frame reserved with one 32-bit immediate.
        if (offset > MAX_FRAME_SIZE) {
            throw std::runtime_error("stack frame too large in function " + context.name);
        }
        slot = static_cast<int>(-offset);
        writeSlotAddress(slot, context.slotAddresses[position]);
    }
    context.frameSize = alignTo(static_cast<int>(offset), 16);
}

// The size of a name's slot, given its symbol if it has one; records an
// array's length and a declared type.
std::int64_t CodeGenerator::planSlot(const std::string& name, const Symbol* symbol,
                                     std::uint32_t slot, FunctionContext& context) {
    if (!symbol) {
        return 8;
    }
    const std::string_view type = typeName(context, symbol->getType());
    context.valueTypes[slot] = type;
    context.declaredTypes[slot] = type;
    if (!symbol->isArraySymbol()) {
        return 8;
    }
    const int length = symbol->getArraySize();
    if (length < 1) {
        throw std::runtime_error("array has no positive compile-time size: " + name);
    }
    context.arrayLengths[slot] = length;
    return std::int64_t{8} * length;
}

// "<offset>(%rbp)"
void CodeGenerator::writeSlotAddress(int offset, SlotAddress& address) {
    char* end = std::to_chars(address.text, address.text + sizeof address.text, offset).ptr;
    std::memcpy(end, "(%rbp)", 6);
    address.length = static_cast<std::uint8_t>(end + 6 - address.text);
}

std::string_view CodeGenerator::typeOf(std::string_view value,
                                       const FunctionContext& context) const {
    return typeOf(readOperand(value, context), context);
}

// The type of the name's symbol in the function's scope, if it has one.
// Names with a slot were looked up while planning; only the others (keywords
// and block names used as variables) need the symbol table.
bool CodeGenerator::declaredType(std::string_view name, std::uint32_t slot,
                                 const FunctionContext& context, std::string_view& type) const {
    if (slot != NO_SLOT) {
        type = context.declaredTypes[slot];
        return type.data() != nullptr;
    }
    const Symbol* symbol = symbolTable.lookup(context.name, std::string(name), 0);
    if (!symbol) {
        return false;
    }
    type = typeName(context, symbol->getType());
    return true;
}

// A lasting view of a symbol's type name.
std::string_view CodeGenerator::typeName(const FunctionContext& context, const std::string& type) {
    static constexpr std::array<std::string_view, 6> USUAL = {"int",       "double", "boolean",
                                                               "character", "string", "void"};
    for (std::string_view usual : USUAL) {
        if (usual == type) {
            return usual;
        }
    }
    for (const std::string& known : context.typeNames) {
        if (known == type) {
            return known;
        }
    }
    return context.typeNames.emplace_back(type);
}

std::string CodeGenerator::blockLabel(const FunctionContext& context, int number) const {
    return context.blockLabelPrefix + std::to_string(number);
}

// A jump or branch to block `number`, its label written without building it.
void CodeGenerator::emitJumpTo(std::string_view mnemonic, const FunctionContext& context,
                               int number) {
    emitLine(mnemonic, context.blockLabelPrefix, Decimal(number).view());
}
