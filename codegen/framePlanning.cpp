// Frame planning: every name of a function gets a fixed 8-byte slot (an
// array 8 bytes per element), and every operand the slot of its name; the
// string pool gets each literal on the way.
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <memory_resource>
#include <span>
#include <unordered_map>
#include <stdexcept>

namespace {

// Words of the IR itself: they never name a value unless the program
// declares them, as it declares goto in `int goto = 1;`.
constexpr std::array<std::string_view, 21> KEYWORDS = {
    "arg",         "boolean",     "call",        "character",      "double",
    "false",       "goto",        "if",          "int",            "param",
    "return",      "string",      "true",        "void",           "inttodouble",
    "inttochar",   "chartoint",   "inttostring", "doubletostring", "booltostring",
    "chartostring"};

// "B" followed by one or more decimal digits.
bool isBlockName(std::string_view word) {
    return word.size() >= 2 && word[0] == 'B' &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIrWord(std::string_view word) {
    return isBlockName(word) || std::find(KEYWORDS.begin(), KEYWORDS.end(), word) != KEYWORDS.end();
}

bool isIdentifier(std::string_view text) {
    return !text.empty() && isIdentifierStart(text[0]) &&
           std::all_of(text.begin(), text.end(), [](char c) { return isWordChar(c); });
}

// A name's first eight bytes as one number, the first byte highest and
// missing bytes zero. Names whose numbers differ are in the same byte-wise
// order as their numbers; only names that share those bytes need comparing
// in full.
std::uint64_t leadingBytes(std::string_view name) {
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        bytes = bytes << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    }
    return bytes;
}

// Slot numbers sorted by their names, as std::string orders them. Most
// names differ in their first eight bytes, so most comparisons are of two
// numbers.
template <typename Slot>
void sortByName(std::vector<std::uint32_t>& numbers, const std::vector<Slot>& slots) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
    keyed.reserve(numbers.size());
    for (std::uint32_t number : numbers) {
        keyed.emplace_back(leadingBytes(slots[number].name), number);
    }
    std::sort(keyed.begin(), keyed.end(), [&slots](const auto& left, const auto& right) {
        if (left.first != right.first) {
            return left.first < right.first;
        }
        return slots[left.second].name < slots[right.second].name;
    });
    numbers.clear();
    for (const auto& [bytes, number] : keyed) {
        numbers.push_back(number);
    }
}

// The slots of temporaries, by temporary number, in byte-wise order of
// their names: 0, then 1, 10, 100, ..., 11, ..., 2, ..., so no names are
// compared. From each number the walk goes to its first extension by a
// digit, or else to the next number that does not begin with it.
void temporariesInNameOrder(std::span<const std::optional<std::uint32_t>> temporaries,
                            std::vector<std::uint32_t>& ordered) {
    if (temporaries.empty()) {
        return;
    }
    if (temporaries[0]) {
        ordered.push_back(*temporaries[0]);
    }
    const std::size_t last = temporaries.size() - 1;
    std::size_t number = 1;
    for (std::size_t visited = 0; visited < last; ++visited) {
        if (temporaries[number]) {
            ordered.push_back(*temporaries[number]);
        }
        if (number * 10 <= last) {
            number *= 10;
            continue;
        }
        while (number % 10 == 9 || number + 1 > last) {
            number /= 10;
        }
        ++number;
    }
}

// The IR's own words in an instruction's text: they name a value only in a
// function that declares them.
template <typename Visit>
void formWords(const StructuredInstruction& instruction, Visit visit) {
    switch (instruction.form) {
    case IRForm::IntegerParameter:
        visit("param");
        visit(instruction.type);
        break;
    case IRForm::DoubleParameter:
        visit("param");
        visit("double");
        break;
    case IRForm::Argument:
        visit("arg");
        break;
    case IRForm::CallWithResult:
    case IRForm::Call:
        visit("call");
        break;
    case IRForm::ConditionalJump:
        visit("if");
        [[fallthrough]];
    case IRForm::Jump:
        visit("goto");
        visit("B" + std::to_string(instruction.target));
        break;
    case IRForm::Return:
    case IRForm::ReturnValue:
        visit("return");
        break;
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        visit(instruction.op);
        break;
    default:
        break;
    }
}

} // namespace

// Gives each name of a function a slot the first time it is seen, and each
// operand the slot of its name.
class CodeGenerator::FramePlanning {
public:
    FramePlanning(CodeGenerator& generator, FunctionContext& context)
        : generator(generator), context(context) {
        // The temporaries, most of a function's names, have a table of their
        // own; `names` grows with the other words as they are seen.
        temporaries.resize(generator.instructions.size() + 1);
        // The first symbol of each name, as the symbol table's lookup gives
        // it. A symbol's name is a copy, kept in the context so that the key
        // and the slot name outlive it.
        if (const std::vector<Symbol*>* scope = generator.symbolTable.symbolsOf(context.name)) {
            for (const Symbol* symbol : *scope) {
                const std::string& name = context.madeNames.emplace_back(symbol->getName());
                names.try_emplace(name, Name{symbol, std::nullopt, false});
                declaresIrWords = declaresIrWords || isIrWord(name);
                temporariesUndeclared = temporariesUndeclared && !temporaryNumber(name);
            }
        }
        // The keywords the function does not declare name nothing.
        for (std::string_view keyword : KEYWORDS) {
            names.try_emplace(keyword, Name{nullptr, std::nullopt, true});
        }
    }

    void claimNames(StructuredInstruction& instruction) {
        if (declaresIrWords) {
            formWords(instruction, [this](std::string_view word) {
                // A block's name is a string made for the call: a word not
                // yet a key is kept, so that the key outlives it.
                const auto found = names.find(word);
                claim(found == names.end() ? std::string_view(context.madeNames.emplace_back(word))
                                           : found->first);
            });
        }
        if (instruction.form == IRForm::Call || instruction.form == IRForm::CallWithResult) {
            claim(instruction.callee);
        }
        claim(instruction.destination);
        claim(instruction.left);
        claim(instruction.right);
    }

private:
    void claim(IROperand& operand) {
        switch (operand.kind) {
        case IROperandKind::Name:
            // An unused operand has no text.
            if (!operand.text.empty()) {
                operand.slot = claim(operand.text, NameCheck::IdentifiersOnly);
            }
            break;
        case IROperandKind::True:
        case IROperandKind::False:
            operand.slot = claim(operand.text);
            break;
        case IROperandKind::Element: {
            operand.slot = claim(operand.arrayName);
            IROperand index = operand.indexOperand();
            claim(index);
            operand.index.slot = index.slot;
            operand.index.poolNumber = index.poolNumber;
            break;
        }
        // The walk meets every literal in the order the pool numbers them,
        // so the pool is filled here rather than by a walk of its own.
        case IROperandKind::String:
            operand.poolNumber = generator.pools.internString(operand.text);
            break;
        default:
            break;
        }
    }

    // Only an identifier names a value: an operand's other texts are no
    // operand. Every symbol is an identifier, so only a new word is tested.
    enum class NameCheck { IdentifiersOnly, None };

    // What is known of a word: its symbol, if the function declares it, and
    // its slot once it has been seen naming a value.
    struct Name {
        const Symbol* symbol = nullptr;
        std::optional<std::uint32_t> slot;
        // A keyword the function does not declare, or a block's name.
        bool namesNothing = false;
    };

    // The slot of a word that names a value, made when it is first seen. A
    // name costs one look-up: the symbols are keys of the same table. The
    // lowering's temporaries cost none: they are found by their number.
    std::optional<std::uint32_t> claim(std::string_view word, NameCheck check = NameCheck::None) {
        if (std::optional<std::uint32_t>* temporary = temporarySlot(word)) {
            if (!*temporary) {
                *temporary = newSlot(word, nullptr);
                const auto number = static_cast<std::size_t>(temporary - temporaries.data());
                temporaryEnd = std::max(temporaryEnd, number + 1);
            }
            return *temporary;
        }
        const auto [entry, isNew] = names.try_emplace(word);
        Name& name = entry->second;
        if (name.slot || name.namesNothing) {
            return name.slot;
        }
        if (isNew && check == NameCheck::IdentifiersOnly && !isIdentifier(word)) {
            names.erase(entry);
            return std::nullopt;
        }
        if (!name.symbol && isBlockName(word)) {
            name.namesNothing = true;
            return std::nullopt;
        }
        name.slot = newSlot(word, name.symbol);
        return name.slot;
    }

    // The entry of a temporary of the lowering ("_t" and a number without
    // leading zeros), if the function declares no name of that form and
    // the number is no larger than the function's count of instructions
    // makes likely; nullptr for any other word.
    std::optional<std::uint32_t>* temporarySlot(std::string_view word) {
        if (!temporariesUndeclared) {
            return nullptr;
        }
        const std::optional<std::size_t> number = temporaryNumber(word);
        if (!number || *number > 2 * generator.instructions.size() + 16) {
            return nullptr;
        }
        if (*number >= temporaries.size()) {
            temporaries.resize(*number + 1);
        }
        return &temporaries[*number];
    }

    static std::optional<std::size_t> temporaryNumber(std::string_view word) {
        if (word.size() < 3 || word.size() > 11 || !word.starts_with("_t") ||
            (word[2] == '0' && word.size() > 3)) {
            return std::nullopt;
        }
        std::size_t number = 0;
        const char* end = word.data() + word.size();
        const auto result = std::from_chars(word.data() + 2, end, number);
        if (result.ec != std::errc() || result.ptr != end) {
            return std::nullopt;
        }
        return number;
    }

    std::uint32_t newSlot(std::string_view word, const Symbol* symbol) {
        const auto number = static_cast<std::uint32_t>(context.slots.size());
        FrameSlot& slot = context.slots.emplace_back();
        slot.name = word;
        if (symbol) {
            slot.declaredType = generator.typeName(symbol->getType());
            if (symbol->isArraySymbol()) {
                slot.arrayLength = symbol->getArraySize();
                if (slot.arrayLength < 1) {
                    throw std::runtime_error("array has no positive compile-time size: " +
                                             std::string(slot.name));
                }
            }
        }
        return number;
    }

public:
    // Every slot's number in byte-wise order of the names. The temporaries
    // are already in order by their numbers; the other names are sorted
    // and the two orders merged.
    std::vector<std::uint32_t> slotsInNameOrder() const {
        std::vector<std::uint32_t> others;
        for (const auto& [word, name] : names) {
            if (name.slot) {
                others.push_back(*name.slot);
            }
        }
        sortByName(others, context.slots);
        std::vector<std::uint32_t> ordered;
        ordered.reserve(context.slots.size());
        // Only up to the highest number seen.
        temporariesInNameOrder(std::span(temporaries.data(), temporaryEnd), ordered);
        return merged(ordered, others);
    }

    // Two lists of slot numbers in name order as one. The other names are
    // few: each is put in its place by a binary search of the temporaries.
    std::vector<std::uint32_t> merged(const std::vector<std::uint32_t>& temporaries,
                                      const std::vector<std::uint32_t>& others) const {
        const auto byName = [this](std::uint32_t left, std::uint32_t right) {
            return context.slots[left].name < context.slots[right].name;
        };
        std::vector<std::uint32_t> all;
        all.reserve(temporaries.size() + others.size());
        auto from = temporaries.begin();
        for (std::uint32_t other : others) {
            const auto place = std::lower_bound(from, temporaries.end(), other, byName);
            all.insert(all.end(), from, place);
            all.push_back(other);
            from = place;
        }
        all.insert(all.end(), from, temporaries.end());
        return all;
    }

private:
    CodeGenerator& generator;
    FunctionContext& context;
    // The map's nodes come from one arena, released all at once when the
    // planning ends, instead of one allocation per name.
    std::pmr::monotonic_buffer_resource nodes;
    // By word: the function's symbols, the IR's keywords and every word
    // seen. Each key is a view into the structured instructions, which stay
    // where they are while the function is written, or into the context's
    // madeNames.
    std::pmr::unordered_map<std::string_view, Name> names{&nodes};
    // By number: the slots of the temporaries seen so far.
    std::vector<std::optional<std::uint32_t>> temporaries;
    // One past the highest temporary number seen.
    std::size_t temporaryEnd = 0;
    bool declaresIrWords = false;
    bool temporariesUndeclared = true;
};

// Slots run downward from -8(%rbp) in byte-wise name order; an array's offset
// is that of element 0, its lowest address.
void CodeGenerator::planFrame(FunctionContext& context) {
    // Rarely more than one new name per instruction.
    context.slots.reserve(instructions.size());
    FramePlanning planning(*this, context);
    for (StructuredInstruction& instruction : instructions) {
        planning.claimNames(instruction);
    }
    std::int64_t offset = 0;
    for (std::uint32_t number : planning.slotsInNameOrder()) {
        FrameSlot* slot = &context.slots[number];
        offset += std::int64_t{8} * std::max(slot->arrayLength, 1);
        // Every slot must be reachable as a 32-bit displacement from %rbp,
        // and the frame reserved with one 32-bit immediate.
        if (offset > MAX_FRAME_SIZE) {
            throw std::runtime_error("stack frame too large in function " + context.name);
        }
        slot->offset = static_cast<int>(-offset);
    }
    context.frameSize = alignTo(static_cast<int>(offset), 16);
}

std::string_view CodeGenerator::typeName(std::string_view type) {
    if (const auto known = typeNames.find(type); known != typeNames.end()) {
        return *known;
    }
    return *typeNames.emplace(type).first;
}
