// The DWARF 4 description of a module, written as assembler directives:
// the assembler resolves the labels, and builds the line table from .loc.
#include "codegen/debugInfo.h"

#include <cstdio>
#include <set>
#include <utility>

namespace {

enum Tag : int {
    TAG_ARRAY_TYPE = 0x01,
    TAG_FORMAL_PARAMETER = 0x05,
    TAG_POINTER_TYPE = 0x0f,
    TAG_COMPILE_UNIT = 0x11,
    TAG_TYPEDEF = 0x16,
    TAG_SUBRANGE_TYPE = 0x21,
    TAG_BASE_TYPE = 0x24,
    TAG_SUBPROGRAM = 0x2e,
    TAG_VARIABLE = 0x34,
};

enum Attribute : int {
    AT_LOCATION = 0x02,
    AT_NAME = 0x03,
    AT_BYTE_SIZE = 0x0b,
    AT_STMT_LIST = 0x10,
    AT_LOW_PC = 0x11,
    AT_HIGH_PC = 0x12,
    AT_LANGUAGE = 0x13,
    AT_COMP_DIR = 0x1b,
    AT_PRODUCER = 0x25,
    AT_COUNT = 0x37,
    AT_DECL_FILE = 0x3a,
    AT_DECL_LINE = 0x3b,
    AT_ENCODING = 0x3e,
    AT_EXTERNAL = 0x3f,
    AT_FRAME_BASE = 0x40,
    AT_TYPE = 0x49,
    AT_BYTE_STRIDE = 0x51,
};

enum Form : int {
    FORM_ADDR = 0x01,
    FORM_DATA8 = 0x07,
    FORM_STRING = 0x08,
    FORM_DATA1 = 0x0b,
    FORM_UDATA = 0x0f,
    FORM_REF4 = 0x13,
    FORM_SEC_OFFSET = 0x17,
    FORM_EXPRLOC = 0x18,
    FORM_FLAG_PRESENT = 0x19,
};

constexpr int ATE_BOOLEAN = 0x02;
constexpr int ATE_FLOAT = 0x04;
constexpr int ATE_SIGNED = 0x05;
constexpr int ATE_UNSIGNED_CHAR = 0x08;
constexpr int OP_FBREG = 0x91;
constexpr int OP_PIECE = 0x93;
constexpr int OP_CALL_FRAME_CFA = 0x9c;
// Vorn reads like C, and C is what the debugger's expressions then take:
// a[i], x + 1, casts. C99 is the newest C every DWARF 4 reader knows.
constexpr int LANG_C99 = 0x0c;

// The kinds of entry, numbered as their abbreviations.
enum Abbreviation : int {
    ABBREV_UNIT = 1,
    ABBREV_FUNCTION,
    ABBREV_VOID_FUNCTION,
    ABBREV_PARAMETER,
    ABBREV_PARAMETER_NOWHERE,
    ABBREV_VARIABLE,
    ABBREV_VARIABLE_NOWHERE,
    ABBREV_BASE_TYPE,
    ABBREV_POINTER_TYPE,
    ABBREV_TYPEDEF,
    ABBREV_ARRAY_TYPE,
    ABBREV_SUBRANGE,
};

struct AbbreviationRow {
    Abbreviation code;
    Tag tag;
    bool children;
    std::vector<std::pair<Attribute, Form>> attributes;
};

const std::vector<AbbreviationRow>& abbreviations() {
    static const std::vector<AbbreviationRow> rows = {
        {ABBREV_UNIT,
         TAG_COMPILE_UNIT,
         true,
         {{AT_PRODUCER, FORM_STRING},
          {AT_LANGUAGE, FORM_DATA1},
          {AT_NAME, FORM_STRING},
          {AT_COMP_DIR, FORM_STRING},
          {AT_LOW_PC, FORM_ADDR},
          {AT_HIGH_PC, FORM_DATA8},
          {AT_STMT_LIST, FORM_SEC_OFFSET}}},
        {ABBREV_FUNCTION,
         TAG_SUBPROGRAM,
         true,
         {{AT_NAME, FORM_STRING},
          {AT_DECL_FILE, FORM_DATA1},
          {AT_DECL_LINE, FORM_UDATA},
          {AT_TYPE, FORM_REF4},
          {AT_LOW_PC, FORM_ADDR},
          {AT_HIGH_PC, FORM_DATA8},
          {AT_FRAME_BASE, FORM_EXPRLOC}}},
        {ABBREV_VOID_FUNCTION,
         TAG_SUBPROGRAM,
         true,
         {{AT_NAME, FORM_STRING},
          {AT_DECL_FILE, FORM_DATA1},
          {AT_DECL_LINE, FORM_UDATA},
          {AT_LOW_PC, FORM_ADDR},
          {AT_HIGH_PC, FORM_DATA8},
          {AT_FRAME_BASE, FORM_EXPRLOC}}},
        {ABBREV_PARAMETER,
         TAG_FORMAL_PARAMETER,
         false,
         {{AT_NAME, FORM_STRING},
          {AT_DECL_FILE, FORM_DATA1},
          {AT_DECL_LINE, FORM_UDATA},
          {AT_TYPE, FORM_REF4},
          {AT_LOCATION, FORM_EXPRLOC}}},
        {ABBREV_PARAMETER_NOWHERE,
         TAG_FORMAL_PARAMETER,
         false,
         {{AT_NAME, FORM_STRING},
          {AT_DECL_FILE, FORM_DATA1},
          {AT_DECL_LINE, FORM_UDATA},
          {AT_TYPE, FORM_REF4}}},
        {ABBREV_VARIABLE,
         TAG_VARIABLE,
         false,
         {{AT_NAME, FORM_STRING},
          {AT_DECL_FILE, FORM_DATA1},
          {AT_DECL_LINE, FORM_UDATA},
          {AT_TYPE, FORM_REF4},
          {AT_LOCATION, FORM_EXPRLOC}}},
        {ABBREV_VARIABLE_NOWHERE,
         TAG_VARIABLE,
         false,
         {{AT_NAME, FORM_STRING},
          {AT_DECL_FILE, FORM_DATA1},
          {AT_DECL_LINE, FORM_UDATA},
          {AT_TYPE, FORM_REF4}}},
        {ABBREV_BASE_TYPE,
         TAG_BASE_TYPE,
         false,
         {{AT_NAME, FORM_STRING}, {AT_ENCODING, FORM_DATA1}, {AT_BYTE_SIZE, FORM_DATA1}}},
        {ABBREV_POINTER_TYPE,
         TAG_POINTER_TYPE,
         false,
         {{AT_BYTE_SIZE, FORM_DATA1}, {AT_TYPE, FORM_REF4}}},
        {ABBREV_TYPEDEF, TAG_TYPEDEF, false, {{AT_NAME, FORM_STRING}, {AT_TYPE, FORM_REF4}}},
        {ABBREV_ARRAY_TYPE,
         TAG_ARRAY_TYPE,
         true,
         {{AT_TYPE, FORM_REF4}, {AT_BYTE_STRIDE, FORM_DATA1}}},
        {ABBREV_SUBRANGE, TAG_SUBRANGE_TYPE, false, {{AT_TYPE, FORM_REF4}, {AT_COUNT, FORM_UDATA}}},
    };
    return rows;
}

// The scalar types as the debugger sees them. Every value fills an 8-byte
// slot, little-endian, so a boolean or a character is its slot's first
// byte: one byte wide, booleans print as true or false and characters as
// 65 'A'. A string is a pointer to its characters.
struct BaseType {
    const char* name;
    int encoding;
    int size;
};
constexpr BaseType BASE_TYPES[] = {{"int", ATE_SIGNED, 8},
                                   {"double", ATE_FLOAT, 8},
                                   {"boolean", ATE_BOOLEAN, 1},
                                   {"character", ATE_UNSIGNED_CHAR, 1}};

std::string typeLabel(std::string_view type) { return ".Ldebug_type_" + std::string(type); }

std::string arrayLabel(std::string_view type, int length) {
    return ".Ldebug_array_" + std::string(type) + "_" + std::to_string(length);
}

// Elements lie 8 bytes apart whatever their type's size. The debugger shows
// an array of characters as a string, read from consecutive bytes: so such an
// array is described as its characters side by side, and its location as
// each element's first byte, one piece each. The description grows with the
// length; beyond this many elements an array keeps the stride (its elements
// still print one by one).
constexpr int LONGEST_CHARACTERS_IN_PIECES = 4096;

bool inPieces(std::string_view type, int length) {
    return type == "character" && length > 0 && length <= LONGEST_CHARACTERS_IN_PIECES;
}

std::size_t signedLeb128Size(long long value) {
    std::size_t size = 1;
    while (value < -64 || value > 63) {
        value >>= 7;
        ++size;
    }
    return size;
}

// A .string operand: quotes and backslashes escaped, control characters
// (a directory may hold any) in octal.
std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            result += escape;
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// One section's directives, one per line.
class Directives {
public:
    void line(std::string_view directive) {
        text += '\t';
        text += directive;
        text += '\n';
    }
    void byte(int value) { line(".byte " + std::to_string(value)); }
    void uleb(long long value) { line(".uleb128 " + std::to_string(value)); }
    void string(std::string_view value) { line(".string " + quoted(value)); }
    // An entry's offset in the unit, as DW_FORM_ref4 has it.
    void reference(std::string_view label) {
        line(".long " + std::string(label) + " - .Ldebug_info0");
    }
    void label(std::string_view name) {
        text += name;
        text += ":\n";
    }
    std::string text;
};

void writeAbbreviations(Directives& out) {
    out.line(".section .debug_abbrev,\"\",@progbits");
    out.label(".Ldebug_abbrev0");
    for (const AbbreviationRow& row : abbreviations()) {
        out.uleb(row.code);
        out.uleb(row.tag);
        out.byte(row.children ? 1 : 0);
        for (const auto& [attribute, form] : row.attributes) {
            out.uleb(attribute);
            out.uleb(form);
        }
        out.byte(0);
        out.byte(0);
    }
    out.byte(0);
}

void writeTypes(Directives& out, const std::vector<DebugFunction>& functions) {
    for (const BaseType& type : BASE_TYPES) {
        out.label(typeLabel(type.name));
        out.uleb(ABBREV_BASE_TYPE);
        out.string(type.name);
        out.byte(type.encoding);
        out.byte(type.size);
    }
    out.label(".Ldebug_character_pointer");
    out.uleb(ABBREV_POINTER_TYPE);
    out.byte(8);
    out.reference(typeLabel("character"));
    out.label(typeLabel("string"));
    out.uleb(ABBREV_TYPEDEF);
    out.string("string");
    out.reference(".Ldebug_character_pointer");
    std::set<std::pair<std::string, int>> arrays;
    for (const DebugFunction& function : functions) {
        for (const DebugVariable& variable : function.variables) {
            if (variable.arrayLength > 0) {
                arrays.emplace(variable.type, variable.arrayLength);
            }
        }
    }
    for (const auto& [type, length] : arrays) {
        out.label(arrayLabel(type, length));
        out.uleb(ABBREV_ARRAY_TYPE);
        out.reference(typeLabel(type));
        out.byte(inPieces(type, length) ? 1 : 8);
        out.uleb(ABBREV_SUBRANGE);
        out.reference(typeLabel("int"));
        out.uleb(length);
        out.byte(0);
    }
}

// A location of one byte per element, each the first byte of its slot.
void writePieces(Directives& out, int frameOffset, int length) {
    std::size_t size = 0;
    for (int i = 0; i < length; ++i) {
        size += 1 + signedLeb128Size(frameOffset + 8LL * i) + 2;
    }
    out.uleb(static_cast<long long>(size));
    for (int i = 0; i < length; ++i) {
        out.byte(OP_FBREG);
        out.line(".sleb128 " + std::to_string(frameOffset + 8LL * i));
        out.byte(OP_PIECE);
        out.uleb(1);
    }
}

void writeVariable(Directives& out, const DebugVariable& variable) {
    const bool located = variable.frameOffset.has_value();
    if (variable.parameter) {
        out.uleb(located ? ABBREV_PARAMETER : ABBREV_PARAMETER_NOWHERE);
    } else {
        out.uleb(located ? ABBREV_VARIABLE : ABBREV_VARIABLE_NOWHERE);
    }
    out.string(variable.name);
    out.byte(1);
    out.uleb(variable.line);
    out.reference(variable.arrayLength > 0 ? arrayLabel(variable.type, variable.arrayLength)
                                           : typeLabel(variable.type));
    if (located && inPieces(variable.type, variable.arrayLength)) {
        writePieces(out, *variable.frameOffset, variable.arrayLength);
    } else if (located) {
        out.uleb(1 + signedLeb128Size(*variable.frameOffset));
        out.byte(OP_FBREG);
        out.line(".sleb128 " + std::to_string(*variable.frameOffset));
    }
}

// The frame base is the canonical frame address that the call-frame
// information computes, so it holds with and without a frame pointer.
void writeFunction(Directives& out, const DebugFunction& function) {
    const bool isVoid = function.returnType == "void" || function.returnType.empty();
    out.uleb(isVoid ? ABBREV_VOID_FUNCTION : ABBREV_FUNCTION);
    out.string(function.name);
    out.byte(1);
    out.uleb(function.line);
    if (!isVoid) {
        out.reference(typeLabel(function.returnType));
    }
    out.line(".quad " + function.name);
    out.line(".quad " + function.endLabel + " - " + function.name);
    out.uleb(1);
    out.byte(OP_CALL_FRAME_CFA);
    for (const DebugVariable& variable : function.variables) {
        writeVariable(out, variable);
    }
    out.byte(0);
}

} // namespace

std::string debugInfoSections(std::string_view sourceName, std::string_view directory,
                              const std::vector<DebugFunction>& functions) {
    Directives out;
    out.line(".section .debug_info,\"\",@progbits");
    out.label(".Ldebug_info0");
    out.line(".long .Ldebug_info_end - .Ldebug_info_start");
    out.label(".Ldebug_info_start");
    out.line(".value 4");
    out.line(".long .Ldebug_abbrev0");
    out.byte(8);
    out.uleb(ABBREV_UNIT);
    out.string("vorncc");
    out.byte(LANG_C99);
    out.string(sourceName);
    out.string(directory);
    out.line(".quad " + std::string(TEXT_START_LABEL));
    out.line(".quad " + std::string(TEXT_END_LABEL) + " - " + std::string(TEXT_START_LABEL));
    out.line(".long .Ldebug_line0");
    writeTypes(out, functions);
    for (const DebugFunction& function : functions) {
        writeFunction(out, function);
    }
    out.byte(0);
    out.label(".Ldebug_info_end");
    writeAbbreviations(out);
    out.line(".section .debug_line,\"\",@progbits");
    out.label(".Ldebug_line0");
    return out.text;
}
