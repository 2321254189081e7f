// Common subexpressions within each block: an operation whose operands and
// operator match one computed earlier into a name that still holds it
// becomes a copy of that name. Element operands are left alone: every
// access keeps its bounds check. Nothing that makes a string takes part:
// strings compare by identity, and two conversions or two joins give two
// strings ("+" may be a join: its operands' types are not known here).
#include "optimizer/nameFacts.h"
#include "optimizer/passes.h"

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Optimizer {
namespace {

bool isPlainOperand(const IROperand& operand) {
    return operand.kind != IROperandKind::Element;
}

// An operand as part of an expression: a name by its number, a literal by
// its text (which tells the kinds apart too).
struct OperandKey {
    bool isName = false;
    NameNumber name = 0;
    std::string_view literal;

    bool operator==(const OperandKey&) const = default;
};

OperandKey operandKey(const IROperand& operand) {
    if (operand.kind == IROperandKind::Name) {
        return {true, numberOf(operand), {}};
    }
    return {false, 0, operand.text};
}

// An operation as a key. The views are into the block's instructions, which
// outlive the block's walk. Empty (no operator) when it takes part in no
// match.
struct ExpressionKey {
    bool binary = false;
    std::string_view op;
    OperandKey left;
    OperandKey right;

    bool operator==(const ExpressionKey&) const = default;
};

struct ExpressionHash {
    std::size_t operator()(const ExpressionKey& key) const {
        std::size_t hash = std::hash<std::string_view>()(key.op) * 2 + key.binary;
        for (const OperandKey* operand : {&key.left, &key.right}) {
            const std::size_t part = operand->isName ? operand->name
                                                     : std::hash<std::string_view>()(operand->literal);
            hash = hash * 1000003 ^ part;
        }
        return hash;
    }
};

std::optional<ExpressionKey> expressionKey(const StructuredInstruction& code) {
    if (code.destination.kind != IROperandKind::Name) {
        return std::nullopt;
    }
    if (code.form == IRForm::BinaryOperation && code.op != "+" && isPlainOperand(code.left) &&
        isPlainOperand(code.right)) {
        return ExpressionKey{true, code.op, operandKey(code.left), operandKey(code.right)};
    }
    if (!isPlainOperand(code.left)) {
        return std::nullopt;
    }
    if (code.form == IRForm::UnaryOperation || code.form == IRForm::IntegerToDouble ||
        (code.form == IRForm::Conversion &&
         code.conversionRow->code == Operators::ConversionCode::Copy)) {
        return ExpressionKey{false, code.op, operandKey(code.left), {}};
    }
    return std::nullopt;
}

class BlockExpressions {
public:
    explicit BlockExpressions(std::size_t nameCount) : keysOf(nameCount) {}

    // A fresh table rather than clear(), whose cost is the bucket count a
    // long block may have left.
    void clear() {
        if (!holders.empty()) {
            holders = {};
        }
        keysOf.clear();
    }

    // The destination of the instruction that computed the expression.
    const IROperand* holder(const ExpressionKey& key) const {
        const auto found = holders.find(key);
        return found == holders.end() ? nullptr : found->second;
    }

    // `name` is written: expressions that read it or were held in it are gone.
    void written(NameNumber name) {
        std::vector<ExpressionKey>* keys = keysOf.find(name);
        if (!keys) {
            return;
        }
        for (const ExpressionKey& key : *keys) {
            holders.erase(key);
        }
        keysOf.erase(name);
    }

    void computed(const ExpressionKey& key, const StructuredInstruction& code) {
        const NameNumber name = numberOf(code.destination);
        holders[key] = &code.destination;
        keysOf.at(name).push_back(key);
        for (const IROperand* operand : {&code.left, &code.right}) {
            if (operand->kind == IROperandKind::Name && numberOf(*operand) != name) {
                keysOf.at(numberOf(*operand)).push_back(key);
            }
        }
    }

private:
    std::unordered_map<ExpressionKey, const IROperand*, ExpressionHash> holders;
    NameFacts<std::vector<ExpressionKey>> keysOf;
};

bool readsName(const IROperand& operand, NameNumber name) {
    return operand.kind == IROperandKind::Name && numberOf(operand) == name;
}

bool eliminateInBlock(Block& block, BlockExpressions& expressions) {
    expressions.clear();
    bool changed = false;
    for (Instruction& instruction : block.instructions) {
        StructuredInstruction& code = instruction.code;
        const std::optional<ExpressionKey> key = expressionKey(code);
        const IROperand* name = writtenName(code);
        if (key) {
            if (const IROperand* holder = expressions.holder(*key)) {
                turnIntoCopy(code, *holder);
                changed = true;
                expressions.written(numberOf(code.destination));
                continue;
            }
        }
        if (name) {
            expressions.written(numberOf(*name));
        }
        const bool readsItsDestination =
            name && (readsName(code.left, numberOf(*name)) || readsName(code.right, numberOf(*name)));
        if (key && !readsItsDestination) {
            expressions.computed(*key, code);
        }
    }
    return changed;
}

} // namespace

bool eliminateCommonSubexpressions(Function& function) {
    BlockExpressions expressions(function.nameCount);
    return changeEachBlock(function,
                           [&](Block& block) { return eliminateInBlock(block, expressions); });
}

} // namespace Optimizer
