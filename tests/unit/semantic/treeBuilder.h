/*
 * Supplies node builders and a test fixture that runs the analyser on what they build. Builders
 * return raw nodes that are hung under one another until program makes the root, which prepare
 * hands over to the fixture. prepare then walks the functions and fills the symbol table, and run
 * analyses the tree against that table while standard error is captured. The symbols must be filed
 * before the analysis, and one table serves all calls within a test.
 */
#pragma once

// Builds the trees the parser would build, and files their symbols the way
// the parser does, so analyser tests need no source text. Each builder takes
// the line its node stands on.

#include "semantic_analyzer/semanticAnalyzer.h"
#include "shared/ast/node.h"
#include "shared/symboltable/symbolTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tree {

inline Node* identifier(const std::string& name, int line = 1) {
    return new Node("Identifier", name, line);
}
inline Node* integer(int value, int line = 1) { return new Node("IntLiteral", value, line); }
inline Node* decimal(double value, int line = 1) { return new Node("DecimalLiteral", value, line); }
inline Node* character(char value, int line = 1) {
    return new Node("CharacterLiteral", value, line);
}
inline Node* text(const std::string& value, int line = 1) {
    return new Node("StringLiteral", value, line);
}
inline Node* boolean(bool value, int line = 1) { return new Node("BooleanLiteral", value, line); }
inline Node* type(const std::string& name, int line = 1) { return new Node("Type", name, line); }

inline Node* binary(const std::string& op, Node* left, Node* right) {
    Node* node = new Node("BinaryOp", op, left, left->getLine());
    return node->addChild(right);
}
inline Node* unary(const std::string& op, Node* operand) {
    return new Node("UnaryOp", op, operand, operand->getLine());
}
inline Node* parenthesized(Node* inner) {
    return new Node("ParenthesizedExpression", inner, inner->getLine());
}
// The children are the array's Identifier and then the index, in that order.
inline Node* element(const std::string& array, Node* index, int line = 1) {
    return new Node("ArrayAccess", identifier(array, line), index, line);
}
// An empty list still gives an ArgumentList node, just without children, so a call without
// arguments has the same two children as any other call.
inline Node* arguments(std::initializer_list<Node*> values, int line = 1) {
    Node* list = new Node("ArgumentList", line);
    for (Node* value : values) {
        list->addChild(value);
    }
    return list;
}
inline Node* call(const std::string& name, std::initializer_list<Node*> values, int line = 1) {
    return new Node("CallStatement", identifier(name, line), arguments(values, line), line);
}
inline Node* cast(const std::string& target, Node* operand) {
    return new Node("CastExpression", type(target, operand->getLine()), operand,
                    operand->getLine());
}

// type name = initial;
inline Node* declare(const std::string& declaredType, const std::string& name, Node* initial,
                     int line = 1) {
    // The value sits three levels below the Declaration: DeclaratorList, then Declarator, which
    // carries the name, then Initializer.
    Node* declarator =
        new Node("Declarator", name, new Node("Initializer", initial, line), line);
    return new Node("Declaration", type(declaredType, line),
                    new Node("DeclaratorList", declarator, line), line);
}
// type name[size] = {elements};
inline Node* declareArray(const std::string& elementType, const std::string& name, Node* size,
                          std::initializer_list<Node*> elements, int line = 1) {
    Node* array = new Node("ArrayDeclarator", name, size, line);
    // Without elements no InitializationList is added, so the declarator has the size as its only
    // child; with {1, 2} it has two children, the size and a list of two.
    if (elements.size() > 0) {
        Node* list = new Node("InitializationList", line);
        for (Node* value : elements) {
            list->addChild(value);
        }
        array->addChild(list);
    }
    // The declarator is the Declaration's second child itself, with no DeclaratorList around it.
    // fileDeclarations tells arrays from plain variables by the kind of this child.
    return new Node("Declaration", type(elementType, line), array, line);
}
inline Node* assign(Node* target, Node* value) {
    return new Node("Assignment", target, value, target->getLine());
}
inline Node* print(std::initializer_list<Node*> values, int line = 1) {
    return new Node("PrintStatement", arguments(values, line), line);
}

// The statements hang under a StatementList inside the Block, and that list is there even for an
// empty block.
inline Node* block(const std::vector<Node*>& statements, int line = 1) {
    Node* list = new Node("StatementList", line);
    for (Node* statement : statements) {
        list->addChild(statement);
    }
    return new Node("Block", list, line);
}

struct Parameter {
    std::string type;
    std::string name;
};

// The children must come in the order return type, parameter list, body, because fileFunction
// picks them by the indices 0, 1 and 2.
inline Node* function(const std::string& returnType, const std::string& name,
                      const std::vector<Parameter>& parameters,
                      const std::vector<Node*>& statements, int line = 1) {
    Node* list = new Node("ParameterList", line);
    for (const Parameter& parameter : parameters) {
        list->addChild(new Node("Parameter", parameter.name, type(parameter.type, line), line));
    }
    Node* node = new Node("FunctionDeclaration", name, type(returnType, line), line);
    node->addChild(list);
    node->addChild(block(statements, line));
    return node;
}

// Puts all functions under a single ExternalList, which is the root's first child and the place
// where prepare looks for them.
inline Node* program(std::initializer_list<Node*> functions) {
    Node* list = new Node("ExternalList", 0, 1);
    for (Node* node : functions) {
        list->addChild(node);
    }
    return new Node("Program", list, 1);
}

} // namespace tree

// Files a program's symbols the way the parser does, analyses it, and keeps
// what the analyser wrote on standard error.
class SemanticTest : public ::testing::Test {
protected:
    std::string analyze(Node* root) { return run(prepare(root)); }

    std::string analyzeInMain(const std::vector<Node*>& statements) {
        return analyze(mainProgram(statements));
    }

    // Takes ownership of the tree and files its symbols.
    Node* prepare(Node* root) {
        // This frees the tree of an earlier prepare, so a root kept from that call must not be
        // used again, and the same root must not be passed twice.
        owned.reset(root);
        for (Node* node : root->getChildren()[0]->getChildren()) {
            fileFunction(node);
        }
        return root;
    }

    std::string run(Node* root) {
        // Capturing starts after the symbols are filed, so the returned text holds only what is
        // written during the analysis. GoogleTest allows one capture of standard error at a time,
        // so a test must not have its own open here.
        testing::internal::CaptureStderr();
        SemanticAnalyzer(table).analyze(root);
        return testing::internal::GetCapturedStderr();
    }

    // A program whose main declares i, d, b, c and s, one variable of each
    // type, and then runs the given statements.
    static Node* mainProgram(const std::vector<Node*>& statements) {
        std::vector<Node*> body = {
            tree::declare("int", "i", tree::integer(1)),
            tree::declare("double", "d", tree::decimal(1.5)),
            tree::declare("boolean", "b", tree::boolean(true)),
            tree::declare("character", "c", tree::character('a')),
            tree::declare("string", "s", tree::text("s")),
        };
        body.insert(body.end(), statements.begin(), statements.end());
        return tree::program({tree::function("void", "main", {}, body)});
    }

    // Members are destroyed in reverse order, so the table goes first, while the tree its symbols
    // were made from still exists.
    std::unique_ptr<Node> owned;
    SymbolTable table;

private:
    // Files the function under its own name first, then its parameters, then the declarations of
    // its body, all with the function's name as their scope.
    void fileFunction(Node* node) {
        const std::string& name = node->getStringValue();
        table.insertSymbol(name, node->getLine(), new Symbol(node->getChildren()[0], node));
        for (Node* parameter : node->getChildren()[1]->getChildren()) {
            fileMember(name, new Symbol(parameter->getChildren()[0], parameter));
        }
        fileDeclarations(name, node->getChildren()[2]);
    }

    // Declarations in source order, as the parser's queue holds them.
    void fileDeclarations(const std::string& scope, Node* node) {
        // A declaration without exactly two children files nothing and is left to the analyser's
        // guards. One with two wrong children also files nothing: for a DeclaratorList followed by
        // a Type, the Type is taken as the declared part, and it has no children to loop over.
        if (node->getKind() == "Declaration" && node->getChildren().size() == 2) {
            Node* type = node->getChildren()[0];
            Node* declared = node->getChildren()[1];
            if (declared->getKind() == "ArrayDeclarator") {
                Symbol* symbol = new Symbol(type, declared);
                // The lookup runs before the array itself is filed, so it can find the parameters
                // and the declarations that come earlier in the source, but nothing later.
                symbol->updateArraySizeSymbol(
                    table.lookup(scope, symbol->getArraySizeSymbolName(), 0));
                fileMember(scope, symbol);
            } else {
                // Each declarator gets a symbol of its own with the shared type node, so a list of
                // two variables files two symbols.
                for (Node* declarator : declared->getChildren()) {
                    fileMember(scope, new Symbol(type, declarator));
                }
            }
        }
        // Descends into every child with the scope unchanged, so a variable declared in a nested
        // block or loop is filed in the function's scope, not in one of its own.
        for (Node* child : node->getChildren()) {
            fileDeclarations(scope, child);
        }
    }

    void fileMember(const std::string& scope, Symbol* symbol) {
        symbol->updateScope(scope);
        table.insertSymbol(scope, symbol);
    }
};
