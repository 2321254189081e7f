// Frame planning: every name of a function gets a fixed 8-byte slot (an
// array 8 bytes per element), and every operand the slot of its name.
#include "codegen/codeGenerator.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory_resource>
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

// The slots in byte-wise order of their names, as std::string orders them.
// Most names of a function are temporaries that differ in their first
// eight bytes, so most comparisons are of two numbers.
template <typename Slot>
std::vector<Slot*> slotsInNameOrder(std::vector<Slot>& slots) {
    std::vector<std::pair<std::uint64_t, Slot*>> keyed;
    keyed.reserve(slots.size());
    for (Slot& slot : slots) {
        keyed.emplace_back(leadingBytes(slot.name), &slot);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
        if (left.first != right.first) {
            return left.first < right.first;
        }
        return left.second->name < right.second->name;
    });
    std::vector<Slot*> ordered;
    ordered.reserve(keyed.size());
    for (const auto& [bytes, slot] : keyed) {
        ordered.push_back(slot);
    }
    return ordered;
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
        // The first symbol of each name, as the symbol table's lookup gives it.
        if (const std::vector<Symbol*>* scope = generator.symbolTable.symbolsOf(context.name)) {
            for (const Symbol* symbol : *scope) {
                symbols.emplace(symbol->getName(), symbol);
                declaresIrWords = declaresIrWords || isIrWord(symbol->getName());
            }
        }
        // The keywords the function does not declare name nothing; one
        // look-up of a new word then tells both apart.
        for (std::string_view keyword : KEYWORDS) {
            symbols.emplace(keyword, nullptr);
        }
        // Rarely more than one new name per instruction.
        slotsByName.reserve(generator.instructions.size());
    }

    void claimNames(StructuredInstruction& instruction) {
        if (declaresIrWords) {
            formWords(instruction, [this](std::string_view word) {
                // A block's name is a string made for the call: a word not
                // yet a key is kept, so that the key outlives it.
                if (!slotsByName.contains(word)) {
                    claim(madeWords.emplace_back(word));
                }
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
        case IROperandKind::Element:
            operand.slot = claim(operand.arrayName);
            claim(operand.index.front());
            break;
        default:
            break;
        }
    }

    // Only an identifier names a value: an operand's other texts are no
    // operand. Every key is an identifier, so only a new word is tested.
    enum class NameCheck { IdentifiersOnly, None };

    // The slot of a word that names a value, made when it is first seen. A
    // name seen before costs one look-up.
    std::optional<std::uint32_t> claim(std::string_view word, NameCheck check = NameCheck::None) {
        const auto number = static_cast<std::uint32_t>(context.slots.size());
        const auto [entry, isNew] = slotsByName.try_emplace(word, number);
        if (!isNew) {
            return entry->second;
        }
        if (check == NameCheck::IdentifiersOnly && !isIdentifier(word)) {
            slotsByName.erase(entry);
            return std::nullopt;
        }
        const auto found = symbols.find(word);
        const Symbol* symbol = found == symbols.end() ? nullptr : found->second;
        if (!symbol && (found != symbols.end() || isBlockName(word))) {
            slotsByName.erase(entry);
            return std::nullopt;
        }
        FrameSlot& slot = context.slots.emplace_back();
        slot.name = word;
        if (symbol) {
            slot.declaredType = generator.typeName(symbol->getType());
            if (symbol->isArraySymbol()) {
                slot.arrayLength = symbol->getArraySize();
                if (slot.arrayLength < 1) {
                    throw std::runtime_error("array has no positive compile-time size: " +
                                             slot.name);
                }
            }
        }
        return number;
    }

    CodeGenerator& generator;
    FunctionContext& context;
    // By name: the function's symbols, and nullptr for the IR's keywords
    // that it does not declare.
    NameTable<const Symbol*> symbols;
    // The map's nodes come from one arena, released all at once when the
    // planning ends, instead of one allocation per name.
    std::pmr::monotonic_buffer_resource nodes;
    // Each key is a view into the structured instructions, which stay where
    // they are while the frame is planned, or into madeWords.
    std::pmr::unordered_map<std::string_view, std::uint32_t> slotsByName{&nodes};
    std::deque<std::string> madeWords;
    bool declaresIrWords = false;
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
    for (FrameSlot* slot : slotsInNameOrder(context.slots)) {
        offset += std::int64_t{8} * std::max(slot->arrayLength, 1);
        // Every slot must be reachable as a 32-bit displacement from %rbp,
        // and the frame reserved with one 32-bit immediate.
        if (offset > MAX_FRAME_SIZE) {
            throw std::runtime_error("stack frame too large in function " + context.name);
        }
        slot->offset = static_cast<int>(-offset);
        slot->address = std::to_string(slot->offset);
        slot->address += "(%rbp)";
    }
    context.frameSize = alignTo(static_cast<int>(offset), 16);
}

std::string_view CodeGenerator::typeName(std::string_view type) {
    if (const auto known = typeNames.find(type); known != typeNames.end()) {
        return *known;
    }
    return *typeNames.emplace(type).first;
}
