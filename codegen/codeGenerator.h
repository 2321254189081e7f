#pragma once

#include "codegen/nameMap.h"
#include "shared/symboltable/symbolTable.h"
#include "shared/vornir-cfg/ir-forms.h"
#include "shared/vornir-cfg/ir-program.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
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
    static bool isIntegerLiteral(std::string_view text);
    static bool isDoubleLiteral(std::string_view text);
    static bool isStringLiteral(std::string_view text);
    static bool parseArrayAccess(const std::string& text, std::string& name, std::string& index);
    static int alignTo(int value, int alignment);
    static std::string unquote(const std::string& text);
    static std::string escapeAssemblyString(const std::string& text);
    // The character an IR escape (backslash and `c`) stands for: n, r and t
    // are line controls, any other character stands for itself.
    static char decodeIrEscape(char c);

    // The same as trim and parseArrayAccess, as views into `text`. trimView
    // runs for every operand, so it is defined here where it can be inlined.
    static std::string_view trimView(std::string_view text) {
        // Every character trimmed is a space or below it: most texts end in
        // neither, and need no loop.
        if (!text.empty() && text.front() > ' ' && text.back() > ' ') {
            return text;
        }
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (!text.empty() && isSpace(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isSpace(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    }
    static bool parseArrayAccess(std::string_view text, std::string_view& name,
                                 std::string_view& index);

private:
    // A cheap guard before the full literal tests, which run for every
    // operand: a number starts with a digit, a sign or a point.
    static bool mayBeNumber(std::string_view v) {
        return !v.empty() && ((v[0] >= '0' && v[0] <= '9') || v[0] == '+' || v[0] == '-' ||
                              v[0] == '.');
    }
    static bool isDouble(std::string_view type) { return type == "double"; }
    static bool isString(std::string_view type) { return type == "string"; }

    // A signed decimal formatted without allocating, such as an offset, a
    // block number or a character code.
    class Decimal {
    public:
        explicit Decimal(long long value)
            : length(static_cast<std::size_t>(
                  std::to_chars(digits, digits + sizeof digits, value).ptr - digits)) {}
        std::string_view view() const { return {digits, length}; }

    private:
        char digits[24];
        std::size_t length;
    };

    // The address of a slot, such as "-24(%rbp)", written once per name so
    // that each load or store copies it instead of formatting the offset.
    struct SlotAddress {
        char text[24];
        std::uint8_t length;
        std::string_view view() const { return {text, length}; }
    };

    // Where the name scan found a name in an instruction: the offset of its
    // first character in the instruction's text, and its slot number.
    struct NameOccurrence {
        std::uint32_t offset;
        std::uint32_t slot;
    };
    struct NameOccurrences {
        std::vector<NameOccurrence> all;
        // The first occurrence of each instruction of the function in order,
        // then the end of the last one.
        std::vector<std::uint32_t> firsts;
    };
    struct OccurrenceRange {
        const NameOccurrence* first = nullptr;
        const NameOccurrence* last = nullptr;
        // Operands are mostly read in the order they are written, so the
        // one after the last name found is tried first.
        mutable const NameOccurrence* next = nullptr;
    };

    // What the back end knows about the function being written. Every name
    // with a slot is one entry of stackOffsets; the other facts about a name
    // sit in arrays indexed by that entry's position (its slot number), so a
    // name is looked up once however many facts an instruction needs.
    struct FunctionContext {
        std::string name;
        std::string returnLabel;
        NameMap<int> stackOffsets;
        // By slot number: the element count of an array name, else 0.
        std::vector<int> arrayLengths;
        // By slot number: the type known so far (no data when none). The
        // views are of type names held by the program's texts, by string
        // literals or by typeNames, so recording and reading copy nothing.
        std::vector<std::string_view> valueTypes;
        std::vector<std::string> pendingArguments;
        int frameSize = 0;
        std::size_t parameterIndex = 0;
        std::size_t doubleParameterIndex = 0;
        // By slot number: the declared type of a name that has a symbol.
        std::vector<std::string_view> declaredTypes;
        std::vector<SlotAddress> slotAddresses;
        // ".L" + name + "_B", the start of every block label.
        std::string blockLabelPrefix;
        NameOccurrences occurrences;
        // The text of the instruction being written and the names in it.
        std::string_view currentText;
        OccurrenceRange currentOccurrences;
        // Storage for symbol type names that are not one of the usual ones.
        mutable std::deque<std::string> typeNames;
        // Array lengths whose out-of-bounds exits the function needs, in
        // order of first use; written after the epilogue.
        std::vector<int> indexErrorLengths;
    };

    static constexpr std::uint32_t NO_SLOT = NameMap<int>::NOT_FOUND;

    // An operand text read once: what it is and, for a name or an element
    // access, the slot it names, so typing, loading and storing it need no
    // second look at the text.
    enum class OperandKind { True, False, Integer, Double, String, Character, Element, Name };
    struct Operand {
        OperandKind kind = OperandKind::Name;
        std::string_view text;
        // Name: its slot; Element: the array's slot. NO_SLOT when it has none.
        std::uint32_t slot = NO_SLOT;
        std::string_view arrayName;
        std::string_view index;
    };
    Operand readOperand(std::string_view value, const FunctionContext& context) const;

    // Module and function emission.
    void emitFunction(const IRFunction& function);
    void emitFrameClearing(const FunctionContext& context);
    void emitFallOffResult(const FunctionContext& context);
    // One instruction or directive: a tab, the pieces, a newline. A template,
    // so that each call site copies its pieces inline: a string literal with
    // a size known when compiling, any other piece by its view.
    template <typename... Pieces>
    void emitLine(const Pieces&... pieces) {
        const std::size_t length = 2 + (pieceSize(pieces) + ...);
        if (length > pendingOutput.size() - pendingSize) {
            flush();
            if (length > pendingOutput.size()) {
                const std::string_view views[] = {std::string_view(pieces)...};
                writeLongLine(views, sizeof...(Pieces));
                return;
            }
        }
        char* at = pendingOutput.data() + pendingSize;
        *at++ = '\t';
        ((at = appendPiece(at, pieces)), ...);
        *at = '\n';
        pendingSize += length;
    }
    template <std::size_t N>
    static constexpr std::size_t pieceSize(const char (&)[N]) {
        return N - 1;
    }
    static std::size_t pieceSize(std::string_view piece) { return piece.size(); }
    template <std::size_t N>
    static char* appendPiece(char* to, const char (&literal)[N]) {
        std::memcpy(to, literal, N - 1);
        return to + (N - 1);
    }
    static char* appendPiece(char* to, std::string_view piece) {
        copyPiece(to, piece);
        return to + piece.size();
    }
    void writeLongLine(const std::string_view* pieces, std::size_t count);
    static void copyPiece(char* to, std::string_view piece) {
        const char* from = piece.data();
        const std::size_t size = piece.size();
        // Most pieces are a few bytes long: fixed-size copies of overlapping
        // words avoid a library call for each.
        if (size >= 8 && size <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size < 4) {
            for (std::size_t i = 0; i < size; ++i) {
                to[i] = from[i];
            }
        } else {
            std::memcpy(to, from, size);
        }
    }
    void emitLabel(std::string_view label);
    void write(std::string_view text);
    void flush();
    void writeToStream(std::string_view text);

    // Literal pools.
    void collectStringLiterals(const IRProgram& program);
    void emitReadOnlyData();
    // The label stays valid until the next literal is interned.
    const std::string& internString(std::string_view literal);
    const std::string& internDouble(std::string_view literal);

    // Frame planning and value typing.
    void planFrame(const IRFunction& function, FunctionContext& context);
    std::int64_t planSlot(const std::string& name, const Symbol* symbol, std::uint32_t slot,
                          FunctionContext& context);
    static void writeSlotAddress(int offset, SlotAddress& address);
    // The largest frame whose aligned size still fits a 32-bit immediate.
    static constexpr std::int64_t MAX_FRAME_SIZE = 0x7ffffff0;
    std::string_view typeOf(std::string_view value, const FunctionContext& context) const;
    std::string_view typeOf(const Operand& operand, const FunctionContext& context) const;
    std::string blockLabel(const FunctionContext& context, int number) const;
    void emitJumpTo(std::string_view mnemonic, const FunctionContext& context, int number);
    bool declaredType(std::string_view name, std::uint32_t slot, const FunctionContext& context,
                      std::string_view& type) const;
    static std::string_view typeName(const FunctionContext& context, const std::string& type);
    static void recordType(FunctionContext& context, const Operand& name, std::string_view type);
    static bool hasRecordedType(const FunctionContext& context, const Operand& name);

    // Instruction selection, one handler per form.
    void emitInstruction(const std::string& instruction, FunctionContext& context);
    void emitIntegerParameter(const IRFormMatch& match, FunctionContext& context);
    void emitDoubleParameter(const IRFormMatch& match, FunctionContext& context);
    void emitConditionalJump(const IRFormMatch& match, std::string_view text,
                             FunctionContext& context);
    void emitJump(const IRFormMatch& match, std::string_view text, FunctionContext& context);
    void emitReturn(FunctionContext& context);
    void emitReturnValue(const IRFormMatch& match, FunctionContext& context);
    void emitConversion(const IRFormMatch& match, FunctionContext& context);
    void emitIntegerToDouble(const IRFormMatch& match, FunctionContext& context);
    void emitDoubleToString(const IRFormMatch& match, FunctionContext& context);
    void emitBinaryOperation(const IRFormMatch& match, FunctionContext& context);
    void emitDoubleOperation(const Operand& destination, const Operand& left,
                             std::string_view op, const Operand& right,
                             FunctionContext& context);
    void emitConcatenation(const Operand& destination, const Operand& left,
                           const Operand& right, FunctionContext& context);
    void emitDivision();
    void emitIntegerOperation(const Operand& destination, const Operand& left,
                              std::string_view op, const Operand& right,
                              std::string_view leftType, FunctionContext& context);
    void emitUnaryOperation(const IRFormMatch& match, FunctionContext& context);
    void emitElementStore(const IRFormMatch& match, FunctionContext& context);
    void emitCopy(const IRFormMatch& match, FunctionContext& context);

    // Calls and value movement. Element accesses may add an out-of-bounds
    // exit to the context, so the context is not const here.
    void emitCall(std::string_view destination, std::string_view callee,
                  FunctionContext& context);
    const Symbol* functionSymbol(std::string_view name);
    void loadValue(std::string_view value, std::string_view reg, FunctionContext& context);
    void loadValue(const Operand& value, std::string_view reg, FunctionContext& context);
    void loadDouble(std::string_view value, std::string_view reg, FunctionContext& context);
    void loadDouble(const Operand& value, std::string_view reg, FunctionContext& context);
    void storeValue(const Operand& name, std::string_view reg, FunctionContext& context);
    void storeDouble(const Operand& name, std::string_view reg, FunctionContext& context);
    void elementAddress(const Operand& element, FunctionContext& context);
    // The code of a character literal: its one character as an unsigned
    // byte, or the character an escape stands for.
    static int characterCode(std::string_view literal);
    // The slot of an operand used as a name. Literals are not looked up when
    // they are read, since nearly all are used as literals.
    static std::uint32_t slotOf(const Operand& operand, const FunctionContext& context) {
        return operand.kind == OperandKind::Name ? operand.slot
                                                 : context.stackOffsets.indexOf(operand.text);
    }
    static std::uint32_t slotOfName(std::string_view name, const FunctionContext& context);
    void emitIndexCheck(int length, FunctionContext& context);
    void emitIndexErrorExits(const FunctionContext& context);

    const SymbolTable& symbolTable;
    std::ostream* out = nullptr;
    NameMap<std::string> stringLabels;
    NameMap<const Symbol*> functionSymbols;
    NameMap<std::string> doubleLabels;
    int nextStringLabel = 0;
    int nextDoubleLabel = 0;
    // Output not yet handed to `out`: the first pendingSize bytes.
    static constexpr std::size_t FLUSH_SIZE = 1 << 16;
    std::vector<char> pendingOutput;
    std::size_t pendingSize = 0;
};

// The code generator's per-operand work, defined inline so that every
// handler can inline it.
#include "codegen/operandReading.h"
#include "codegen/valueMovement.h"
