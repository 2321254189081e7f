// Reading a function's text into the optimizer's form and writing it back.
#include "optimizer/function.h"
#include "optimizer/operands.h"

#include "shared/vornir-cfg/ir-program.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace Optimizer {
namespace {

// Moves functions between the IR model, the optimizer's own lists of blocks and instructions, and
// dump text. Names read from the model keep the model's numbers, while those of parsed text are
// numbered afterwards by this class, in order of first appearance. Text output is produced by
// writing into a model and printing that. Instructions marked as removed must be compacted away
// before writing, since the writer copies whatever the blocks hold.
class NameNumbering {
public:
    explicit NameNumbering(Function& function) : function(function) {}

    void number(IROperand& operand) {
        if (operand.kind == IROperandKind::Name) {
            operand.slot = numberOf(operand.text);
        } else if (operand.kind == IROperandKind::Element) {
            operand.slot = numberOf(operand.arrayName);
            if (operand.index.kind == IROperandKind::Name) {
                operand.index.slot = numberOf(operand.index.text);
            }
        }
    }

private:
    std::uint32_t numberOf(std::string_view name) {
        // The count doubles as the next free number: for a = b + a, a gets 0, b gets 1 and the
        // second a finds 0 again.
        const auto [found, added] = numbers.try_emplace(name, function.nameCount);
        if (added) {
            ++function.nameCount;
        }
        return found->second;
    }

    Function& function;
    // Views of the operands' own text, which stays put while this lives.
    std::unordered_map<std::string_view, std::uint32_t> numbers;
};

// A name's number is the one the model gives it.
void numberAsInModel(const IRRef& operand, IROperand& read) {
    if (operand.kind == IRRefKind::Name || operand.kind == IRRefKind::Element) {
        read.slot = operand.number;
    }
    // operand.index is taken as a name's number just when indexKind says so; copied for another
    // kind, it would tie the slot to an unrelated name.
    if (operand.kind == IRRefKind::Element && operand.indexKind == IRRefKind::Name) {
        read.index.slot = operand.index;
    }
}

} // namespace

// Gaps in the numbering are covered, so a table can be indexed by block number directly: blocks 1,
// 4 and 2 give 5, and a function without blocks gives 1.
std::size_t blockNumberBound(const Function& function) {
    int largest = 0;
    for (const Block& block : function.blocks) {
        largest = std::max(largest, block.number);
    }
    return static_cast<std::size_t>(largest) + 1;
}

void numberNames(Function& function) {
    function.nameCount = 0;
    NameNumbering numbering(function);
    for (Block& block : function.blocks) {
        for (Instruction& instruction : block.instructions) {
            StructuredInstruction& code = instruction.code;
            numbering.number(code.destination);
            numbering.number(code.left);
            numbering.number(code.right);
        }
    }
}

Function readFunction(const IRFunction& function) {
    Function result;
    result.name = function.getName();
    result.blocks.reserve(function.getBlocks().size());
    for (const IRBasicBlock& irBlock : function.getBlocks()) {
        Block& block = result.blocks.emplace_back();
        block.number = irBlock.getNumber();
        block.instructions.reserve(irBlock.getInstructions().size());
        for (const IRInstruction& instruction : irBlock.getInstructions()) {
            Instruction& read = block.instructions.emplace_back();
            structuredInstruction(function.getTables(), instruction, read.code);
            read.separated = instruction.separated;
            numberAsInModel(instruction.result, read.code.destination);
            numberAsInModel(instruction.left, read.code.left);
            numberAsInModel(instruction.right, read.code.right);
        }
    }
    // The slots hold the model's numbers, so tables indexed by them need the model's name count,
    // not the number of names found in the operands.
    result.nameCount = function.names().size();
    result.typed = true;
    return result;
}

void writeFunction(const Function& function, IRProgram& program) {
    IRFunction& irFunction = program.addFunction(function.name);
    for (const Block& block : function.blocks) {
        IRBasicBlock& irBlock = irFunction.addBlock(block.number);
        for (const Instruction& instruction : block.instructions) {
            // Works on a copy, because spelling the sign as an operator edits the instruction and
            // the caller's function is const.
            StructuredInstruction code = instruction.code;
            spellSignAsOperator(code);
            IRInstruction written = modelInstruction(code, irFunction.getTables());
            written.separated = instruction.separated;
            irBlock.addInstruction(written);
        }
    }
    irFunction.rebuildCFG();
}

Function parseFunction(const std::string& name, const std::string& text) {
    Function function;
    function.name = name;
    std::istringstream lines(text);
    std::string line;
    bool separated = false;
    while (std::getline(lines, line)) {
        const std::string_view trimmed = trimText(line);
        if (trimmed.empty()) {
            // An empty line counts after an instruction of the current block; before the first
            // block or right after a label it is ignored.
            separated = !function.blocks.empty() && !function.blocks.back().instructions.empty();
            continue;
        }
        if (trimmed.front() == 'B' && trimmed.back() == ':') {
            // stoi stops at the colon, so "B12:" gives 12; a label with no number after the B
            // makes it throw.
            function.blocks.push_back({std::stoi(std::string(trimmed.substr(1))), {}});
            separated = false;
            continue;
        }
        if (function.blocks.empty()) {
            throw std::runtime_error("instruction before the first block: " + line);
        }
        // The operands view their text, and line is overwritten by the next getline, so the
        // instruction is read from the arena's copy.
        const std::string_view kept = function.texts.keep(std::string(trimmed));
        function.blocks.back().instructions.push_back({readInstruction(kept), separated, false});
        separated = false;
    }
    numberNames(function);
    return function;
}

std::string functionText(const Function& function) {
    IRProgram program;
    writeFunction(function, program);
    const std::string text = program.toString();
    // Without the "name:" line.
    return text.substr(text.find('\n') + 1);
}

void removeMarked(Block& block) {
    std::size_t kept = 0;
    bool carrySeparation = false;
    for (std::size_t i = 0; i < block.instructions.size(); ++i) {
        Instruction& instruction = block.instructions[i];
        if (instruction.removed) {
            carrySeparation = carrySeparation || instruction.separated;
            continue;
        }
        // With x, y and z in a block, y separated and removed, z moves to position 1 and comes out
        // separated. A flag still carried when the block ends is dropped.
        instruction.separated = instruction.separated || carrySeparation;
        carrySeparation = false;
        if (kept != i) {
            block.instructions[kept] = std::move(instruction);
        }
        ++kept;
    }
    block.instructions.resize(kept);
}

} // namespace Optimizer
