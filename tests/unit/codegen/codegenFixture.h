#pragma once

// Builds symbol tables and IR programs by hand and runs the code generator
// over them.
#include "codegen/codeGenerator.h"
#include "shared/ast/node.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct BlockText {
    int number;
    std::vector<std::string> instructions;
};

class ProgramBuilder {
public:
    // A function symbol, which opens the function's scope.
    void declareFunction(const std::string& name, const std::string& returnType) {
        Node* declaration = keep(
            new Node("FunctionDeclaration", name, new Node("Type", returnType, 1), 1));
        declaration->addChild(new Node("ParameterList", 1));
        symbols.insertSymbol(name, 1, new Symbol(declaration->getChildren()[0], declaration));
    }

    // A variable's name has its declared type in the IR, as the lowering
    // gives it.
    void declareVariable(const std::string& function, const std::string& name,
                         const std::string& variableType) {
        Node* declarator = keep(new Node("Declarator", name, 1));
        symbols.insertSymbol(function, new Symbol(type(variableType), declarator));
        typeName(function, name, variableType);
    }

    void declareArray(const std::string& function, const std::string& name,
                      const std::string& elementType, int length) {
        Node* declarator =
            keep(new Node("ArrayDeclarator", name, new Node("IntLiteral", length, 1), 1));
        symbols.insertSymbol(function, new Symbol(type(elementType), declarator));
        typeName(function, name, elementType);
    }

    // The type of a name in a function's IR that IR text does not tell: a
    // temporary's, a call result's. Names left untyped take the integer path.
    void typeName(const std::string& function, const std::string& name,
                  const std::string& valueType) {
        nameTypes[function].emplace_back(name, typeNamed(valueType));
    }

    void addFunction(const std::string& name, const std::vector<BlockText>& blocks) {
        IRFunction& function = program.addFunction(name);
        for (const auto& [typed, valueType] : nameTypes[name]) {
            const IRNameKind kind =
                isTemporarySpelling(typed) ? IRNameKind::Temporary : IRNameKind::Local;
            function.names().number(typed, kind, valueType);
        }
        for (const BlockText& text : blocks) {
            IRBasicBlock& block = function.addBlock(text.number);
            for (const std::string& instruction : text.instructions) {
                block.addInstruction(instruction, false);
            }
        }
    }

    // A one-block function f, with f declared to return `returnType`.
    void addSimpleFunction(const std::vector<std::string>& instructions,
                           const std::string& returnType = "void") {
        declareFunction("f", returnType);
        addFunction("f", {{1, instructions}});
    }

    std::string generate() {
        std::ostringstream output;
        CodeGenerator generator(symbols);
        generator.generate(program, output);
        return output.str();
    }

    // The message of the failure that generation raises; empty if none.
    std::string generationError() {
        try {
            generate();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    // The lines written for the blocks of function f: everything between
    // its first block label and its return label, block labels included.
    static std::string bodyOf(const std::string& assembly, int firstBlock = 1) {
        const std::string start = ".Lf_B" + std::to_string(firstBlock) + ":\n";
        const std::size_t begin = assembly.find(start);
        const std::size_t end = assembly.find(".Lf_return:\n");
        if (begin == std::string::npos || end == std::string::npos) {
            return "<no body>";
        }
        return assembly.substr(begin + start.size(), end - begin - start.size());
    }

    // Lines as the generator writes them: an instruction is tab, text,
    // newline; a label ("1:") is flush left.
    static std::string lines(const std::vector<std::string>& texts) {
        std::string joined;
        for (const std::string& text : texts) {
            joined += (text.ends_with(':') ? "" : "\t") + text + "\n";
        }
        return joined;
    }

    SymbolTable symbols;
    IRProgram program;

private:
    Node* type(const std::string& name) { return keep(new Node("Type", name, 1)); }

    Node* keep(Node* node) {
        nodes.emplace_back(node);
        return node;
    }

    std::vector<std::unique_ptr<Node>> nodes;
    // By function: the types its names are given before its IR is read.
    std::map<std::string, std::vector<std::pair<std::string, IRValueType>>> nameTypes;
};

class CodegenTest : public ::testing::Test, public ProgramBuilder {};
