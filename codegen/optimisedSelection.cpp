// Instruction selection of the optimising back end. Names in registers are
// used where they are, literals as immediates and slots as memory operands;
// a comparison read only by the jump after it becomes cmp and jcc. Every
// other case goes to the plain back end's
// handlers, which load and store registers as they do slots.
#include "codegen/codeGenerator.h"

#include "codegen/liveIntervals.h"
#include "shared/operators/operators.h"

#include <charconv>
#include <climits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

bool isDouble(std::string_view type) { return type == "double"; }

bool isRegister(std::string_view operand) { return operand.starts_with('%'); }
bool isImmediate(std::string_view operand) { return operand.starts_with('$'); }
bool isXmm(std::string_view operand) { return operand.starts_with("%xmm"); }

// The condition code of the set instruction among `lines`: "l" for setl.
std::string_view conditionCode(std::string_view lines) {
    const std::size_t set = lines.find("set");
    if (set == std::string_view::npos) {
        return {};
    }
    const std::size_t end = lines.find(' ', set);
    return lines.substr(set + 3, end - set - 3);
}

// The condition code that holds exactly where `code` does not.
std::string_view oppositeCondition(std::string_view code) {
    constexpr std::pair<std::string_view, std::string_view> OPPOSITES[] = {
        {"e", "ne"}, {"l", "ge"}, {"g", "le"}, {"b", "ae"}, {"a", "be"}};
    for (const auto& [one, other] : OPPOSITES) {
        if (code == one) {
            return other;
        }
        if (code == other) {
            return one;
        }
    }
    throw std::logic_error("no opposite condition for j" + std::string(code));
}

// The mnemonic of a one-line integer operation on %rcx into %rax: "addq".
std::string_view twoAddressMnemonic(std::string_view lines) {
    constexpr std::string_view OPERANDS = " %rcx, %rax";
    if (lines.find('\n') != std::string_view::npos || !lines.ends_with(OPERANDS)) {
        return {};
    }
    return lines.substr(0, lines.size() - OPERANDS.size());
}

// An integer literal that fits a sign-extended 32-bit immediate.
std::optional<long long> immediateValue(std::string_view text) {
    const std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data() + start, end, value);
    if (result.ec != std::errc() || result.ptr != end || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::string> CodeGenerator::directOperand(const IROperand& operand,
                                                        const FunctionContext& context) const {
    switch (operand.kind) {
    case IROperandKind::True:
        return "$1";
    case IROperandKind::False:
        return "$0";
    case IROperandKind::Integer:
        if (const auto value = immediateValue(operand.text)) {
            return "$" + std::to_string(*value);
        }
        return std::nullopt;
    case IROperandKind::Character:
        if (operand.text.size() > 2) {
            return "$" + std::to_string(characterCode(operand.text));
        }
        return std::nullopt;
    case IROperandKind::Name:
        if (!operand.slot) {
            return std::nullopt;
        }
        if (const std::string_view held = registerOf(operand, context); !held.empty()) {
            // A double in an xmm register is no operand of integer code.
            if (isXmm(held)) {
                return std::nullopt;
            }
            return std::string(held);
        }
        return context.slots[*operand.slot].address;
    default:
        return std::nullopt;
    }
}

// Returns how many instructions were written: two for a pair that became
// one piece of code.
std::size_t CodeGenerator::emitOptimisedInstruction(std::size_t at, std::size_t end,
                                                    FunctionContext& context) {
    const StructuredInstruction& instruction = instructions[at];
    switch (instruction.form) {
    case IRForm::BinaryOperation:
        if (at + 1 < end && emitFusedBranch(instruction, instructions[at + 1], context)) {
            return 2;
        }
        if (at + 1 < end && isCopyOfResult(instruction, instructions[at + 1], context)) {
            StructuredInstruction direct = instruction;
            direct.destination = instructions[at + 1].destination;
            emitBinary(direct, context);
            return 2;
        }
        if (at + 1 < end && isReturnOfResult(instruction, instructions[at + 1], context)) {
            emitTwoAddressOperation(instruction, context, "%rax");
            emitOptimisedEpilogue(context);
            return 2;
        }
        emitBinary(instruction, context);
        return 1;
    // Each return has its own copy of the epilogue (a few moves, leave and
    // ret) rather than a jump to a shared one.
    case IRForm::Return:
        emitReturn(context, true);
        emitOptimisedEpilogue(context);
        return 1;
    case IRForm::ReturnValue:
        emitReturnValue(instruction, context, true);
        emitOptimisedEpilogue(context);
        return 1;
    case IRForm::Jump:
        // Into the block written next: nothing to do.
        if (at + 1 == end && instruction.target == context.nextBlockNumber) {
            return 1;
        }
        if (at + 1 == end && emitTestOnJumpBack(instruction, context)) {
            return 1;
        }
        break;
    case IRForm::Copy:
        if (emitDirectCopy(instruction, context)) {
            return 1;
        }
        break;
    case IRForm::ElementStore:
        if (emitDirectElementStore(instruction, context)) {
            return 1;
        }
        break;
    case IRForm::Conversion:
        // The plain back end copies through %rdi, which may hold a value here.
        if (instruction.conversionRow->code == Operators::ConversionCode::Copy) {
            if (!emitDirectCopy(instruction, context)) {
                loadValue(instruction.left, "%rax", context);
                storeValue(instruction.destination, "%rax", context);
            }
            return 1;
        }
        break;
    case IRForm::ConditionalJump:
        if (const std::string_view reg = registerOf(instruction.left, context);
            !reg.empty() && !isXmm(reg)) {
            emitRegisterTest(instruction, context);
            return 1;
        }
        break;
    default:
        break;
    }
    emitInstruction(instruction, context);
    return 1;
}

// _t = a op b; return _t, with _t read nowhere else and an operation that
// one register can compute: it is computed in %rax.
bool CodeGenerator::isReturnOfResult(const StructuredInstruction& operation,
                                     const StructuredInstruction& ret,
                                     const FunctionContext& context) {
    const IROperand& result = operation.destination;
    return operation.form == IRForm::BinaryOperation && ret.form == IRForm::ReturnValue &&
           result.kind == IROperandKind::Name && result.slot &&
           ret.left.kind == IROperandKind::Name && ret.left.slot == result.slot &&
           context.readCounts[*result.slot] == 1 &&
           !twoAddressMnemonic(operation.operatorRow->integerLines).empty() &&
           !isDouble(operation.left.type) && !isDouble(operation.right.type) &&
           operation.left.type != "string" && operation.right.type != "string";
}

// _t = a op b; x = _t, with _t read nowhere else: the operation can write x.
bool CodeGenerator::isCopyOfResult(const StructuredInstruction& operation,
                                   const StructuredInstruction& copy,
                                   const FunctionContext& context) const {
    const IROperand& result = operation.destination;
    return copy.form == IRForm::Copy && result.kind == IROperandKind::Name && result.slot &&
           copy.left.kind == IROperandKind::Name && copy.left.slot == result.slot &&
           copy.destination.kind == IROperandKind::Name && copy.destination.slot &&
           context.readCounts[*result.slot] == 1;
}

void CodeGenerator::emitBinary(const StructuredInstruction& instruction, FunctionContext& context) {
    if (!emitTwoAddressOperation(instruction, context) &&
        !emitDoubleTwoAddressOperation(instruction, context)) {
        emitInstruction(instruction, context);
    }
}

bool CodeGenerator::isFusedComparison(const StructuredInstruction& comparison,
                                      const StructuredInstruction& jump,
                                      const FunctionContext& context) {
    return comparison.form == IRForm::BinaryOperation &&
           comparison.operatorRow->result == Operators::ResultType::Comparison &&
           jump.form == IRForm::ConditionalJump &&
           comparison.destination.kind == IROperandKind::Name && comparison.destination.slot &&
           jump.left.kind == IROperandKind::Name && jump.left.slot == comparison.destination.slot &&
           context.readCounts[*comparison.destination.slot] == 1;
}

// _t = a < b; if _t goto Bn, with _t read nowhere else: the flags of one
// comparison decide the jump. The condition codes are those the plain back
// end sets its flag with, so a NaN compares as it does there.
bool CodeGenerator::emitFusedBranch(const StructuredInstruction& comparison,
                                    const StructuredInstruction& jump, FunctionContext& context) {
    if (!isFusedComparison(comparison, jump, context)) {
        return false;
    }
    const Operators::Operator& op = *comparison.operatorRow;
    const std::string target = blockLabel(context, jump.target);
    if (isDouble(comparison.left.type) || isDouble(comparison.right.type)) {
        loadDouble(comparison.left, "%xmm0", context);
        loadDouble(comparison.right, "%xmm1", context);
        emitLine("ucomisd %xmm1, %xmm0");
        emitLine("j", conditionCode(op.doubleLines), " ", target);
        return true;
    }
    emitLine("j", emitIntegerComparison(comparison, context), " ", target);
    return true;
}

// cmpq for an integer comparison; returns the condition code under which
// it holds.
std::string_view CodeGenerator::emitIntegerComparison(const StructuredInstruction& comparison,
                                                      FunctionContext& context) {
    std::optional<std::string> left = directOperand(comparison.left, context);
    std::optional<std::string> right = directOperand(comparison.right, context);
    // cmp takes no immediate on its left and at most one memory operand.
    if (!left || isImmediate(*left) ||
        (right && !isRegister(*left) && !isRegister(*right) && !isImmediate(*right))) {
        loadValue(comparison.left, "%rax", context);
        left = "%rax";
    }
    if (!right) {
        loadValue(comparison.right, "%rcx", context);
        right = "%rcx";
    }
    emitLine("cmpq ", *right, ", ", *left);
    return conditionCode(comparison.operatorRow->integerLines);
}

// Whether the block opens with an integer comparison and the conditional
// jump that alone reads it.
bool CodeGenerator::opensWithIntegerTest(std::size_t block, const FunctionContext& context) const {
    const Block& opened = context.blocks[block];
    if (opened.end - opened.begin < 2) {
        return false;
    }
    const StructuredInstruction& comparison = instructions[opened.begin];
    return isFusedComparison(comparison, instructions[opened.begin + 1], context) &&
           !isDouble(comparison.left.type) && !isDouble(comparison.right.type) &&
           comparison.left.type != "string" && comparison.right.type != "string";
}

// The loops' headers: blocks that open with an integer test and that a
// later block jumps back to, with no call between them (in a loop that
// calls the jump saved is lost in the call, and measured slower).
void CodeGenerator::planTestsOnJumpBack(FunctionContext& context) const {
    std::unordered_map<int, std::size_t> indexes;
    std::vector<std::size_t> callsBefore{0};
    for (std::size_t b = 0; b < context.blocks.size(); ++b) {
        indexes.emplace(context.blocks[b].number, b);
        const Block& block = context.blocks[b];
        std::size_t calls = callsBefore.back();
        for (std::size_t at = block.begin; at < block.end; ++at) {
            calls += callsOut(instructions[at]) ? 1 : 0;
        }
        callsBefore.push_back(calls);
        if (block.end == block.begin || instructions[block.end - 1].form != IRForm::Jump) {
            continue;
        }
        const auto target = indexes.find(instructions[block.end - 1].target);
        if (target != indexes.end() && callsBefore[target->second] == calls &&
            opensWithIntegerTest(target->second, context)) {
            context.testedOnJumpBack.emplace(target->first, target->second);
        }
    }
}

std::string CodeGenerator::bodyLabel(const FunctionContext& context, int number) const {
    return blockLabel(context, number) + "_body";
}

// goto Bn, back to a loop's header: its test is made here, the opposite
// condition going on to the body and the test's own jump following.
bool CodeGenerator::emitTestOnJumpBack(const StructuredInstruction& jump,
                                       FunctionContext& context) {
    const auto header = context.testedOnJumpBack.find(jump.target);
    if (header == context.testedOnJumpBack.end()) {
        return false;
    }
    const std::size_t begin = context.blocks[header->second].begin;
    const StructuredInstruction& exit = instructions[begin + 1];
    const std::string_view holds = emitIntegerComparison(instructions[begin], context);
    emitLine("j", oppositeCondition(holds), " ", bodyLabel(context, jump.target));
    if (exit.target != context.nextBlockNumber) {
        emitLine("jmp ", blockLabel(context, exit.target));
    }
    return true;
}

// dest = a op b with dest in a register other than b's: move a there and
// apply op with b as it is.
bool CodeGenerator::emitTwoAddressOperation(const StructuredInstruction& instruction,
                                            FunctionContext& context,
                                            std::string_view resultRegister) {
    const std::string_view mnemonic = twoAddressMnemonic(instruction.operatorRow->integerLines);
    const std::string_view destination = resultRegister.empty()
                                             ? registerOf(instruction.destination, context)
                                             : resultRegister;
    if (mnemonic.empty() || isXmm(destination) || isDouble(instruction.left.type) ||
        isDouble(instruction.right.type) || instruction.left.type == "string" ||
        instruction.right.type == "string") {
        return false;
    }
    if (destination.empty()) {
        return emitOperationOnSlot(instruction, context, mnemonic);
    }
    std::optional<std::string> right = directOperand(instruction.right, context);
    if (right && *right == destination) {
        return false;
    }
    if (!right) {
        loadValue(instruction.right, "%rcx", context);
        right = "%rcx";
    }
    const std::optional<std::string> left = directOperand(instruction.left, context);
    if (left && isRegister(*left) && *left != destination &&
        emitAddressArithmetic(mnemonic, *left, *right, destination)) {
        return true;
    }
    if (!left) {
        loadValue(instruction.left, destination, context);
    } else if (*left != destination) {
        emitLine("movq ", *left, ", ", destination);
    }
    emitLine(mnemonic, " ", *right, ", ", destination);
    return true;
}

// dest = a op b with dest in its slot. dest = dest op b works on the slot
// itself where b is an immediate or a register (addq $1, slot; imulq takes
// no memory destination); anything else is computed in %rax and stored.
bool CodeGenerator::emitOperationOnSlot(const StructuredInstruction& instruction,
                                        FunctionContext& context, std::string_view mnemonic) {
    const IROperand& result = instruction.destination;
    if (result.kind != IROperandKind::Name || !result.slot || context.takenOver[*result.slot]) {
        return false;
    }
    const std::string& address = context.slots[*result.slot].address;
    std::optional<std::string> right = directOperand(instruction.right, context);
    const bool inPlace = instruction.left.kind == IROperandKind::Name &&
                         instruction.left.slot == result.slot && mnemonic != "imulq";
    if (inPlace && right && (isImmediate(*right) || isRegister(*right))) {
        emitLine(mnemonic, " ", *right, ", ", address);
        return true;
    }
    if (!right) {
        loadValue(instruction.right, "%rcx", context);
        right = "%rcx";
    }
    if (const std::optional<std::string> left = directOperand(instruction.left, context)) {
        emitLine("movq ", *left, ", %rax");
    } else {
        loadValue(instruction.left, "%rax", context);
    }
    emitLine(mnemonic, " ", *right, ", %rax");
    emitLine("movq %rax, ", address);
    return true;
}

// dest = a + c, a - c or a + b with all three in different registers: one
// leaq computes it.
bool CodeGenerator::emitAddressArithmetic(std::string_view mnemonic, std::string_view left,
                                          std::string_view right, std::string_view destination) {
    if (mnemonic == "addq" && isRegister(right)) {
        emitLine("leaq (", left, ",", right, "), ", destination);
        return true;
    }
    if ((mnemonic != "addq" && mnemonic != "subq") || !isImmediate(right)) {
        return false;
    }
    long long value = std::stoll(std::string(right.substr(1)));
    if (mnemonic == "subq") {
        if (value == INT_MIN) {
            return false;
        }
        value = -value;
    }
    emitLine("leaq ", std::to_string(value), "(", left, "), ", destination);
    return true;
}

// The same for double arithmetic into an xmm register: the right side may
// be a register, a slot or a pooled literal.
bool CodeGenerator::emitDoubleTwoAddressOperation(const StructuredInstruction& instruction,
                                                  FunctionContext& context) {
    const Operators::Operator& op = *instruction.operatorRow;
    constexpr std::string_view OPERANDS = " %xmm1, %xmm0";
    const std::string_view destination = registerOf(instruction.destination, context);
    if (!isXmm(destination) || op.doubleComparison ||
        op.doubleLines.find('\n') != std::string_view::npos ||
        !op.doubleLines.ends_with(OPERANDS) ||
        !(isDouble(instruction.left.type) || isDouble(instruction.right.type))) {
        return false;
    }
    const IROperand& right = instruction.right;
    const std::string_view rightRegister = registerOf(right, context);
    if (rightRegister == destination) {
        return false;
    }
    std::string source;
    if (isXmm(rightRegister)) {
        source = rightRegister;
    } else if (right.kind == IROperandKind::Double || right.kind == IROperandKind::Integer) {
        source = internDouble(right.text) + "(%rip)";
    } else if (right.kind == IROperandKind::Name && right.slot && rightRegister.empty()) {
        source = context.slots[*right.slot].address;
    } else {
        loadDouble(right, "%xmm1", context);
        source = "%xmm1";
    }
    loadDouble(instruction.left, destination, context);
    emitLine(op.doubleLines.substr(0, op.doubleLines.size() - OPERANDS.size()), " ", source, ", ",
             destination);
    return true;
}

// dest = value of the integer kinds, with one move where one will do.
bool CodeGenerator::emitDirectCopy(const StructuredInstruction& instruction,
                                   FunctionContext& context) {
    if (isDouble(instruction.destination.type) || isDouble(instruction.left.type) ||
        instruction.destination.kind != IROperandKind::Name || !instruction.destination.slot) {
        return false;
    }
    const std::optional<std::string> source = directOperand(instruction.left, context);
    const std::string_view destination = registerOf(instruction.destination, context);
    if (isXmm(destination)) {
        return false;
    }
    if (!destination.empty()) {
        if (!source) {
            loadValue(instruction.left, destination, context);
        } else if (*source != destination) {
            emitLine("movq ", *source, ", ", destination);
        }
        return true;
    }
    if (source && (isRegister(*source) || isImmediate(*source))) {
        emitLine("movq ", *source, ", ", context.slots[*instruction.destination.slot].address);
        return true;
    }
    return false;
}

// name[index] = value from a general register or an immediate.
bool CodeGenerator::emitDirectElementStore(const StructuredInstruction& instruction,
                                           FunctionContext& context) {
    if (isDouble(instruction.destination.type) || isDouble(instruction.left.type)) {
        return false;
    }
    const std::optional<std::string> source = directOperand(instruction.left, context);
    if (!source || !(isImmediate(*source) || isRegister(*source))) {
        return false;
    }
    emitLine("movq ", *source, ", ", elementAddress(instruction.destination, context));
    return true;
}

void CodeGenerator::emitRegisterTest(const StructuredInstruction& instruction,
                                     FunctionContext& context) {
    const std::string_view reg = registerOf(instruction.left, context);
    emitLine("testq ", reg, ", ", reg);
    emitLine("jne ", blockLabel(context, instruction.target));
}
