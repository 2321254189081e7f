/*
 * Builds an IR program of a chosen size in memory, together with the symbol table a code generator
 * needs to read it. The constructor does all the work: for each function it first declares the
 * names, then adds blocks of instructions written as text, round after round, until the function
 * is near its set length. The names inside those texts and the declared symbols must agree, as
 * nothing here ties them together. One counter, advanced with each added instruction, both ends
 * the rounds and gives the reported size.
 */
#pragma once

// The code generator benchmark's program: functions that use every
// instruction form, built as IR with their symbols.
#include "shared/ast/node.h"
#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-program.h"

#include <memory>
#include <string>
#include <vector>

// One function's worth of each instruction form, repeated.
class ProgramFactory {
public:
    static constexpr std::size_t INSTRUCTIONS_PER_FUNCTION = 2000;
    // Instructions added by one round of the function body.
    static constexpr std::size_t ROUND = 21;

    // The division drops the remainder: 125000 instructions asked for give 62 functions, and fewer
    // than 2000 give an empty program.
    explicit ProgramFactory(std::size_t instructionCount) {
        const std::size_t functions = instructionCount / INSTRUCTIONS_PER_FUNCTION;
        for (std::size_t f = 0; f < functions; ++f) {
            addFunction("work" + std::to_string(f));
        }
    }

    // What was really added, which can differ from the number asked for; rates should be computed
    // from this one.
    std::size_t instructionCount() const { return count; }

    SymbolTable symbols;
    IRProgram program;

private:
    // Declares the names that the instruction texts in addFunction use, so a name added there
    // needs its symbol here.
    void declare(const std::string& function) {
        Node* declaration =
            keep(new Node("FunctionDeclaration", function, new Node("Type", "int", 1), 1));
        declaration->addChild(new Node("ParameterList", 1));
        symbols.insertSymbol(function, 1, new Symbol(declaration->getChildren()[0], declaration));
        variable(function, "n", "int");
        variable(function, "x", "double");
        variable(function, "s", "string");
        variable(function, "flag", "boolean");
        variable(function, "i", "int");
        Node* array = keep(new Node("ArrayDeclarator", "values", new Node("IntLiteral", 64, 1), 1));
        symbols.insertSymbol(function, new Symbol(keep(new Node("Type", "int", 1)), array));
    }

    void variable(const std::string& function, const std::string& name, const std::string& type) {
        symbols.insertSymbol(function, new Symbol(keep(new Node("Type", type, 1)),
                                                  keep(new Node("Declarator", name, 1))));
    }

    void addFunction(const std::string& name) {
        declare(name);
        IRFunction& function = program.addFunction(name);
        int block = 1;
        IRBasicBlock* current = &function.addBlock(block);
        add(*current, "param int n");
        add(*current, "param double x");
        int temporary = 0;
        // Counts back from the latest temporary handed out: after _t4, t() is _t4 and t(2) is _t2.
        auto t = [&temporary](int back = 0) { return "_t" + std::to_string(temporary - 1 - back); };
        auto next = [&temporary]() { return "_t" + std::to_string(temporary++); };
        const std::size_t end = count + INSTRUCTIONS_PER_FUNCTION - ROUND;
        while (count < end) {
            const std::string sum = next();
            add(*current, sum + " = n + " + std::to_string(block));
            add(*current, next() + " = " + sum + " * 3");
            add(*current, next() + " = x * 2.5");
            add(*current, next() + " = " + t() + " - 1");
            add(*current, next() + " = " + t(2) + " < n");
            // The target is the block opened next, so both outcomes of the branch go on there.
            add(*current, "if " + t() + " goto B" + std::to_string(block + 1));
            current = &function.addBlock(++block);
            add(*current, "values[i] = " + sum);
            add(*current, next() + " = values[i]");
            add(*current, next() + " = inttostring " + t());
            add(*current, next() + " = \"value: \" + " + t());
            add(*current, "arg " + t());
            add(*current, "call print, 1");
            add(*current, next() + " = inttodouble " + t(2));
            // The loaded element and its double, in the order of the parameters n and x.
            add(*current, "arg " + t(3));
            add(*current, "arg " + t());
            add(*current, next() + " = call " + function.getName() + ", 2");
            add(*current, "s = s + \"!\"");
            add(*current, next() + " = ! flag");
            add(*current, "i = " + t(8));
            add(*current, "values[3] = 7");
        }
        add(*current, "return n");
    }

    // The rounds in addFunction end by this count, so instructions must be added through here.
    void add(IRBasicBlock& block, const std::string& text) {
        block.addInstruction(text, false);
        ++count;
    }

    // Owns the node until the factory goes; growth of the vector moves the owners, not the nodes,
    // so pointers given out stay valid.
    Node* keep(Node* node) {
        nodes.emplace_back(node);
        return node;
    }

    std::vector<std::unique_ptr<Node>> nodes;
    std::size_t count = 0;
};
