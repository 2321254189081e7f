/*
 * Walks a function of the model and gathers a message for each rule an instruction breaks, instead
 * of stopping at the first. A first pass collects the block numbers and the names that results
 * write, so that a jump or a read can be judged wherever its target or write stands. A second pass
 * checks each instruction: its references first, because the later checks index the name table by
 * them, then its shape, its reads and its types. Types are mostly compared by code path, and an
 * unknown type agrees with any path. Callers get the whole list or an exception carrying its first
 * message.
 */
#include "shared/vornir-cfg/ir-verifier.h"

#include "shared/vornir-cfg/block-exits.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

// Serves one run: faults is not cleared, so a second run would repeat the first one's messages
// before its own. run sets where and reached before each check, and the checks rely on both.
class Verifier {
public:
    // Covers unreachable blocks too, so a jump to one is still a jump to a block of the function,
    // and a write in one still counts as a write.
    Verifier(const IRFunction& function, IRTyping typing) : function(function), typing(typing) {
        for (const IRBasicBlock& block : function.getBlocks()) {
            blocks.insert(block.getNumber());
            for (const IRInstruction& instruction : block.getInstructions()) {
                const IRRef& result = instruction.result;
                // References are not checked yet at this point, so a number out of range is passed
                // over here and reported by check. A store to an element writes no name and is not
                // counted.
                if (result.kind == IRRefKind::Name && result.number < function.names().size()) {
                    written.insert(result.number);
                }
            }
        }
    }

    std::vector<std::string> run() {
        const std::vector<bool> reachable = reachableBlocks();
        const auto& all = function.getBlocks();
        for (std::size_t b = 0; b < all.size(); ++b) {
            const IRBasicBlock& block = all[b];
            reached = reachable[b];
            // A message starts like "B3 [t1 = a + b]: ". Printing indexes the tables unchecked, so
            // an instruction with a reference that does not exist is shown as "?" instead.
            for (const IRInstruction& instruction : block.getInstructions()) {
                where = "B" + std::to_string(block.getNumber()) + " [" +
                        (references(instruction) ? function.instructionText(instruction)
                                                 : std::string("?")) +
                        "]: ";
                check(instruction);
            }
        }
        return faults;
    }

private:
    // By position: the blocks that control reaches from the entry. A pass
    // may leave a block that nothing reaches reading what it no longer
    // writes; the next removal of unreachable blocks drops it.
    std::vector<bool> reachableBlocks() const {
        const auto& all = function.getBlocks();
        std::unordered_map<int, std::size_t> positions;
        for (std::size_t b = 0; b < all.size(); ++b) {
            // Should two blocks share a number, emplace keeps the position of the first.
            positions.emplace(all[b].getNumber(), b);
        }
        std::vector<bool> reachable(all.size(), false);
        std::vector<std::size_t> pending;
        if (!all.empty()) {
            // The entry is the block at position 0, whatever its number.
            reachable[0] = true;
            pending.push_back(0);
        }
        while (!pending.empty()) {
            const std::size_t b = pending.back();
            pending.pop_back();
            // The number of the block that follows in order, which blockExits takes beside the
            // block itself; the last block has none.
            const std::optional<int> next =
                b + 1 < all.size() ? std::optional<int>(all[b + 1].getNumber()) : std::nullopt;
            for (const BlockExit& exit : blockExits(all[b], next)) {
                const auto found = positions.find(exit.target);
                // An exit to a number without a block is passed over here, as check reports the
                // jump. Marking a block when it is pushed lets it enter pending once at most, so
                // the walk ends on loops as well.
                if (found != positions.end() && !reachable[found->second]) {
                    reachable[found->second] = true;
                    pending.push_back(found->second);
                }
            }
        }
        return reachable;
    }

    void fault(const std::string& message) { faults.push_back(where + message); }

    bool nameExists(std::uint32_t number) const { return number < function.names().size(); }
    bool spellingExists(std::uint32_t number) const {
        return number < function.spellings().size();
    }

    // An element needs three references: number is its array's name, spelling its whole text, and
    // index a name or a spelling according to indexKind.
    bool referenceExists(const IRRef& operand) const {
        switch (operand.kind) {
        case IRRefKind::None: return true;
        case IRRefKind::Name: return nameExists(operand.number);
        case IRRefKind::Element:
            return nameExists(operand.number) && spellingExists(operand.spelling) &&
                   (operand.indexKind == IRRefKind::Name ? nameExists(operand.index)
                                                         : spellingExists(operand.index));
        default: return spellingExists(operand.number);
        }
    }

    // Whether everything the instruction refers to exists, so it can be
    // printed.
    bool references(const IRInstruction& instruction) const {
        // The callee is looked at for a call alone; in any other operation the field is ignored.
        const bool callee = instruction.operation != IROperation::Call ||
                            spellingExists(instruction.callee);
        return callee && referenceExists(instruction.result) &&
               referenceExists(instruction.left) && referenceExists(instruction.right);
    }

    // Stops after a missing reference, since checkShape, checkRead and checkTypes use the numbers
    // as indexes without testing them.
    void check(const IRInstruction& instruction) {
        if (!references(instruction)) {
            fault("refers to a name or spelling the function does not have");
            return;
        }
        checkShape(instruction);
        checkRead(instruction.left);
        checkRead(instruction.right);
        // Storing to an element still reads its index, so in "a[i] = x" the name i is checked as a
        // read. A plain name as the result is only written.
        if (instruction.result.kind == IRRefKind::Element) {
            checkIndexRead(instruction.result);
        }
        checkTypes(instruction);
    }

    // Operations with a shape of their own return from their case; the general rule after the
    // switch is left for copies, unary and binary operations and conversions.
    void checkShape(const IRInstruction& instruction) {
        const IROperation operation = instruction.operation;
        const bool hasResult = instruction.result.kind != IRRefKind::None;
        const bool hasLeft = instruction.left.kind != IRRefKind::None;
        const bool hasRight = instruction.right.kind != IRRefKind::None;
        const auto require = [this](bool holds, const char* message) {
            if (!holds) {
                fault(message);
            }
        };
        switch (operation) {
        case IROperation::Jump:
        case IROperation::ConditionalJump:
            require(blocks.count(instruction.target) != 0, "jumps to a block the function lacks");
            // One comparison covers both jumps: a conditional one must have a left operand, a
            // plain one must not.
            require(hasLeft == (operation == IROperation::ConditionalJump),
                    "a conditional jump needs a condition, a jump none");
            return;
        case IROperation::Parameter:
            // The kind test comes first because only then is the number known to index a name.
            require(instruction.result.kind == IRRefKind::Name &&
                        function.names()[instruction.result.number].kind == IRNameKind::Parameter,
                    "a parameter declares a name of kind parameter");
            return;
        case IROperation::Argument:
            require(hasLeft && !hasResult, "an argument has one value and no result");
            return;
        case IROperation::Call:
        // The result of a call and the value of a return are both optional, so neither is
        // demanded.
        case IROperation::Return:
            require(!hasRight, "has an operand it does not use");
            return;
        case IROperation::ElementStore:
            require(instruction.result.kind == IRRefKind::Element && hasLeft,
                    "an element store writes an element");
            return;
        case IROperation::ElementLoad:
            require(instruction.result.kind == IRRefKind::Name &&
                        instruction.left.kind == IRRefKind::Element,
                    "an element load reads an element into a name");
            return;
        default:
            break;
        }
        require(instruction.result.kind == IRRefKind::Name && hasLeft,
                "an operation writes a name from its operands");
        // Both ways are caught: an addition without a right operand (false against true) and a
        // copy with one (true against false).
        require(hasRight == (binaryRow(operation) != nullptr),
                "a binary operation has two operands, any other one");
    }

    // A temporary holds only what an instruction wrote into it.
    void checkRead(const IRRef& operand) {
        if (operand.kind == IRRefKind::Name) {
            checkNameRead(operand.number);
        } else if (operand.kind == IRRefKind::Element) {
            checkIndexRead(operand);
        }
    }

    void checkIndexRead(const IRRef& element) {
        if (element.indexKind == IRRefKind::Name) {
            checkNameRead(element.index);
        } else if (element.indexKind != IRRefKind::Integer) {
            fault("an index is a name or an integer literal");
        }
    }

    // The write may stand in any block and the order is not judged: a read in B2 passes when only
    // B5 writes the temporary. Names of other kinds need no write, and neither do reads in
    // unreachable blocks.
    void checkNameRead(std::uint32_t number) {
        const IRName& name = function.names()[number];
        if (reached && name.kind == IRNameKind::Temporary && written.count(number) == 0) {
            fault("reads " + name.spelling + ", which nothing writes");
        }
    }

    // Values take one of three code paths: the integer one (int, boolean
    // and character alike: a comparison of integers is an int, a folded one
    // a boolean literal), the double one and the string one. An integer
    // literal is read as a double beside a double.
    enum class Path { Unknown, Integer, Double, String };

    static Path pathOf(IRValueType type) {
        switch (type) {
        case IRValueType::Double: return Path::Double;
        case IRValueType::String: return Path::String;
        case IRValueType::None:
        case IRValueType::Void: return Path::Unknown;
        default: return Path::Integer;
        }
    }

    // Whether two values can meet in one operation. The literal 2 beside a double passes on either
    // side, but an int name beside a double does not, as only a literal can be read as a double.
    static bool samePath(const IRRef& left, const IRRef& right) {
        const Path a = pathOf(left.type);
        const Path b = pathOf(right.type);
        const auto readAsDouble = [](const IRRef& literal, Path other) {
            return literal.kind == IRRefKind::Integer && other == Path::Double;
        };
        return a == Path::Unknown || b == Path::Unknown || a == b || readAsDouble(left, b) ||
               readAsDouble(right, a);
    }

    void checkTypes(const IRInstruction& instruction) {
        const IRValueType result = instruction.result.type;
        // Here the exact types must match, not just their paths, so int against boolean is a
        // fault. Nothing is compared while either is unknown.
        if (instruction.type != IRValueType::None && result != IRValueType::None &&
            instruction.type != result) {
            fault("the result's type differs from the instruction's");
        }
        checkOperandTypes(instruction);
        checkResultPath(instruction);
        if (binaryRow(instruction.operation) && !samePath(instruction.left, instruction.right)) {
            fault("the operands take different code paths");
        }
        // The row names its types by word, and both sides are compared by path. An integer literal
        // gets no allowance here: under a row with a double source it is a fault.
        if (const Operators::Conversion* conversion = conversionRow(instruction.operation)) {
            const Path source = pathOf(typeNamed(conversion->source));
            const Path target = pathOf(typeNamed(conversion->target));
            const Path left = pathOf(instruction.left.type);
            if ((left != Path::Unknown && left != source) ||
                (pathOf(result) != Path::Unknown && pathOf(result) != target)) {
                fault("the conversion's types are not its row's");
            }
        }
    }

    // An operand's type is its name's, an element's its array's; an index
    // is an integer.
    void checkOperandTypes(const IRInstruction& instruction) {
        // The result is checked along with the operands, as it too carries a type that must match
        // its name's.
        for (const IRRef* operand : {&instruction.result, &instruction.left, &instruction.right}) {
            if (operand->kind == IRRefKind::None) {
                continue;
            }
            if (typing == IRTyping::Complete && operand->type == IRValueType::None) {
                fault("an operand has no type");
            }
            const bool named = operand->kind == IRRefKind::Name ||
                               operand->kind == IRRefKind::Element;
            // A literal has no name to compare with, so its own type stands in and the comparison
            // below cannot fail for it.
            const IRValueType declared =
                named ? function.names()[operand->number].type : operand->type;
            if (named && typing == IRTyping::Complete && declared == IRValueType::None) {
                fault("the name " + function.names()[operand->number].spelling + " has no type");
            }
            if (declared != IRValueType::None && operand->type != IRValueType::None &&
                declared != operand->type) {
                fault("an operand's type differs from its name's");
            }
            // The index's type is taken from the name table. A literal index needs no test, since
            // checkIndexRead accepts integer literals alone.
            if (operand->kind == IRRefKind::Element && operand->indexKind == IRRefKind::Name &&
                !onPath(function.names()[operand->index].type, Path::Integer)) {
                fault("an index is no integer");
            }
        }
    }

    // An unknown type is on every path, so IR read without types raises no path faults.
    static bool onPath(IRValueType type, Path path) {
        return pathOf(type) == Path::Unknown || pathOf(type) == path;
    }

    // Comparisons, logic and "!" give an integer-path value, arithmetic,
    // a sign and a copy the path of their operands; a condition is on the
    // integer path.
    void checkResultPath(const IRInstruction& instruction) {
        const IROperation operation = instruction.operation;
        const IRRef& result = instruction.result;
        bool holds = true;
        if (operation == IROperation::ConditionalJump) {
            if (!onPath(instruction.left.type, Path::Integer)) {
                fault("a condition is no integer");
            }
            // A conditional jump computes no value, so no result is left to judge.
            return;
        }
        if (binaryRow(operation)) {
            // Operands of two paths are a fault of their own.
            const bool operandsAgree = samePath(instruction.left, instruction.right);
            // The result is compared with both operands because a literal agrees with two paths.
            // In "t = 2 * x" with x a double, an int t agrees with the 2 but not with x and is a
            // fault; a double t agrees with both. Operands that disagree let the result pass, so
            // that one mistake gives one message.
            holds = arithmetic(operation) ? !operandsAgree ||
                                                (samePath(result, instruction.left) &&
                                                 samePath(result, instruction.right))
                                          : onPath(result.type, Path::Integer);
        } else if (operation == IROperation::Not) {
            holds = onPath(result.type, Path::Integer);
        } else if (operation == IROperation::Negate || operation == IROperation::Plus ||
                   operation == IROperation::Copy || operation == IROperation::ElementLoad ||
                   operation == IROperation::ElementStore) {
            // A copy of the literal 1 into a double passes through samePath's allowance; a copy of
            // a double into an int does not. Calls and conversions reach none of these branches,
            // and conversions are judged in checkTypes.
            holds = samePath(result, instruction.left);
        }
        if (!holds) {
            fault("the result's type is not the operation's");
        }
    }

    // A binary operation not listed here is held to the rule for comparisons and must give an
    // integer-path result, so a new arithmetic operation has to be added.
    static bool arithmetic(IROperation operation) {
        return operation == IROperation::Add || operation == IROperation::Subtract ||
               operation == IROperation::Multiply || operation == IROperation::Divide;
    }

    // Held by reference, so the function must outlive the verifier and stay unchanged between the
    // constructor's pass and run.
    const IRFunction& function;
    const IRTyping typing;
    std::unordered_set<int> blocks;
    std::unordered_set<std::uint32_t> written;
    std::string where;
    // Whether the block being checked is reachable.
    bool reached = true;
    std::vector<std::string> faults;
};

} // namespace

std::vector<std::string> verifyFunction(const IRFunction& function, IRTyping typing) {
    return Verifier(function, typing).run();
}

// The whole function is checked even though only the first message is thrown, as "IR of f after
// stage: B2 [...]: ..." with the stage as the caller words it.
void requireWellFormed(const IRFunction& function, const std::string& stage, IRTyping typing) {
    const std::vector<std::string> faults = verifyFunction(function, typing);
    if (!faults.empty()) {
        throw std::logic_error("IR of " + function.getName() + " after " + stage + ": " +
                               faults.front());
    }
}
