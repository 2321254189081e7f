/*
 * Provides builders for tree nodes and helpers that lower a finished tree and compare its text.
 * The builders return raw pointers, which the caller nests into the next builder until program()
 * puts the root into a unique_ptr. lower() and loweringError() take that root, and lowerMain()
 * first wraps its statements in void main. expectLowerings() joins both halves: it builds the
 * statement of a case, lowers it and checks the dump against mainDump().
 */
#pragma once

// Builds analysed trees by hand, in the shapes the parser and the analyser
// leave them: casts and print arguments already turned into conversion
// nodes, calls carrying their result type.

#include "VornIR/VornIR.h"
#include "shared/ast/node.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tree {

// Appends the children in the given order, after those the constructor already set, and returns
// the same node so that the call can stand inside a larger expression.
inline Node* withChildren(Node* node, std::initializer_list<Node*> children) {
    for (Node* child : children) {
        node->addChild(child);
    }
    return node;
}

// Changes the node it is given and returns it. Of the builders here, convert() and call() set a
// type themselves; for other nodes a test that checks types has to add this call.
inline Node* typed(Node* node, const std::string& type) {
    node->setSemanticType(type);
    return node;
}

inline Node* id(const std::string& name) { return new Node("Identifier", name, 1); }
inline Node* integer(int value) { return new Node("IntLiteral", value, 1); }
inline Node* decimal(double value) { return new Node("DecimalLiteral", value, 1); }
inline Node* text(const std::string& value) { return new Node("StringLiteral", value, 1); }
inline Node* character(char value) { return new Node("CharacterLiteral", value, 1); }
inline Node* boolean(bool value) { return new Node("BooleanLiteral", value, 1); }

inline Node* element(const std::string& array, Node* index) {
    // The array's name becomes an Identifier child here, whereas declareArray keeps the name as
    // the node's own value.
    return new Node("ArrayAccess", id(array), index, 1);
}
inline Node* binary(const std::string& op, Node* left, Node* right) {
    return withChildren(new Node("BinaryOp", op, 1), {left, right});
}
inline Node* unary(const std::string& op, Node* operand) {
    return new Node("UnaryOp", op, operand, 1);
}
inline Node* parens(Node* inner) { return new Node("ParenthesizedExpression", inner, 1); }
inline Node* convert(const std::string& conversion, Node* operand, const std::string& type) {
    // The conversion's name is the node's kind, so convert("inttostring", ...) makes an
    // "inttostring" node. The type is that of the result, not of the operand.
    return typed(new Node(conversion, operand, 1), type);
}
inline Node* call(const std::string& callee, const std::string& type,
                  std::initializer_list<Node*> arguments = {}) {
    Node* list = withChildren(new Node("ArgumentList", 1), arguments);
    return typed(new Node("CallStatement", id(callee), list, 1), type);
}

inline Node* assign(Node* target, Node* value) {
    return new Node("Assignment", target, value, 1);
}
inline Node* compound(const std::string& op, Node* target, Node* value) {
    return withChildren(new Node("CompoundAssignment", op, 1), {target, value});
}
// kind is "PreIncrement", "PostIncrement", "PreDecrement" or "PostDecrement".
inline Node* step(const std::string& kind, Node* target) {
    // "PostDecrement" does not contain "Increment" and so gets "--", as would any other kind
    // without that word.
    return new Node(kind, kind.find("Increment") != std::string::npos ? "++" : "--", target, 1);
}

inline Node* declare(const std::string& type, const std::string& name, Node* initial = nullptr) {
    Node* declarator = new Node("Declarator", name, 1);
    if (initial) {
        declarator->addChild(new Node("Initializer", initial, 1));
    }
    return new Node("Declaration", new Node("Type", type, 1),
                    new Node("DeclaratorList", declarator, 1), 1);
}
inline Node* declareArray(const std::string& type, const std::string& name, Node* size,
                          std::initializer_list<Node*> elements = {}) {
    // Without elements no InitializationList is added, so int a[3] = {} gives the same tree as int
    // a[3].
    Node* array = new Node("ArrayDeclarator", name, size, 1);
    if (elements.size() > 0) {
        array->addChild(withChildren(new Node("InitializationList", 1), elements));
    }
    return new Node("Declaration", new Node("Type", type, 1), array, 1);
}

inline Node* block(std::initializer_list<Node*> statements = {}) {
    return new Node("Block", withChildren(new Node("StatementList", 1), statements), 1);
}
inline Node* print(std::initializer_list<Node*> arguments) {
    return new Node("PrintStatement", withChildren(new Node("ArgumentList", 1), arguments), 1);
}
inline Node* exitWith(std::initializer_list<Node*> arguments = {}) {
    return new Node("ExitStatement", withChildren(new Node("ArgumentList", 1), arguments), 1);
}
// Without a value a null child is passed on, which the frame tests use for a plain return.
inline Node* ret(Node* value = nullptr) { return new Node("ReturnStatement", value, 1); }
inline Node* breakLoop() { return new Node("BreakStatement", 1); }
inline Node* continueLoop() { return new Node("ContinueStatement", 1); }

inline Node* whileLoop(Node* condition, Node* body) {
    return new Node("WhileStatement", condition, body, 1);
}
inline Node* forLoop(Node* init, Node* condition, Node* update, Node* body) {
    // Each of the first three parts gets a wrapper node, made even if the part is null, so the
    // body stays the fourth child.
    Node* loop = new Node("ForStatement", new Node("ForInit", init, 1),
                          new Node("ForCondition", condition, 1), 1);
    return withChildren(loop, {new Node("ForUpdate", update, 1), body});
}
inline Node* elseIf(Node* condition, Node* body) {
    return new Node("ElseIfClause", condition, body, 1);
}
// ifThen(c, b) or ifThen(c, b, {elseIf(...), ...}, elseBody).
inline Node* ifThen(Node* condition, Node* body, std::initializer_list<Node*> elseIfs = {},
                    Node* elseBody = nullptr) {
    // The else parts are added only when given. The third child can therefore be an ElseIfList or
    // an ElseClause, and its kind has to tell which.
    Node* statement = new Node("IfStatement", condition, body, 1);
    if (elseIfs.size() > 0) {
        statement->addChild(withChildren(new Node("ElseIfList", 1), elseIfs));
    }
    if (elseBody) {
        statement->addChild(new Node("ElseClause", elseBody, 1));
    }
    return statement;
}

inline Node* parameter(const std::string& type, const std::string& name) {
    return new Node("Parameter", name, new Node("Type", type, 1), 1);
}
inline Node* function(const std::string& type, const std::string& name,
                      std::initializer_list<Node*> parameters, Node* body) {
    Node* list = withChildren(new Node("ParameterList", 1), parameters);
    Node* declaration = new Node("FunctionDeclaration", name, 1);
    // The order is fixed as return type, parameter list, body, and the list node is there even
    // without parameters.
    return withChildren(declaration, {new Node("Type", type, 1), list, body});
}
inline std::unique_ptr<Node> program(std::initializer_list<Node*> functions) {
    Node* externals = withChildren(new Node("ExternalList", 0, 1), functions);
    return std::unique_ptr<Node>(new Node("Program", externals, 1));
}

// The .ir dump of a whole program.
inline std::string lower(const std::unique_ptr<Node>& root) {
    // A new lowering for each call keeps the state of one tree out of the next. The text is
    // returned by value, so it outlives this object.
    VornIR lowering;
    return lowering.lower(root.get()).toString();
}

// The .ir dump of `void main()` with the given body.
inline std::string lowerMain(std::initializer_list<Node*> statements) {
    return lower(program({function("void", "main", {}, block(statements))}));
}

// The dump of `main` with a single block B1 holding these instructions.
inline std::string mainDump(const std::vector<std::string>& instructions) {
    // Instructions are indented by four spaces and an empty line closes the function: {"return"}
    // gives "main:\nB1:\n    return\n\n".
    std::string dump = "main:\nB1:\n";
    for (const std::string& instruction : instructions) {
        dump += "    " + instruction + "\n";
    }
    return dump + "\n";
}

// A statement of main and the instructions of the single block it lowers to.
struct Case {
    const char* name;
    std::function<Node*()> statement;
    // Written without indentation, and with the closing return of main included.
    std::vector<std::string> instructions;
};

inline void expectLowerings(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lowerMain({c.statement()}), mainDump(c.instructions));
    }
}

// The message of the internal error that lowering the program raises, or
// the empty string when it lowers without one.
inline std::string loweringError(const std::unique_ptr<Node>& root) {
    try {
        // The dump is dropped, as only the exception's message counts. Exceptions not derived from
        // std::exception pass through to the test.
        lower(root);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

} // namespace tree
