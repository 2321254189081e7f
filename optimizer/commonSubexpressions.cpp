// Common subexpressions within each block: an operation whose operands and
// operator match one computed earlier into a name that still holds it
// becomes a copy of that name. Element operands are left alone: every
// access keeps its bounds check. Nothing that makes a string takes part:
// strings compare by identity, and two conversions or two joins give two
// strings ("+" may be a join: its operands' types are not known here).
#include "optimizer/operands.h"
#include "optimizer/passes.h"

#include <unordered_map>
#include <vector>

namespace Optimizer {
namespace {

bool isPlainOperand(const IROperand& operand) {
    return operand.kind != IROperandKind::Element;
}

// The operation as a key; empty when it takes part in no match.
std::string expressionKey(const StructuredInstruction& code) {
    if (code.destination.kind != IROperandKind::Name) {
        return {};
    }
    if (code.form == IRForm::BinaryOperation && code.op != "+" && isPlainOperand(code.left) &&
        isPlainOperand(code.right)) {
        return "b" + code.op + '\n' + code.left.text + '\n' + code.right.text;
    }
    if (!isPlainOperand(code.left)) {
        return {};
    }
    if (code.form == IRForm::UnaryOperation || code.form == IRForm::IntegerToDouble ||
        (code.form == IRForm::Conversion &&
         code.conversionRow->code == Operators::ConversionCode::Copy)) {
        return "u" + code.op + '\n' + code.left.text;
    }
    return {};
}

class BlockExpressions {
public:
    const std::string* holder(const std::string& key) const {
        const auto found = holders.find(key);
        return found == holders.end() ? nullptr : &found->second;
    }

    // `name` is written: expressions that read it or were held in it are gone.
    void written(const std::string& name) {
        const auto keys = keysOf.find(name);
        if (keys == keysOf.end()) {
            return;
        }
        for (const std::string& key : keys->second) {
            holders.erase(key);
        }
        keysOf.erase(keys);
    }

    void computed(const std::string& key, const StructuredInstruction& code) {
        const std::string& name = code.destination.text;
        holders[key] = name;
        keysOf[name].push_back(key);
        for (const IROperand* operand : {&code.left, &code.right}) {
            if (operand->kind == IROperandKind::Name && operand->text != name) {
                keysOf[operand->text].push_back(key);
            }
        }
    }

private:
    std::unordered_map<std::string, std::string> holders;
    std::unordered_map<std::string, std::vector<std::string>> keysOf;
};

bool eliminateInBlock(Block& block) {
    BlockExpressions expressions;
    bool changed = false;
    for (Instruction& instruction : block.instructions) {
        StructuredInstruction& code = instruction.code;
        const std::string key = expressionKey(code);
        const std::string* name = writtenName(code);
        if (!key.empty()) {
            if (const std::string* holder = expressions.holder(key)) {
                turnIntoCopy(code, nameOperand(*holder));
                changed = true;
                expressions.written(code.destination.text);
                continue;
            }
        }
        if (name) {
            expressions.written(*name);
        }
        const bool readsItsDestination =
            name && ((code.left.kind == IROperandKind::Name && code.left.text == *name) ||
                     (code.right.kind == IROperandKind::Name && code.right.text == *name));
        if (!key.empty() && !readsItsDestination) {
            expressions.computed(key, code);
        }
    }
    return changed;
}

} // namespace

bool eliminateCommonSubexpressions(Function& function) { return changeEachBlock(function, eliminateInBlock); }

} // namespace Optimizer
