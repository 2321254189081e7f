// Instruction selection of the optimizing back end. Names in registers are
// used where they are, literals as immediates and slots as memory operands;
// a comparison read only by the jump after it becomes cmp and jcc. Every
// other case goes to the plain back end's
// handlers, which load and store registers as they do slots.
#include "codegen/codeGenerator.h"

#include "codegen/liveIntervals.h"
#include "shared/operators/operators.h"

#include <climits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace {

// Whether an integer literal fits a sign-extended 32-bit immediate.
bool fitsImmediate(std::int64_t value) { return value >= INT_MIN && value <= INT_MAX; }

} // namespace

std::optional<Operand> CodeGenerator::directOperand(const IROperand& operand,
                                                    const FunctionContext& context) const {
    switch (operand.kind) {
    case IROperandKind::True:
        return immediate(1);
    case IROperandKind::False:
        return immediate(0);
    case IROperandKind::Integer:
        if (fitsImmediate(operand.value)) {
            return immediate(operand.value);
        }
        return std::nullopt;
    case IROperandKind::Character:
        return immediate(operand.value);
    case IROperandKind::Name:
        if (!operand.slot) {
            return std::nullopt;
        }
        if (const Register held = registerOf(operand, context); held != Register::None) {
            // A double in an xmm register is no operand of integer code.
            if (isXmm(held)) {
                return std::nullopt;
            }
            return reg(held);
        }
        return frameSlot(*operand.slot);
    default:
        return std::nullopt;
    }
}

// Returns how many instructions were written: two for a pair that became
// one piece of code.
std::size_t CodeGenerator::emitOptimizedInstruction(std::size_t at, std::size_t end,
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
            emitTwoAddressOperation(instruction, context, Register::Rax);
            frameCode.writeOptimizedEpilogue();
            return 2;
        }
        emitBinary(instruction, context);
        return 1;
    // Each return has its own copy of the epilogue (a few moves, leave and
    // ret) rather than a jump to a shared one.
    case IRForm::Return:
        emitReturn(context, true);
        frameCode.writeOptimizedEpilogue();
        return 1;
    case IRForm::ReturnValue:
        emitReturnValue(instruction, context, true);
        frameCode.writeOptimizedEpilogue();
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
                moves->loadValue(instruction.left, Register::Rax);
                moves->storeValue(instruction.destination, Register::Rax);
            }
            return 1;
        }
        break;
    case IRForm::ConditionalJump:
        if (const Register held = registerOf(instruction.left, context);
            held != Register::None && !isXmm(held)) {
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
                                     const FunctionContext& context) const {
    const IROperand& result = operation.destination;
    return operation.form == IRForm::BinaryOperation && ret.form == IRForm::ReturnValue &&
           result.kind == IROperandKind::Name && result.slot &&
           ret.left.kind == IROperandKind::Name && ret.left.slot == result.slot &&
           context.readCounts[*result.slot] == 1 &&
           operatorCode.binary(*operation.operatorRow).integerTwoAddress &&
           !isDouble(operation.left) && !isDouble(operation.right) &&
           !isString(operation.left) && !isString(operation.right);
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
    const Operand target = label(LabelKind::Block, jump.target);
    if (isDouble(comparison.left) || isDouble(comparison.right)) {
        moves->loadDouble(comparison.left, Register::Xmm0);
        moves->loadDouble(comparison.right, Register::Xmm1);
        emit(Opcode::Ucomisd, reg(Register::Xmm1), reg(Register::Xmm0));
        emitConditional(Opcode::Jcc, *operatorCode.binary(*comparison.operatorRow).doubleCondition, target);
        return true;
    }
    emitConditional(Opcode::Jcc, emitIntegerComparison(comparison, context), target);
    return true;
}

// cmpq for an integer comparison; returns the condition under which it
// holds.
Condition CodeGenerator::emitIntegerComparison(const StructuredInstruction& comparison,
                                               FunctionContext& context) {
    std::optional<Operand> left = directOperand(comparison.left, context);
    std::optional<Operand> right = directOperand(comparison.right, context);
    // cmp takes no immediate on its left and at most one memory operand.
    if (!left || left->is(OperandKind::Immediate) ||
        (right && !left->is(OperandKind::Register) && !right->is(OperandKind::Register) &&
         !right->is(OperandKind::Immediate))) {
        moves->loadValue(comparison.left, Register::Rax);
        left = reg(Register::Rax);
    }
    if (!right) {
        moves->loadValue(comparison.right, Register::Rcx);
        right = reg(Register::Rcx);
    }
    emit(Opcode::Cmpq, *right, *left);
    return *operatorCode.binary(*comparison.operatorRow).integerCondition;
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
           !isDouble(comparison.left) && !isDouble(comparison.right) &&
           !isString(comparison.left) && !isString(comparison.right);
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
    const Condition holds = emitIntegerComparison(instructions[begin], context);
    emitConditional(Opcode::Jcc, oppositeCondition(holds),
                    label(LabelKind::BlockBody, jump.target));
    if (exit.target != context.nextBlockNumber) {
        emit(Opcode::Jmp, label(LabelKind::Block, exit.target));
    }
    return true;
}

// dest = a op b with dest in a register other than b's: move a there and
// apply op with b as it is.
bool CodeGenerator::emitTwoAddressOperation(const StructuredInstruction& instruction,
                                            FunctionContext& context, Register resultRegister) {
    const std::optional<Opcode> opcode = operatorCode.binary(*instruction.operatorRow).integerTwoAddress;
    const Register destination = resultRegister == Register::None
                                     ? registerOf(instruction.destination, context)
                                     : resultRegister;
    if (!opcode || isXmm(destination) || isDouble(instruction.left) ||
        isDouble(instruction.right) || isString(instruction.left) ||
        isString(instruction.right)) {
        return false;
    }
    if (destination == Register::None) {
        return emitOperationOnSlot(instruction, context, *opcode);
    }
    std::optional<Operand> right = directOperand(instruction.right, context);
    if (right && right->isRegister(destination)) {
        return false;
    }
    if (!right) {
        moves->loadValue(instruction.right, Register::Rcx);
        right = reg(Register::Rcx);
    }
    const std::optional<Operand> left = directOperand(instruction.left, context);
    if (left && left->is(OperandKind::Register) && left->reg != destination &&
        emitAddressArithmetic(*opcode, left->reg, *right, destination)) {
        return true;
    }
    if (!left) {
        moves->loadValue(instruction.left, destination);
    } else if (!left->isRegister(destination)) {
        emit(Opcode::Movq, *left, reg(destination));
    }
    emit(*opcode, *right, reg(destination));
    return true;
}

// dest = a op b with dest in its slot. dest = dest op b works on the slot
// itself where b is an immediate or a register (addq $1, slot; imulq takes
// no memory destination); anything else is computed in %rax and stored.
bool CodeGenerator::emitOperationOnSlot(const StructuredInstruction& instruction,
                                        FunctionContext& context, Opcode opcode) {
    const IROperand& result = instruction.destination;
    if (result.kind != IROperandKind::Name || !result.slot || context.takenOver[*result.slot]) {
        return false;
    }
    const Operand slot = frameSlot(*result.slot);
    std::optional<Operand> right = directOperand(instruction.right, context);
    const bool inPlace = instruction.left.kind == IROperandKind::Name &&
                         instruction.left.slot == result.slot && opcode != Opcode::Imulq;
    if (inPlace && right &&
        (right->is(OperandKind::Immediate) || right->is(OperandKind::Register))) {
        emit(opcode, *right, slot);
        return true;
    }
    if (!right) {
        moves->loadValue(instruction.right, Register::Rcx);
        right = reg(Register::Rcx);
    }
    if (const std::optional<Operand> left = directOperand(instruction.left, context)) {
        emit(Opcode::Movq, *left, reg(Register::Rax));
    } else {
        moves->loadValue(instruction.left, Register::Rax);
    }
    emit(opcode, *right, reg(Register::Rax));
    emit(Opcode::Movq, reg(Register::Rax), slot);
    return true;
}

// dest = a + c, a - c or a + b with all three in different registers: one
// leaq computes it.
bool CodeGenerator::emitAddressArithmetic(Opcode opcode, Register left, const Operand& right,
                                          Register destination) {
    if (opcode == Opcode::Addq && right.is(OperandKind::Register)) {
        emit(Opcode::Leaq, memory(left, 0, right.reg), reg(destination));
        return true;
    }
    if ((opcode != Opcode::Addq && opcode != Opcode::Subq) || !right.is(OperandKind::Immediate)) {
        return false;
    }
    std::int64_t value = right.value;
    if (opcode == Opcode::Subq) {
        if (value == INT_MIN) {
            return false;
        }
        value = -value;
    }
    Operand address = memory(left, value);
    address.zeroWritten = true;
    emit(Opcode::Leaq, address, reg(destination));
    return true;
}

// The same for double arithmetic into an xmm register: the right side may
// be a register, a slot or a pooled literal.
bool CodeGenerator::emitDoubleTwoAddressOperation(const StructuredInstruction& instruction,
                                                  FunctionContext& context) {
    const std::optional<Opcode> opcode = operatorCode.binary(*instruction.operatorRow).doubleTwoAddress;
    const Register destination = registerOf(instruction.destination, context);
    if (!isXmm(destination) || instruction.operatorRow->doubleComparison || !opcode ||
        !(isDouble(instruction.left) || isDouble(instruction.right))) {
        return false;
    }
    const IROperand& right = instruction.right;
    const Register rightRegister = registerOf(right, context);
    if (rightRegister == destination) {
        return false;
    }
    Operand source;
    if (isXmm(rightRegister)) {
        source = reg(rightRegister);
    } else if (right.kind == IROperandKind::Double || right.kind == IROperandKind::Integer) {
        source = poolEntry(LabelKind::DoublePool, pools.internDouble(right.text));
    } else if (right.kind == IROperandKind::Name && right.slot &&
               rightRegister == Register::None) {
        source = frameSlot(*right.slot);
    } else {
        moves->loadDouble(right, Register::Xmm1);
        source = reg(Register::Xmm1);
    }
    moves->loadDouble(instruction.left, destination);
    emit(*opcode, source, reg(destination));
    return true;
}

// dest = value of the integer kinds, with one move where one will do.
bool CodeGenerator::emitDirectCopy(const StructuredInstruction& instruction,
                                   FunctionContext& context) {
    if (isDouble(instruction.destination) || isDouble(instruction.left) ||
        instruction.destination.kind != IROperandKind::Name || !instruction.destination.slot) {
        return false;
    }
    const std::optional<Operand> source = directOperand(instruction.left, context);
    const Register destination = registerOf(instruction.destination, context);
    if (isXmm(destination)) {
        return false;
    }
    if (destination != Register::None) {
        if (!source) {
            moves->loadValue(instruction.left, destination);
        } else if (!source->isRegister(destination)) {
            emit(Opcode::Movq, *source, reg(destination));
        }
        return true;
    }
    if (source && (source->is(OperandKind::Register) || source->is(OperandKind::Immediate))) {
        emit(Opcode::Movq, *source, frameSlot(*instruction.destination.slot));
        return true;
    }
    return false;
}

// name[index] = value from a general register or an immediate.
bool CodeGenerator::emitDirectElementStore(const StructuredInstruction& instruction,
                                           FunctionContext& context) {
    if (isDouble(instruction.destination) || isDouble(instruction.left)) {
        return false;
    }
    const std::optional<Operand> source = directOperand(instruction.left, context);
    if (!source || !(source->is(OperandKind::Immediate) || source->is(OperandKind::Register))) {
        return false;
    }
    const Operand address = moves->elementAddress(instruction.destination);
    emit(Opcode::Movq, *source, address);
    return true;
}

void CodeGenerator::emitRegisterTest(const StructuredInstruction& instruction,
                                     FunctionContext& context) {
    const Register held = registerOf(instruction.left, context);
    emit(Opcode::Testq, reg(held), reg(held));
    emitConditional(Opcode::Jcc, Condition::NotEqual, label(LabelKind::Block, instruction.target));
}
