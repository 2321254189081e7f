// The verifier: each kind of fault in a small function, and a function
// that has none.
#include "shared/vornir-cfg/ir-verifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// f: B1 with the texts, then B2 with "return"; `change` may then add an
// instruction made by hand to B1.
IRFunction functionOf(const std::vector<std::string>& texts,
                      const std::function<void(IRFunction&, IRBasicBlock&)>& change = {}) {
    IRFunction function("f");
    IRBasicBlock& block = function.addBlock(1);
    for (const std::string& text : texts) {
        block.addInstruction(text, false);
    }
    // An empty std::function tests false, so the default does nothing. `change` runs while B1 is
    // still the only block, so its reference is not used after the list grows, and what it appends
    // lands before B2 is added.
    if (change) {
        change(function, block);
    }
    function.addBlock(2).addInstruction("return", false);
    return function;
}

// An instruction of B1, by position.
IRInstruction copyOf(const IRBasicBlock& block, std::size_t at) {
    // Returned by value: a test alters its copy and appends it as a further instruction, while the
    // one read from text stays sound. The numbers of names in the copy remain valid, since it goes
    // back into the same function.
    return block.getInstructions()[at];
}

// Joins the faults one per line, so a comparison also fixes their number and order. It uses the
// default typing, under which operands and names without a type are no fault.
std::string faultsOf(const IRFunction& function) {
    std::string listed;
    for (const std::string& fault : verifyFunction(function)) {
        listed += fault + "\n";
    }
    return listed;
}

// Temporaries such as _t0 and _t1 are both written here. Only they need a writer: other tests read
// a plain name like y that nothing assigns and still expect no fault.
TEST(IRVerifier, AWellFormedFunctionHasNoFault) {
    EXPECT_EQ(faultsOf(functionOf({"param int n", "_t0 = n + 1", "a[_t0] = 2", "_t1 = a[n]",
                                   "if _t1 goto B2", "arg _t1", "x = call g, 1", "goto B1"})),
              "");
}

// Most faults cannot be written as text, so `change` appends a faulty copy of a sound first
// instruction. The expected string is the whole list, so the sound one must add nothing to it.
TEST(IRVerifier, EachFaultIsNamedWithItsInstruction) {
    struct Case {
        const char* name;
        IRFunction function;
        std::string faults;
    };
    // Builds a `change` that appends the first instruction again with another operation and other
    // types. The result type is set on both the instruction and its result, because a difference
    // between the two is a fault of its own and would blur the one being tested.
    const auto typed = [](IROperation operation, IRValueType left, IRValueType right,
                          IRValueType result) {
        // Captures by value because the returned lambda runs after `typed` has returned;
        // references to its parameters would dangle by then.
        return [=](IRFunction&, IRBasicBlock& block) {
            IRInstruction instruction = copyOf(block, 0);
            instruction.operation = operation;
            instruction.left.type = left;
            instruction.right.type = right;
            instruction.result.type = result;
            instruction.type = result;
            // binaryRow finds no row for an operation that is not binary. Only binary operations
            // have two operands, so the right one is cleared: "x = y + z" turned into IntToString
            // keeps y and prints as "x = inttostring y".
            if (!binaryRow(operation)) {
                instruction.right = {};
            }
            block.addInstruction(instruction);
        };
    };
    using T = IRValueType;
    const std::vector<Case> cases = {
        {"jump out of the function", functionOf({"goto B7"}),
         "B1 [goto B7]: jumps to a block the function lacks\n"},
        {"temporary never written", functionOf({"x = _t3 + 1"}),
         "B1 [x = _t3 + 1]: reads _t3, which nothing writes\n"},
        {"index never written", functionOf({"x = a[_t0]"}),
         "B1 [x = a[_t0]]: reads _t0, which nothing writes\n"},
        {"operands of two paths", functionOf({"x = y + z"}, typed(IROperation::Add, T::String, T::Int, T::String)),
         "B1 [x = y + z]: the operands take different code paths\n"},
        {"a double beside an integer name", functionOf({"x = y < z"}, typed(IROperation::Less, T::Double, T::Character, T::Boolean)),
         "B1 [x = y < z]: the operands take different code paths\n"},
        {"conversion of another type", functionOf({"x = y + z"}, typed(IROperation::IntToString, T::Double, T::None, T::String)),
         "B1 [x = inttostring y]: the conversion's types are not its row's\n"},
        {"result typed apart", functionOf({"x = y + z"}, [](IRFunction&, IRBasicBlock& block) {
             // The instruction says Int and its result says Double, so only their agreement is
             // tested.
             IRInstruction instruction = copyOf(block, 0);
             instruction.type = IRValueType::Int;
             instruction.result.type = IRValueType::Double;
             block.addInstruction(instruction);
         }),
         "B1 [x = y + z]: the result's type differs from the instruction's\n"},
        {"missing operand", functionOf({"x = y + z"}, [](IRFunction&, IRBasicBlock& block) {
             // The operation stays a sum but has lost its right operand, which prints as nothing:
             // "x = y + " with the blank at the end.
             IRInstruction instruction = copyOf(block, 0);
             instruction.right = {};
             block.addInstruction(instruction);
         }),
         "B1 [x = y + ]: a binary operation has two operands, any other one\n"},
        {"unknown name", functionOf({"x = y"}, [](IRFunction&, IRBasicBlock& block) {
             IRInstruction instruction = copyOf(block, 0);
             // The function names only x and y, so number 40 finds no entry. The instruction then
             // cannot be spelled, and the fault shows "?" in place of its text.
             instruction.left.number = 40;
             block.addInstruction(instruction);
         }),
         "B1 [?]: refers to a name or spelling the function does not have\n"},
        {"operand typed apart from its name", functionOf({"x = y"}, [](IRFunction& function, IRBasicBlock& block) {
             // Gives the existing name y the type Int. The first instruction still reads y without
             // a type, which is allowed; the copy reads it as a String, which contradicts the
             // name.
             function.names().number("y", IRNameKind::Local, IRValueType::Int);
             IRInstruction instruction = copyOf(block, 0);
             instruction.left.type = IRValueType::String;
             block.addInstruction(instruction);
         }),
         "B1 [x = y]: an operand's type differs from its name's\n"},
        {"index of a double", functionOf({"x = a[i]"}, [](IRFunction& function, IRBasicBlock&) {
             // Appends nothing. Typing the name i as Double is enough to make the instruction read
             // from the text faulty.
             function.names().number("i", IRNameKind::Local, IRValueType::Double);
         }),
         "B1 [x = a[i]]: an index is no integer\n"},
        {"comparison into a double", functionOf({"x = y < z"}, typed(IROperation::Less, T::Int, T::Int, T::Double)),
         "B1 [x = y < z]: the result's type is not the operation's\n"},
        {"sum of doubles into an int", functionOf({"x = y + z"}, typed(IROperation::Add, T::Double, T::Double, T::Int)),
         "B1 [x = y + z]: the result's type is not the operation's\n"},
        {"copy of a string into an int", functionOf({"x = y"}, typed(IROperation::Copy, T::String, T::None, T::Int)),
         "B1 [x = y]: the result's type is not the operation's\n"},
        {"condition on a string", functionOf({"if c goto B2"}, [](IRFunction&, IRBasicBlock& block) {
             IRInstruction instruction = copyOf(block, 0);
             instruction.left.type = IRValueType::String;
             block.addInstruction(instruction);
         }),
         "B1 [if c goto B2]: a condition is no integer\n"},
        {"parameter of a local", functionOf({"x = y"}, [](IRFunction&, IRBasicBlock& block) {
             // x came into being as the target of an assignment, not as a parameter. The Int type
             // set below is why the fault prints "param int x".
             IRInstruction instruction = copyOf(block, 0);
             instruction.operation = IROperation::Parameter;
             instruction.type = IRValueType::Int;
             block.addInstruction(instruction);
         }),
         "B1 [param int x]: a parameter declares a name of kind parameter\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faultsOf(c.function), c.faults);
    }
}

// What the lowering and the optimizer write: integer-path values of any of
// their types together, an integer literal beside a double, a folded
// comparison converted as an int.
// A block that nothing reaches may read what a pass has stopped writing.
TEST(IRVerifier, OnlyReachableBlocksMustReadWhatIsWritten) {
    // B1 jumps past B2, so B2 is never reached and its read of _t0 is not reported, while B3 is
    // reached and its read of _t1 is. Nothing calls rebuildCFG here: the verifier has to work from
    // the blocks as they were added.
    IRFunction function("f");
    function.addBlock(1).addInstruction("goto B3", false);
    function.addBlock(2).addInstruction("x = _t0", false);
    function.addBlock(3).addInstruction("return _t1", false);
    EXPECT_EQ(faultsOf(function), "B3 [return _t1]: reads _t1, which nothing writes\n");
}

TEST(IRVerifier, ValuesOfOneCodePathMix) {
    // Sets only the operand types and leaves the result untyped, so just the pairing of the
    // operands is tested. The right operand may be typed in each use because the three texts are
    // binary.
    const auto typed = [](std::size_t at, IRValueType left, IRValueType right) {
        return [=](IRFunction&, IRBasicBlock& block) {
            IRInstruction instruction = copyOf(block, at);
            instruction.left.type = left;
            instruction.right.type = right;
            block.addInstruction(instruction);
        };
    };
    EXPECT_EQ(faultsOf(functionOf({"c = c + 1"}, typed(0, IRValueType::Character, IRValueType::Int))), "");
    // The integer beside the double is the literal 1, which is allowed. A name of an integer type
    // in that place is the fault shown in the test before.
    EXPECT_EQ(faultsOf(functionOf({"d = d - 1"}, typed(0, IRValueType::Double, IRValueType::Int))), "");
    EXPECT_EQ(faultsOf(functionOf({"b = f == 0"}, typed(0, IRValueType::Boolean, IRValueType::Int))), "");
    // The conversion's row asks for an integer, and a boolean literal has to be accepted for it.
    EXPECT_EQ(faultsOf(functionOf({"s = inttostring false"})), "");
}

// The compiler's own model types everything; text read for tests need not.
TEST(IRVerifier, ACompleteTypingLeavesNoOperandOrNameUntyped) {
    // Starts from an empty B1 and builds "x = 1" by hand with a type in each place the complete
    // check looks at. B2 adds only "return", which has no operand to type.
    const IRFunction typed = functionOf({}, [](IRFunction& function, IRBasicBlock& block) {
        IRInstruction copy;
        copy.type = IRValueType::Int;
        copy.result.kind = IRRefKind::Name;
        copy.result.type = IRValueType::Int;
        // The name gets its type in the table as well as on the operand above; the complete check
        // asks for both.
        copy.result.number = function.names().number("x", IRNameKind::Local, IRValueType::Int);
        copy.left.kind = IRRefKind::Integer;
        copy.left.type = IRValueType::Int;
        // A literal carries both the number of its spelling and its value, so the two have to be
        // set to agree.
        copy.left.number = function.spellings().number("1");
        copy.left.value = 1;
        block.addInstruction(copy);
    });
    EXPECT_EQ(verifyFunction(typed, IRTyping::Complete), std::vector<std::string>{});
    // The same text has no fault by default and four under Complete. Each operand gives two, one
    // for itself and one for its name, with the result x before the operand y.
    const IRFunction untyped = functionOf({"x = y"});
    EXPECT_EQ(faultsOf(untyped), "");
    std::string listed;
    for (const std::string& fault : verifyFunction(untyped, IRTyping::Complete)) {
        listed += fault + "\n";
    }
    EXPECT_EQ(listed, "B1 [x = y]: an operand has no type\n"
                      "B1 [x = y]: the name x has no type\n"
                      "B1 [x = y]: an operand has no type\n"
                      "B1 [x = y]: the name y has no type\n");
}

TEST(IRVerifier, TheFirstFaultIsThrownWithTheStage) {
    const IRFunction function = functionOf({"goto B9"});
    try {
        // Throws a logic_error, where the reader's refusals are runtime_errors. The message puts
        // the function's name and the stage passed in before the fault.
        requireWellFormed(function, "dead code");
        FAIL() << "no fault";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(),
                     "IR of f after dead code: B1 [goto B9]: jumps to a block the function lacks");
    }
}

} // namespace
