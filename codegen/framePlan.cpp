#include "codegen/framePlan.h"

#include "codegen/nameTable.h"
#include "codegen/textHelpers.h"
#include "shared/vornir-cfg/ir-forms.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

namespace {

// The largest frame whose aligned size still fits a 32-bit immediate.
constexpr std::int64_t MAX_FRAME_SIZE = 0x7ffffff0;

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

// The IR's own words in an instruction as the dump spells it: a function
// that declares one of them gives it a slot wherever it is written.
template <typename Visit>
void instructionWords(const IRInstruction& instruction, Visit visit) {
    switch (instruction.operation) {
    case IROperation::Parameter:
        visit("param");
        visit(typeSpelling(instruction.type));
        break;
    case IROperation::Argument:
        visit("arg");
        break;
    case IROperation::Call:
        visit("call");
        break;
    case IROperation::ConditionalJump:
        visit("if");
        [[fallthrough]];
    case IROperation::Jump:
        visit("goto");
        visit("B" + std::to_string(instruction.target));
        break;
    case IROperation::Return:
        visit("return");
        break;
    default:
        if (const Operators::Conversion* row = conversionRow(instruction.operation)) {
            visit(row->spelling);
        }
        break;
    }
}

} // namespace

// Gives each name a slot the first time an instruction names it: its
// words, its callee, then its result and its operands.
class FramePlan::Walk {
public:
    Walk(FramePlan& plan, const IRFunction& function, const SymbolTable& symbols)
        : plan(plan), tables(function.getTables()) {
        plan.nameSlots.assign(tables.names.size(), std::nullopt);
        claimed.assign(tables.names.size(), false);
        calleeSlots.assign(tables.spellings.size(), std::nullopt);
        // The first symbol of each name, as the symbol table's lookup gives it.
        if (const std::vector<Symbol*>* scope = symbols.symbolsOf(function.getName())) {
            for (const Symbol* symbol : *scope) {
                const auto entry = declared.try_emplace(symbol->getName(), Declared{symbol, std::nullopt}).first;
                declaresIrWords = declaresIrWords || isIrWord(entry->first);
            }
        }
    }

    void claim(const IRInstruction& instruction) {
        if (declaresIrWords) {
            instructionWords(instruction, [this](std::string_view word) { claimWord(word); });
        }
        if (instruction.operation == IROperation::Call) {
            claimCallee(instruction.callee);
        }
        claim(instruction.result);
        claim(instruction.left);
        claim(instruction.right);
    }

private:
    // A symbol of the function and its slot once it has one.
    struct Declared {
        const Symbol* symbol = nullptr;
        std::optional<std::uint32_t> slot;
    };

    void claim(const IRRef& operand) {
        if (operand.kind == IRRefKind::Name) {
            claimName(operand.number);
        } else if (operand.kind == IRRefKind::Element) {
            claimName(operand.number);
            if (operand.indexKind == IRRefKind::Name) {
                claimName(operand.index);
            }
        }
    }

    // A declared name, or an identifier that is no word of the IR.
    void claimName(std::uint32_t number) {
        if (claimed[number]) {
            return;
        }
        claimed[number] = true;
        const std::string_view spelling = tables.names[number].spelling;
        if (const auto found = declared.find(spelling); found != declared.end()) {
            plan.nameSlots[number] = declaredSlot(found->second, spelling);
        } else if (isIdentifier(spelling) && !isIrWord(spelling)) {
            plan.nameSlots[number] = newSlot(spelling, nullptr);
        }
    }

    // A word of the IR names the value the function declares by it.
    void claimWord(std::string_view word) {
        if (const std::optional<std::uint32_t> name = tables.names.find(word)) {
            claimName(*name);
        } else if (const auto found = declared.find(word); found != declared.end()) {
            if (!found->second.slot) {
                declaredSlot(found->second, plan.words.emplace_back(word));
            }
        }
    }

    // A callee gets a slot as any other word does (it is never used).
    void claimCallee(std::uint32_t spelling) {
        const std::string_view callee = tables.spellings[spelling];
        if (const std::optional<std::uint32_t> name = tables.names.find(callee)) {
            claimName(*name);
        } else if (const auto found = declared.find(callee); found != declared.end()) {
            declaredSlot(found->second, callee);
        } else if (!isIrWord(callee) && !calleeSlots[spelling]) {
            calleeSlots[spelling] = newSlot(callee, nullptr);
        }
    }

    std::uint32_t declaredSlot(Declared& name, std::string_view spelling) {
        if (!name.slot) {
            name.slot = newSlot(spelling, name.symbol);
        }
        return *name.slot;
    }

    std::uint32_t newSlot(std::string_view name, const Symbol* symbol) {
        const auto number = static_cast<std::uint32_t>(plan.frameSlots.size());
        FrameSlot& slot = plan.frameSlots.emplace_back();
        slot.name = name;
        if (symbol && symbol->isArraySymbol()) {
            slot.arrayLength = symbol->getArraySize();
            if (slot.arrayLength < 1) {
                throw std::runtime_error("array has no positive compile-time size: " +
                                         std::string(name));
            }
        }
        return number;
    }

    FramePlan& plan;
    const IRFunctionTables& tables;
    NameTable<Declared> declared;
    // By name number: whether the name has been looked at.
    std::vector<bool> claimed;
    // By spelling number: the slots of callees that are no name.
    std::vector<std::optional<std::uint32_t>> calleeSlots;
    bool declaresIrWords = false;
};

FramePlan::FramePlan(const IRFunction& function, const SymbolTable& symbols) {
    Walk walk(*this, function, symbols);
    for (const IRBasicBlock& block : function.getBlocks()) {
        for (const IRInstruction& instruction : block.getInstructions()) {
            walk.claim(instruction);
        }
    }
    std::vector<std::uint32_t> order(frameSlots.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](std::uint32_t left, std::uint32_t right) {
        return frameSlots[left].name < frameSlots[right].name;
    });
    std::int64_t offset = 0;
    for (std::uint32_t number : order) {
        FrameSlot& slot = frameSlots[number];
        offset += std::int64_t{8} * std::max(slot.arrayLength, 1);
        // Every slot must be reachable as a 32-bit displacement from %rbp,
        // and the frame reserved with one 32-bit immediate.
        if (offset > MAX_FRAME_SIZE) {
            throw std::runtime_error("stack frame too large in function " + function.getName());
        }
        slot.offset = static_cast<int>(-offset);
    }
    size16 = alignTo(static_cast<int>(offset), 16);
}

void FramePlan::keepOnly(const std::vector<bool>& kept) {
    std::vector<FrameSlot*> packed;
    for (std::size_t slot = 0; slot < frameSlots.size(); ++slot) {
        if (kept[slot]) {
            packed.push_back(&frameSlots[slot]);
        }
    }
    std::sort(packed.begin(), packed.end(), [](const FrameSlot* left, const FrameSlot* right) {
        return left->offset > right->offset;
    });
    std::int64_t offset = 0;
    for (FrameSlot* slot : packed) {
        offset += std::int64_t{8} * std::max(slot->arrayLength, 1);
        slot->offset = static_cast<int>(-offset);
    }
    size16 = alignTo(static_cast<int>(offset), 16);
}
