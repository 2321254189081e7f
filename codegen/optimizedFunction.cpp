// The optimizing back end's function level: which names get registers, and
// the frame they leave (none for a leaf that keeps everything in registers,
// the callee-saved registers saved below the slots).
#include "codegen/codeGenerator.h"

#include "codegen/registerAllocation.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace {

// The caller-saved registers instruction selection leaves alone: %rax,
// %rcx, %rdx, %r10, %r11 and %xmm0-%xmm1 are its scratch registers.
constexpr std::array<Register, 4> CALLER_SAVED = {Register::Rsi, Register::Rdi, Register::R8,
                                                  Register::R9};
constexpr std::array<Register, 5> CALLEE_SAVED = {Register::Rbx, Register::R12, Register::R13,
                                                  Register::R14, Register::R15};
// Scratch registers that only calls and element addresses use.
constexpr std::array<Register, 2> SPARE_REGISTERS = {Register::R10, Register::R11};
// Doubles: %xmm0 and %xmm1 are scratch, and every xmm register is
// caller-saved, so a double that crosses a call stays in its slot.
constexpr std::array<Register, 14> DOUBLE_REGISTERS = {
    Register::Xmm2,  Register::Xmm3,  Register::Xmm4,  Register::Xmm5,  Register::Xmm6,
    Register::Xmm7,  Register::Xmm8,  Register::Xmm9,  Register::Xmm10, Register::Xmm11,
    Register::Xmm12, Register::Xmm13, Register::Xmm14, Register::Xmm15};
constexpr std::array<Register, 6> INTEGER_PARAMETER_REGISTERS = {
    Register::Rdi, Register::Rsi, Register::Rdx, Register::Rcx, Register::R8, Register::R9};

template <typename Visit>
void forEachOperand(const IROperand& operand, Visit visit) {
    if (operand.text.empty()) {
        return;
    }
    visit(operand);
    if (operand.kind == IROperandKind::Element) {
        forEachOperand(operand.indexOperand(), visit);
    }
}

template <typename Visit>
void forEachOperand(const StructuredInstruction& instruction, Visit visit) {
    forEachOperand(instruction.destination, visit);
    forEachOperand(instruction.left, visit);
    forEachOperand(instruction.right, visit);
}


// How the plain back end's handlers move a name: through an xmm register
// (loadDouble, storeDouble) or a general one. A name moved only through xmm
// registers can live in one.
struct MovePaths {
    std::vector<char> general;
    std::vector<char> viaDouble;

    void mark(const IROperand& operand, bool asDouble) {
        if (operand.kind == IROperandKind::Name && operand.slot) {
            (asDouble ? viaDouble : general)[*operand.slot] = 1;
        }
        if (operand.kind == IROperandKind::Element) {
            mark(operand.indexOperand(), false);
        }
    }
};

// Whether the instruction's value operands are loaded as doubles.
bool readsAsDouble(const StructuredInstruction& instruction) {
    switch (instruction.form) {
    case IRForm::Argument:
    case IRForm::ReturnValue:
    case IRForm::UnaryOperation:
    case IRForm::DoubleToString:
        return isDouble(instruction.left);
    case IRForm::BinaryOperation:
        return isDouble(instruction.left) || isDouble(instruction.right);
    case IRForm::Copy:
    case IRForm::ElementStore:
        return isDouble(instruction.destination) || isDouble(instruction.left);
    default:
        return false;
    }
}

bool isCallerSaved(Register reg) {
    return std::find(CALLER_SAVED.begin(), CALLER_SAVED.end(), reg) != CALLER_SAVED.end();
}

// Where each integer value is moved to: an argument into its register, a
// parameter from its own. A parameter's register is free from its param
// line on (it is read there), an argument's from anywhere before its call.
// Only the caller-saved registers allocation gives out count.
std::vector<Register> preferredRegisters(std::span<const StructuredInstruction> instructions,
                                         std::size_t slots,
                                         std::vector<std::pair<Register, std::size_t>>& freeFrom) {
    std::vector<Register> preferred(slots, Register::None);
    const auto prefer = [&](const IROperand& operand, std::size_t index) {
        if (operand.kind != IROperandKind::Name || !operand.slot ||
            index >= INTEGER_PARAMETER_REGISTERS.size()) {
            return;
        }
        const Register reg = INTEGER_PARAMETER_REGISTERS[index];
        if (isCallerSaved(reg) && preferred[*operand.slot] == Register::None) {
            preferred[*operand.slot] = reg;
        }
    };
    std::size_t parameters = 0;
    std::size_t arguments = 0;
    for (std::size_t at = 0; at < instructions.size(); ++at) {
        const StructuredInstruction& instruction = instructions[at];
        if (instruction.form == IRForm::IntegerParameter) {
            const std::size_t index = parameters++;
            if (index < INTEGER_PARAMETER_REGISTERS.size() &&
                isCallerSaved(INTEGER_PARAMETER_REGISTERS[index])) {
                freeFrom.emplace_back(INTEGER_PARAMETER_REGISTERS[index], at);
            }
            prefer(instruction.destination, index);
        } else if (instruction.form == IRForm::Argument && !isDouble(instruction.left)) {
            prefer(instruction.left, arguments++);
        } else if (instruction.form == IRForm::Call || instruction.form == IRForm::CallWithResult) {
            arguments = 0;
        }
    }
    return preferred;
}

// Whether an element operand (or one in its index) may go through the
// plain back end's address in %r10 and %r11: its index is neither a
// literal nor a name in a general register.
bool addressesThroughSpares(const IROperand& operand, const std::vector<Register>& registers) {
    if (operand.text.empty()) {
        return false;
    }
    if (operand.kind != IROperandKind::Element) {
        return false;
    }
    const IRValue& index = operand.index;
    if (index.kind == IROperandKind::Integer) {
        return false;
    }
    return index.kind != IROperandKind::Name || !index.slot ||
           registers[*index.slot] == Register::None || isXmm(registers[*index.slot]);
}

} // namespace

// %r10 and %r11 carry the argument moves of a call and the address of an
// element whose index is in memory; between those they are free. A name
// left in its slot whose whole interval holds neither takes one of them,
// the intervals in order of start as in the linear scan.
void CodeGenerator::assignSpareRegisters(FunctionContext& context,
                                         std::span<const FlowBlock> blocks,
                                         const std::vector<LiveInterval>& intervals) const {
    // By position: how many positions before it use the spare registers.
    std::vector<std::size_t> usesBefore{0};
    for (const FlowBlock& block : blocks) {
        for (const StructuredInstruction& instruction : block.instructions) {
            bool uses = callsOut(instruction);
            for (const IROperand* operand :
                 {&instruction.destination, &instruction.left, &instruction.right}) {
                uses = uses || addressesThroughSpares(*operand, context.registers);
            }
            usesBefore.push_back(usesBefore.back() + (uses ? 1 : 0));
        }
    }
    std::array<std::optional<std::size_t>, SPARE_REGISTERS.size()> busyUntil;
    for (const LiveInterval& interval : intervals) {
        if (context.registers[interval.slot] != Register::None || interval.crossesCall ||
            interval.passedToCall || usesBefore[interval.end + 1] != usesBefore[interval.start]) {
            continue;
        }
        for (std::size_t i = 0; i < SPARE_REGISTERS.size(); ++i) {
            if (!busyUntil[i] || *busyUntil[i] < interval.start) {
                context.registers[interval.slot] = SPARE_REGISTERS[i];
                busyUntil[i] = interval.end;
                break;
            }
        }
    }
}

// Whether the instruction's destination is stored as a double.
bool CodeGenerator::writesAsDouble(const StructuredInstruction& instruction) {
    switch (instruction.form) {
    case IRForm::DoubleParameter:
    case IRForm::IntegerToDouble:
        return true;
    case IRForm::CallWithResult:
        return instruction.destination.valueType == IRValueType::Double;
    case IRForm::BinaryOperation:
        return readsAsDouble(instruction) && !instruction.operatorRow->doubleComparison;
    case IRForm::UnaryOperation:
    case IRForm::Copy:
        return readsAsDouble(instruction);
    default:
        return false;
    }
}

// Candidates are the scalars only ever named as such, that no path reads
// before writing: they need no zeroing and no slot.
void CodeGenerator::allocateRegisters(FunctionContext& context,
                                      const std::vector<ReadFirst>& reads) {
    std::vector<bool> candidates(context.frame.size(), false);
    std::vector<bool> excluded(context.frame.size(), false);
    for (const ReadFirst& read : reads) {
        excluded[read.slot] = true;
    }
    std::size_t doubleParameters = 0;
    MovePaths paths{std::vector<char>(context.frame.size(), 0),
                    std::vector<char>(context.frame.size(), 0)};
    for (const StructuredInstruction& instruction : instructions) {
        doubleParameters += instruction.form == IRForm::DoubleParameter;
        const bool asDouble = readsAsDouble(instruction);
        paths.mark(instruction.left, asDouble);
        paths.mark(instruction.right, asDouble);
        paths.mark(instruction.destination, writesAsDouble(instruction));
        forEachOperand(instruction, [&](const IROperand& operand) {
            if (!operand.slot) {
                return;
            }
            if (context.takenOver[*operand.slot]) {
                return;
            }
            if (operand.kind == IROperandKind::Name &&
                context.frame[*operand.slot].arrayLength == 0) {
                candidates[*operand.slot] = true;
            } else {
                excluded[*operand.slot] = true;
            }
        });
    }
    std::vector<bool> doubles(context.frame.size(), false);
    for (std::size_t slot = 0; slot < candidates.size(); ++slot) {
        candidates[slot] = candidates[slot] && !excluded[slot];
        doubles[slot] = candidates[slot] && paths.viaDouble[slot] && !paths.general[slot];
        candidates[slot] = candidates[slot] && !doubles[slot];
    }
    const std::vector<FlowBlock> blocks = flowBlocks(context);
    RegisterPools pools;
    pools.callerSaved.assign(CALLER_SAVED.begin(), CALLER_SAVED.end());
    pools.calleeSaved.assign(CALLEE_SAVED.begin(), CALLEE_SAVED.end());
    pools.argumentsInCallerSaved = true;
    pools.preferred = preferredRegisters(instructions, context.frame.size(), pools.freeFrom);
    const std::vector<LiveInterval> intervals = liveIntervals(blocks, candidates);
    const RegisterAllocation allocation =
        ::allocateRegisters(intervals, context.frame.size(), pools);
    context.registers = allocation.registers;
    context.savedRegisters = allocation.calleeSavedUsed;
    assignSpareRegisters(context, blocks, intervals);
    // The double parameters' registers likewise.
    RegisterPools doublePools;
    for (std::size_t i = doubleParameters < 2 ? 0 : doubleParameters - 2;
         i < DOUBLE_REGISTERS.size(); ++i) {
        doublePools.callerSaved.push_back(DOUBLE_REGISTERS[i]);
    }
    const RegisterAllocation doubleAllocation =
        ::allocateRegisters(liveIntervals(blocks, doubles), context.frame.size(), doublePools);
    for (std::size_t slot = 0; slot < doubles.size(); ++slot) {
        if (doubles[slot]) {
            context.registers[slot] = doubleAllocation.registers[slot];
        }
    }
}

// Only the slots still read or written in memory keep a place in the frame,
// in the order frame planning gave them: a name in a register, or a result
// the next instruction takes over, needs none.
void CodeGenerator::packFrame(FunctionContext& context) const {
    std::vector<bool> inMemory(context.frame.size(), false);
    for (const StructuredInstruction& instruction : instructions) {
        forEachOperand(instruction, [&](const IROperand& operand) {
            if (operand.slot && registerOf(operand, context) == Register::None &&
                !context.takenOver[*operand.slot] &&
                (operand.kind == IROperandKind::Name || operand.kind == IROperandKind::Element)) {
                inMemory[*operand.slot] = true;
            }
        });
    }
    context.frame.keepOnly(inMemory);
}

// A function needs its frame for a slot still in use, for a saved
// register, or to keep the stack aligned at a call.
bool CodeGenerator::needsFrame(const FunctionContext& context) const {
    if (!context.savedRegisters.empty()) {
        return true;
    }
    for (const StructuredInstruction& instruction : instructions) {
        bool inFrame = callsOut(instruction);
        forEachOperand(instruction, [&](const IROperand& operand) {
            inFrame =
                inFrame ||
                (operand.slot && registerOf(operand, context) == Register::None &&
                 !context.takenOver[*operand.slot] &&
                 (operand.kind == IROperandKind::Name || operand.kind == IROperandKind::Element));
        });
        if (inFrame) {
            return true;
        }
    }
    return false;
}

void CodeGenerator::emitOptimizedFunction(FunctionContext& context) {
    const std::vector<ReadFirst> reads = slotsReadFirst(context);
    context.registers.assign(context.frame.size(), Register::None);
    context.readCounts.assign(context.frame.size(), 0);
    for (const StructuredInstruction& instruction : instructions) {
        forEachOperand(instruction, [&](const IROperand& operand) {
            if (operand.slot && &operand != &instruction.destination) {
                ++context.readCounts[*operand.slot];
            }
        });
    }
    context.takenOver.assign(context.frame.size(), false);
    // The pairs as emitOptimizedInstruction takes them.
    for (const Block& block : context.blocks) {
        for (std::size_t at = block.begin; at + 1 < block.end; ++at) {
            const StructuredInstruction& instruction = instructions[at];
            if (instruction.form == IRForm::BinaryOperation &&
                       (isFusedComparison(instruction, instructions[at + 1], context) ||
                        isCopyOfResult(instruction, instructions[at + 1], context) ||
                        isReturnOfResult(instruction, instructions[at + 1], context))) {
                context.takenOver[*instruction.destination.slot] = true;
                ++at;
            }
        }
    }
    // The callee-saved registers are saved below the slots, which must stay
    // reachable with 32-bit displacements.
    if (context.frame.frameSize() + 8 * static_cast<std::int64_t>(CALLEE_SAVED.size()) <= MAX_FRAME_SIZE) {
        allocateRegisters(context, reads);
    }
    planTestsOnJumpBack(context);
    packFrame(context);
    const bool hasFrame = needsFrame(context);
    frameCode.start(context.frame.frameSize(), hasFrame,
                    hasFrame && context.frame.frameSize() > 0, context.savedRegisters);
    frameCode.writeHeader(context.name == "main", true, functionLine(context));
    frameCode.writeOptimizedPrologue(context.frame, readsToClear(context, reads));
    for (std::size_t i = 0; i < context.blocks.size(); ++i) {
        const Block& block = context.blocks[i];
        context.nextBlockNumber = i + 1 < context.blocks.size() ? context.blocks[i + 1].number : -1;
        const bool testedOnJumpBack = context.testedOnJumpBack.contains(block.number);
        emitLabel(label(LabelKind::Block, block.number));
        for (std::size_t at = block.begin; at < block.end;) {
            lines.note(instructions[at]);
            context.currentInstruction = at;
            at += emitOptimizedInstruction(at, block.end, context);
            if (at == block.begin + 2 && testedOnJumpBack) {
                frameCode.writeCodeAlignment();
                emitLabel(label(LabelKind::BlockBody, block.number));
            }
        }
    }
    // Every return has its own epilogue: this one is for falling off the end.
    if (!endsInTransfer(context)) {
        emitFallOffResult(context);
        emitLabel(label(LabelKind::Return));
        frameCode.writeOptimizedEpilogue();
    }
    moves->emitIndexErrorExits();
    emitFrameEnd(context);
    emit(Opcode::Size, label(LabelKind::Function));
}

void CodeGenerator::readMarks(const IRInstruction& instruction, std::size_t at,
                              FunctionContext& context) {
    const auto inRange = [](const IRRef& operand, IndexInRange flag) {
        return operand.indexInRange ? flag : 0;
    };
    context.indexesInRange[at] = static_cast<std::uint8_t>(
        inRange(instruction.result, DESTINATION_IN_RANGE) |
        inRange(instruction.left, LEFT_IN_RANGE) | inRange(instruction.right, RIGHT_IN_RANGE));
    if (instruction.result.fillsArray) {
        context.fillingStores.push_back(at);
    }
}

// What the prologue clears: the slots read first, less the arrays a loop
// fills before any read.
std::vector<ReadFirst> CodeGenerator::readsToClear(const FunctionContext& context,
                                                   const std::vector<ReadFirst>& reads) const {
    std::vector<bool> filled(context.frame.size(), false);
    for (const std::size_t at : context.fillingStores) {
        if (const std::optional<std::uint32_t> slot = instructions[at].destination.slot) {
            filled[*slot] = true;
        }
    }
    std::vector<ReadFirst> kept;
    for (const ReadFirst& read : reads) {
        if (!filled[read.slot]) {
            kept.push_back(read);
        }
    }
    return kept;
}

// Whether the last block ends in a jump or a return: nothing falls off.
bool CodeGenerator::endsInTransfer(const FunctionContext& context) const {
    if (context.blocks.empty() || context.blocks.back().end == context.blocks.back().begin) {
        return false;
    }
    const IRForm last = instructions[context.blocks.back().end - 1].form;
    return last == IRForm::Jump || last == IRForm::Return || last == IRForm::ReturnValue;
}
