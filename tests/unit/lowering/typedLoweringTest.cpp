// What the lowering gives each instruction besides its text: the operation,
// the analyser's types for the result and the operands, and the names'
// kinds and types in the function's table.
#include "treeBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tree;

namespace {

// The operation, then the result's type and each operand's, as
// "operation result <- left right"; a missing part is "-".
std::string typesOf(const IRInstruction& instruction) {
    const auto type = [](IRValueType value) {
        return value == IRValueType::None ? std::string("-") : std::string(typeSpelling(value));
    };
    return std::to_string(static_cast<int>(instruction.operation)) + " " + type(instruction.type) +
           " <- " + type(instruction.left.type) + " " + type(instruction.right.type);
}

std::string op(IROperation operation) { return std::to_string(static_cast<int>(operation)); }

struct TypedCase {
    const char* name;
    std::function<Node*()> statement;
    // The types of each instruction of main's one block, the return
    // excluded.
    std::vector<std::string> types;
};

// main declares int i, double d, character c[2] and boolean b.
TEST(TypedLowering, EachInstructionCarriesTheAnalysersTypes) {
    const std::vector<TypedCase> cases = {
        {"i + 1", [] { return assign(typed(id("i"), "int"), typed(binary("+", typed(id("i"), "int"), integer(1)), "int")); },
         {op(IROperation::Add) + " int <- int int", op(IROperation::Copy) + " int <- int -"}},
        {"d = inttodouble i",
         [] { return assign(typed(id("d"), "double"), convert("inttodouble", typed(id("i"), "int"), "double")); },
         {op(IROperation::IntToDouble) + " double <- int -", op(IROperation::Copy) + " double <- double -"}},
        {"c[i] = 'x'", [] { return assign(typed(element("c", typed(id("i"), "int")), "character"), character('x')); },
         {op(IROperation::ElementStore) + " character <- character -"}},
        {"b = c[0] == 'y'",
         [] {
             return assign(typed(id("b"), "boolean"),
                           typed(binary("==", typed(element("c", integer(0)), "character"), character('y')), "boolean"));
         },
         {op(IROperation::Equal) + " boolean <- character character",
          op(IROperation::Copy) + " boolean <- boolean -"}},
        {"print(s)", [] { return print({text("s")}); },
         {op(IROperation::Argument) + " - <- string -", op(IROperation::Call) + " - <- - -"}},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Node> root = program({function(
            "void", "main", {},
            block({declare("int", "i"), declare("double", "d"), declareArray("character", "c", integer(2)),
                   declare("boolean", "b"), c.statement()}))});
        VornIR lowering;
        const IRFunction& main = lowering.lower(root.get()).getFunctions()[0];
        std::vector<std::string> types;
        for (const IRInstruction& instruction : main.getBlocks()[0].getInstructions()) {
            if (instruction.operation != IROperation::Return) {
                types.push_back(typesOf(instruction));
            }
        }
        EXPECT_EQ(types, c.types);
    }
}

// f(int n, double d) { string s = "a"; d = d + n2d; return s-less }.
TEST(TypedLowering, NamesHaveTheirKindAndDeclaredType) {
    const std::unique_ptr<Node> root = program({function(
        "double", "f", {parameter("int", "n"), parameter("double", "d")},
        block({declare("string", "s", text("a")), declareArray("boolean", "flags", integer(2)),
               assign(typed(element("flags", typed(id("n"), "int")), "boolean"), boolean(true)),
               ret(typed(binary("+", typed(id("d"), "double"),
                                convert("inttodouble", typed(id("n"), "int"), "double")),
                         "double"))}))});
    VornIR lowering;
    const IRFunction& f = lowering.lower(root.get()).getFunctions()[0];
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < f.names().size(); ++i) {
        const IRName& name = f.names()[i];
        const char* kind = name.kind == IRNameKind::Parameter   ? "parameter"
                           : name.kind == IRNameKind::Temporary ? "temporary"
                                                                : "local";
        names.push_back(name.spelling + " " + kind + " " + std::string(typeSpelling(name.type)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"n parameter int", "d parameter double",
                                               "s local string", "flags local boolean",
                                               "_t0 temporary double", "_t1 temporary double"}));
}

// The negation of a condition is written without the space that follows
// an operator of the source, and it is a flag.
TEST(TypedLowering, ANegatedConditionIsAnUnspacedNot) {
    const std::unique_ptr<Node> root = program({function(
        "void", "main", {},
        block({declare("boolean", "b"),
               whileLoop(typed(id("b"), "boolean"), block({}))}))});
    VornIR lowering;
    const IRFunction& main = lowering.lower(root.get()).getFunctions()[0];
    const IRInstruction& negation = main.getBlocks()[1].getInstructions()[0];
    EXPECT_EQ(negation.operation, IROperation::Not);
    EXPECT_FALSE(negation.spacedOperator);
    EXPECT_EQ(negation.type, IRValueType::Boolean);
    EXPECT_EQ(main.instructionText(negation), "_t0 = !b");
    const IRInstruction& jump = main.getBlocks()[1].getInstructions()[1];
    EXPECT_EQ(jump.operation, IROperation::ConditionalJump);
    EXPECT_EQ(jump.target, 4);
}

} // namespace
