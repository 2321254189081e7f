#pragma once

#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-forms.h"
#include "shared/vornir-cfg/ir-program.h"

#include <cstddef>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Turns a VornIR program into one AT&T-syntax x86-64 assembly module. Every
// value lives in an 8-byte slot of its function's frame; instructions load
// their operands into fixed registers, compute, and store the result back.
class CodeGenerator {
public:
    explicit CodeGenerator(const SymbolTable& symbolTable);

    void generate(const IRProgram& program, std::ostream& output);

    // Text helpers shared by every part of the back end.
    static std::string trim(const std::string& text);
    static bool isIntegerLiteral(const std::string& text);
    static bool isDoubleLiteral(const std::string& text);
    static bool isStringLiteral(const std::string& text);
    static bool parseArrayAccess(const std::string& text, std::string& name, std::string& index);
    static int alignTo(int value, int alignment);
    static std::string unquote(const std::string& text);
    static std::string escapeAssemblyString(const std::string& text);

private:
    // What the back end knows about the function being written.
    struct FunctionContext {
        std::string name;
        std::string returnLabel;
        std::unordered_map<std::string, int> stackOffsets;
        std::unordered_map<std::string, int> arrayLengths;
        std::unordered_map<std::string, std::string> valueTypes;
        std::vector<std::string> pendingArguments;
        int frameSize = 0;
        std::size_t parameterIndex = 0;
        std::size_t doubleParameterIndex = 0;
        // Array lengths whose out-of-bounds exits the function needs, in
        // order of first use; written after the epilogue.
        std::vector<int> indexErrorLengths;
    };

    // Module and function emission.
    void emitFunction(const IRFunction& function);
    void emitIndexErrorExits(const FunctionContext& context);
    void emitLine(std::initializer_list<std::string_view> pieces);
    void emitLabel(std::string_view label);

    // Literal pools.
    void collectStringLiterals(const IRProgram& program);
    void emitReadOnlyData();
    std::string internString(const std::string& literal);
    std::string internDouble(const std::string& literal);

    // Frame planning and value typing.
    void planFrame(const IRFunction& function, FunctionContext& context);
    std::string typeOf(const std::string& value, const FunctionContext& context) const;
    std::string blockLabel(const FunctionContext& context, int number) const;
    const Symbol* lookupInFunction(const FunctionContext& context, const std::string& name) const;

    // Instruction selection, one handler per form.
    void emitInstruction(const std::string& instruction, FunctionContext& context);
    void emitIntegerParameter(const IRFormMatch& match, FunctionContext& context);
    void emitDoubleParameter(const IRFormMatch& match, FunctionContext& context);
    void emitConditionalJump(const IRFormMatch& match, const std::string& text,
                             FunctionContext& context);
    void emitJump(const IRFormMatch& match, const std::string& text, FunctionContext& context);
    void emitReturn(FunctionContext& context);
    void emitReturnValue(const IRFormMatch& match, FunctionContext& context);
    void emitConversion(const IRFormMatch& match, FunctionContext& context);
    void emitIntegerToDouble(const IRFormMatch& match, FunctionContext& context);
    void emitDoubleToString(const IRFormMatch& match, FunctionContext& context);
    void emitBinaryOperation(const IRFormMatch& match, FunctionContext& context);
    void emitDoubleOperation(const std::string& destination, const std::string& left,
                             const std::string& op, const std::string& right,
                             FunctionContext& context);
    void emitConcatenation(const std::string& destination, const std::string& left,
                           const std::string& right, FunctionContext& context);
    void emitIntegerOperation(const std::string& destination, const std::string& left,
                              const std::string& op, const std::string& right,
                              FunctionContext& context);
    void emitUnaryOperation(const IRFormMatch& match, FunctionContext& context);
    void emitElementStore(const IRFormMatch& match, FunctionContext& context);
    void emitCopy(const IRFormMatch& match, FunctionContext& context);

    // Calls and value movement. Element accesses may add an out-of-bounds
    // exit to the context, so the context is not const here.
    void emitCall(const std::string& destination, const std::string& callee,
                  FunctionContext& context);
    void loadValue(const std::string& value, const std::string& reg, FunctionContext& context);
    void loadDouble(const std::string& value, const std::string& reg, FunctionContext& context);
    void storeValue(const std::string& name, const std::string& reg, FunctionContext& context);
    void storeDouble(const std::string& name, const std::string& reg, FunctionContext& context);
    void elementAddress(const std::string& arrayName, const std::string& index,
                        FunctionContext& context);
    void emitIndexCheck(int length, FunctionContext& context);
    std::string slotOf(const std::string& name, const FunctionContext& context,
                       const char* missingMessage) const;

    const SymbolTable& symbolTable;
    std::ostream* out = nullptr;
    std::unordered_map<std::string, std::string> stringLabels;
    std::unordered_map<std::string, std::string> doubleLabels;
    int nextStringLabel = 0;
    int nextDoubleLabel = 0;
};
