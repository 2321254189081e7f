#pragma once

#include "codegen/assemblyWriter.h"
#include "codegen/callFrameInfo.h"
#include "codegen/debugInfo.h"
#include "codegen/framePlan.h"
#include "codegen/functionDescription.h"
#include "codegen/functionFrame.h"
#include "codegen/literalPools.h"
#include "codegen/machineCode.h"
#include "codegen/operatorCode.h"
#include "codegen/nameTable.h"
#include "codegen/sourceLines.h"
#include "codegen/textHelpers.h"
#include "codegen/definiteAssignment.h"
#include "shared/operators/operators.h"
#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-program.h"
#include "shared/vornir-cfg/ir-structured.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct LiveInterval;

// The code path an operand's type takes: doubles through the xmm registers,
// strings through the runtime's concatenation.
inline bool isDouble(const IROperand& operand) { return operand.valueType == IRValueType::Double; }
inline bool isString(const IROperand& operand) { return operand.valueType == IRValueType::String; }

// Turns a VornIR program into one AT&T-syntax x86-64 assembly module. Every
// value lives in an 8-byte slot of its function's frame; instructions load
// their operands into fixed registers, compute, and store the result back.
//
// Each function goes through five steps: its instruction texts are read
// into structured instructions (the only place text is read), the frame is
// planned (a slot per name), every operand is typed, the slots that may be
// read before they are written are found for the prologue to zero, and the
// instructions are selected one by one into machine code
// (codegen/machineCode.h), which the writer (codegen/assemblyWriter.h)
// puts into text once the function is complete.
//
// The optimizing back end (setOptimize(true)) keeps those steps and adds
// register allocation: the scalar names that every path writes before
// reading get registers for their live intervals (codegen/liveIntervals.*,
// codegen/registerAllocation.*), and instruction selection
// (codegen/optimizedSelection.cpp) uses them directly, with immediate and
// memory operands, fused compare-and-branch and frameless leaf functions.
// (Self tail calls are loops by then: the optimizer's tail recursion pass.)
class CodeGenerator {
public:
    explicit CodeGenerator(const SymbolTable& symbolTable);

    void generate(const IRProgram& program, std::ostream& output);
    // Whether -O was given; the optimizing back end reads it. Off by
    // default, which keeps the plain code.
    void setOptimize(bool value) { optimize = value; }
    // Whether -g was given: line entries, call-frame information and the
    // DWARF description of functions and variables (codegen/debugInfo.*).
    void setDebugInfo(bool value) {
        debugInfo = value;
        frameInfo.setEnabled(value);
        lines.setEntries(value);
    }
    // The source as the diagnostics name it; runtime errors name it too.
    void setSourceName(std::string name) { sourceName = std::move(name); }

private:
    // A block: its number and its instructions' range in `instructions`.
    struct Block {
        int number = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // An out-of-bounds exit: the array length, the register that holds
    // the bad index, and the source line of the access, which the runtime
    // error names. Exits that differ in any of them have different labels.
    struct IndexExit {
        int length = 0;
        Register index = Register::None;
        int line = 0;
        auto operator<=>(const IndexExit&) const = default;
    };

    // Which element operands of an instruction need no bounds check.
    enum IndexInRange : std::uint8_t {
        DESTINATION_IN_RANGE = 1,
        LEFT_IN_RANGE = 2,
        RIGHT_IN_RANGE = 4,
    };

    // What the back end knows about the function being written.
    struct FunctionContext {
        std::string name;
        // The function being written, which outlives its context.
        const IRFunction* function = nullptr;
        std::vector<Block> blocks;
        FramePlan frame;
        // Arguments of the call being put together.
        std::vector<const IROperand*> pendingArguments;
        std::size_t parameterIndex = 0;
        std::size_t doubleParameterIndex = 0;
        // The optimizing back end only. By slot: the register that holds
        // the name, or None where it lives in its slot (always empty for
        // the plain back end).
        std::vector<Register> registers;
        // Callee-saved registers in use, saved just below the slots.
        std::vector<Register> savedRegisters;
        // The number of the block written after the current one, or -1.
        int nextBlockNumber = -1;
        // With -O, by block number: the index of the block whose opening
        // integer test a jump back to it repeats, so that a loop runs one
        // conditional jump a round; the rest of that block starts at its
        // body label.
        std::unordered_map<int, std::size_t> testedOnJumpBack;
        // With -O, by instruction: which element operands the optimiser
        // marked as having an index in range (IRRef::indexInRange), as
        // IndexInRange flags; and the instruction being written, whose
        // operands those flags are looked up for.
        std::vector<std::uint8_t> indexesInRange;
        // With -O: the instructions that store into an array which the
        // optimiser marked as filled before it is read (IRRef::fillsArray).
        std::vector<std::size_t> fillingStores;
        std::size_t currentInstruction = 0;
        // By slot: how many operands read the name.
        std::vector<std::uint32_t> readCounts;
        // By slot: a result that only the next instruction reads and that
        // is never computed: a comparison's that the jump after it takes
        // as flags, an operation's that the copy after it writes instead.
        std::vector<bool> takenOver;
    };

    // Module and function emission.
    void readFunction(const IRFunction& function, FunctionContext& context);
    void emitFunction(const IRFunction& function);
    void emitPlainFunction(FunctionContext& context);
    std::vector<ReadFirst> slotsReadFirst(const FunctionContext& context) const;
    // The function's blocks over its structured instructions, and each
    // slot's array length (0 for a scalar): what the flow analyses take.
    std::vector<FlowBlock> flowBlocks(const FunctionContext& context) const;
    static std::vector<int> arrayLengths(const FunctionContext& context);
    void emitFallOffResult(const FunctionContext& context);
    // The function's code grows one instruction at a time; it is written
    // out when the function is complete.
    void emit(Opcode opcode) { code.push_back(instruction(opcode)); }
    void emit(Opcode opcode, const Operand& only) { code.push_back(instruction(opcode, only)); }
    void emit(Opcode opcode, const Operand& source, const Operand& destination) {
        code.push_back(instruction(opcode, source, destination));
    }
    void emitConditional(Opcode opcode, Condition condition, const Operand& only) {
        code.push_back(conditional(opcode, condition, only));
    }
    void emitLabel(const Operand& label) { emit(Opcode::Label, label); }
    void emitCode(const std::vector<MachineInstruction>& made) {
        code.insert(code.end(), made.begin(), made.end());
    }
    // The function's code as text.
    void writeFunction(const FunctionContext& context);

    // The line of the function's symbol, 0 if it has none.
    int functionLine(const FunctionContext& context) const;

    // The end of the function's code, which its DWARF description records
    // with -g.
    void emitFrameEnd(const FunctionContext& context);

    // Each operand's slot from its name's, and the string pool's entries.
    void placeOperands(const IRFunction& function, FunctionContext& context);
    // The largest frame whose aligned size still fits a 32-bit immediate.
    static constexpr std::int64_t MAX_FRAME_SIZE = 0x7ffffff0;

    // Instruction selection, one handler per form.
    void emitInstruction(const StructuredInstruction& instruction, FunctionContext& context);
    void emitIntegerParameter(const StructuredInstruction& instruction, FunctionContext& context);
    void emitDoubleParameter(const StructuredInstruction& instruction, FunctionContext& context);
    void emitConditionalJump(const StructuredInstruction& instruction);
    // intoEpilogue: with -O the epilogue comes next or is copied here, so
    // there is no jump to it.
    void emitReturn(FunctionContext& context, bool intoEpilogue = false);
    void emitReturnValue(const StructuredInstruction& instruction, FunctionContext& context,
                         bool intoEpilogue = false);
    void emitConversion(const StructuredInstruction& instruction);
    void emitBinaryOperation(const StructuredInstruction& instruction);
    void emitDoubleOperation(const StructuredInstruction& instruction);
    void emitConcatenation(const StructuredInstruction& instruction);
    void emitDivision();
    void emitIntegerOperation(const StructuredInstruction& instruction);
    void emitUnaryOperation(const StructuredInstruction& instruction);
    void emitStore(const StructuredInstruction& instruction);
    // The optimizing back end (optimizedFunction.cpp, optimizedSelection.cpp).
    void emitOptimizedFunction(FunctionContext& context);
    void allocateRegisters(FunctionContext& context, const std::vector<ReadFirst>& reads);
    void assignSpareRegisters(FunctionContext& context, std::span<const FlowBlock> blocks,
                              const std::vector<LiveInterval>& intervals) const;
    void packFrame(FunctionContext& context) const;
    bool endsInTransfer(const FunctionContext& context) const;
    // With -O: the optimiser's marks on the instruction at `at`.
    static void readMarks(const IRInstruction& instruction, std::size_t at,
                          FunctionContext& context);
    std::vector<ReadFirst> readsToClear(const FunctionContext& context,
                                        const std::vector<ReadFirst>& reads) const;
    bool needsFrame(const FunctionContext& context) const;
    bool writesAsDouble(const StructuredInstruction& instruction);
    bool emitDoubleTwoAddressOperation(const StructuredInstruction& instruction,
                                       FunctionContext& context);
    std::size_t emitOptimizedInstruction(std::size_t at, std::size_t end,
                                         FunctionContext& context);
    static bool isFusedComparison(const StructuredInstruction& comparison,
                                  const StructuredInstruction& jump,
                                  const FunctionContext& context);
    Condition emitIntegerComparison(const StructuredInstruction& comparison,
                                    FunctionContext& context);
    bool opensWithIntegerTest(std::size_t block, const FunctionContext& context) const;
    void planTestsOnJumpBack(FunctionContext& context) const;
    bool emitTestOnJumpBack(const StructuredInstruction& jump, FunctionContext& context);
    bool emitFusedBranch(const StructuredInstruction& comparison,
                         const StructuredInstruction& jump, FunctionContext& context);
    bool isCopyOfResult(const StructuredInstruction& operation, const StructuredInstruction& copy,
                        const FunctionContext& context) const;
    void emitBinary(const StructuredInstruction& instruction, FunctionContext& context);
    // Into resultRegister if one is given, else the destination's register.
    bool emitTwoAddressOperation(const StructuredInstruction& instruction,
                                 FunctionContext& context,
                                 Register resultRegister = Register::None);
    bool emitOperationOnSlot(const StructuredInstruction& instruction, FunctionContext& context,
                             Opcode opcode);
    bool isReturnOfResult(const StructuredInstruction& operation,
                          const StructuredInstruction& ret, const FunctionContext& context) const;
    bool emitAddressArithmetic(Opcode opcode, Register left, const Operand& right,
                               Register destination);
    bool emitDirectElementStore(const StructuredInstruction& instruction,
                                FunctionContext& context);
    bool emitDirectCopy(const StructuredInstruction& instruction, FunctionContext& context);
    void emitRegisterTest(const StructuredInstruction& instruction, FunctionContext& context);
    // An operand as an instruction can take it: its register, immediate
    // or frame slot; nullopt for one that must be loaded first.
    std::optional<Operand> directOperand(const IROperand& operand,
                                         const FunctionContext& context) const;
    // The register of a name that has one; None otherwise.
    static Register registerOf(const IROperand& operand, const FunctionContext& context) {
        if (operand.kind != IROperandKind::Name || !operand.slot || context.registers.empty()) {
            return Register::None;
        }
        return context.registers[*operand.slot];
    }
    // Calls.
    void emitCall(const StructuredInstruction& instruction, FunctionContext& context);
    void loadArguments(FunctionContext& context);
    void loadArgumentsInParallel(FunctionContext& context);

    // Moves values between their places (a literal, a name's register or
    // slot, an element) and registers, and checks element indexes
    // (valueMovement.cpp). One per function, which owns its out-of-bounds
    // exits.
    class ValueMovement {
    public:
        ValueMovement(CodeGenerator& generator, const FunctionContext& context)
            : generator(generator), context(context) {}

        void loadValue(const IROperand& value, Register target);
        void loadDouble(const IROperand& value, Register target);
        void storeValue(const IROperand& name, Register source);
        void storeDouble(const IROperand& name, Register source);
        // The element's address as an operand; an index not known to be in
        // range is checked first.
        Operand elementAddress(const IROperand& element);
        // The exits the checks jump to, after the epilogue.
        void emitIndexErrorExits();

    private:
        bool isProvenInRange(const IROperand& element) const;
        void emitIndexCheck(int length, Register index);

        CodeGenerator& generator;
        const FunctionContext& context;
        // The out-of-bounds exits the function needs, in order of first use.
        std::vector<IndexExit> indexErrorExits;
        std::set<IndexExit> plannedExits;
    };
    // That of the function being written.
    ValueMovement* moves = nullptr;

    const SymbolTable& symbolTable;
    const OperatorCodeTable operatorCode;
    AssemblyWriter writer;
    // The code of the function being written; kept from one to the next.
    MachineCode code;
    CallFrameInfo frameInfo{code};
    SourceLines lines{code};
    // The header, prologue and epilogues of the function being written.
    FunctionFrame frameCode{code, frameInfo, lines};
    // By slot: its offset, for the writer.
    std::vector<int> slotOffsets;
    LiteralPools pools;
    // The structured instructions of the function being written, block
    // after block; the vector is kept from one function to the next.
    std::vector<StructuredInstruction> instructions;
    bool optimize = false;
    // The functions the module defines: -O calls them directly, not
    // through the PLT.
    std::set<std::string, std::less<>> definedFunctions;
    bool debugInfo = false;
    std::string sourceName;
    // With -g: what the DWARF description needs of each function written.
    std::vector<DebugFunction> debugFunctions;
};
