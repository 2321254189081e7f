// Model instructions to structured ones and back: the structured form is
// what the passes and the back end still work on, its texts views of the
// function's names and spellings.
#include "shared/vornir-cfg/ir-names.h"
#include "shared/vornir-cfg/ir-structured.h"

namespace {

// A Boolean splits into True and False by its value, the only kind here for which the value
// matters.
constexpr IROperandKind structuredKind(IRRefKind kind, std::int64_t value) {
    switch (kind) {
    case IRRefKind::Element: return IROperandKind::Element;
    case IRRefKind::Integer: return IROperandKind::Integer;
    case IRRefKind::Double: return IROperandKind::Double;
    case IRRefKind::Character: return IROperandKind::Character;
    case IRRefKind::String: return IROperandKind::String;
    case IRRefKind::Boolean: return value ? IROperandKind::True : IROperandKind::False;
    default: return IROperandKind::Name;
    }
}

// Names and elements give None, as their type comes from the name table or the operand.
IRValueType literalType(IRRefKind kind) {
    switch (kind) {
    case IRRefKind::Integer: return IRValueType::Int;
    case IRRefKind::Double: return IRValueType::Double;
    case IRRefKind::Character: return IRValueType::Character;
    case IRRefKind::Boolean: return IRValueType::Boolean;
    case IRRefKind::String: return IRValueType::String;
    default: return IRValueType::None;
    }
}

// An index has no type of its own in the model: a name's is its table
// entry's, a literal's its kind's.
void structuredValue(const IRFunctionTables& tables, IRRefKind kind, std::uint32_t number,
                     std::int64_t value, IRValue& structured) {
    // `number` means an entry of the names for a name and of the spellings for a literal, so the
    // kind must be known before it is looked up.
    structured.kind = structuredKind(kind, value);
    if (kind == IRRefKind::Name) {
        structured.text = tables.names[number].spelling;
        structured.valueType = tables.names[number].type;
    } else {
        structured.text = tables.spellings[number];
        structured.valueType = literalType(kind);
        structured.value = value;
    }
}

void structuredOperand(const IRFunctionTables& tables, const IRRef& operand,
                       IROperand& structured) {
    // An absent operand writes nothing: whatever `structured` held before stays, so callers need
    // to pass a fresh one.
    if (operand.kind == IRRefKind::None) {
        return;
    }
    if (operand.kind != IRRefKind::Element) {
        structuredValue(tables, operand.kind, operand.number, operand.value, structured);
    } else {
        // An element uses three entries: its whole spelling, its array's name and its index.
        // `operand.value` belongs to the index, so for `a[3]` it is 3.
        structured.kind = IROperandKind::Element;
        structured.text = tables.spellings[operand.spelling];
        structured.arrayName = tables.names[operand.number].spelling;
        structuredValue(tables, operand.indexKind, operand.index, operand.value,
                        structured.index);
    }
    // Comes last so that the operand's own type wins over the table's. For an element it is the
    // only source, since the call above types just the index.
    if (operand.type != IRValueType::None) {
        structured.valueType = operand.type;
    }
}

// Picks the form from the operation and from which operands are present. The two conversions with
// forms of their own must be caught in the switch, because whatever is neither there nor a binary
// or unary operator ends as a general Conversion.
IRForm structuredForm(const IRInstruction& instruction) {
    const bool hasResult = instruction.result.kind != IRRefKind::None;
    switch (instruction.operation) {
    case IROperation::Parameter:
        // Every type but double goes through the form that spells its type out.
        return instruction.type == IRValueType::Double ? IRForm::DoubleParameter
                                                       : IRForm::IntegerParameter;
    case IROperation::Argument: return IRForm::Argument;
    case IROperation::Call: return hasResult ? IRForm::CallWithResult : IRForm::Call;
    case IROperation::ConditionalJump: return IRForm::ConditionalJump;
    case IROperation::Jump: return IRForm::Jump;
    case IROperation::Return:
        // A return with no left operand is the bare `return`.
        return instruction.left.kind == IRRefKind::None ? IRForm::Return : IRForm::ReturnValue;
    case IROperation::IntToDouble: return IRForm::IntegerToDouble;
    case IROperation::DoubleToString: return IRForm::DoubleToString;
    case IROperation::ElementStore: return IRForm::ElementStore;
    // A load is a copy whose left operand is an element; modelOperation tells them apart again by
    // that.
    case IROperation::Copy:
    case IROperation::ElementLoad: return IRForm::Copy;
    default: break;
    }
    if (binaryRow(instruction.operation)) {
        return IRForm::BinaryOperation;
    }
    return unaryRow(instruction.operation) ? IRForm::UnaryOperation : IRForm::Conversion;
}

// `_t12` is a Temporary, while `_tmp` and `total` are Local.
IRNameKind kindOfSpelling(std::string_view spelling) {
    return isTemporarySpelling(spelling) ? IRNameKind::Temporary : IRNameKind::Local;
}

IRRefKind modelKind(IROperandKind kind) {
    switch (kind) {
    case IROperandKind::Name: return IRRefKind::Name;
    case IROperandKind::Element: return IRRefKind::Element;
    case IROperandKind::Integer: return IRRefKind::Integer;
    case IROperandKind::Double: return IRRefKind::Double;
    case IROperandKind::String: return IRRefKind::String;
    case IROperandKind::Character: return IRRefKind::Character;
    // Which of the two it was survives in the operand's value, 1 or 0.
    case IROperandKind::True:
    case IROperandKind::False: return IRRefKind::Boolean;
    }
    return IRRefKind::None;
}

// A character literal's code: 'c', or '\\c' where n, r and t are line
// controls and any other character stands for itself.
std::int64_t characterCode(std::string_view spelling) {
    // The spelling includes its quotes, so a character needs at least three; the empty `''` counts
    // as 0.
    if (spelling.size() < 3) {
        return 0;
    }
    // `'a'` gives 97. The cast keeps bytes above 127 from turning negative where char is signed.
    if (spelling[1] != '\\') {
        return static_cast<unsigned char>(spelling[1]);
    }
    // The backslash is at 1 and the character it escapes at 2: `'\n'` gives 10 and `'\''` gives
    // 39.
    switch (spelling[2]) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return static_cast<unsigned char>(spelling[2]);
    }
}

// A name's or a literal's number, and a literal's value.
std::uint32_t modelValue(const IRValue& value, IRFunctionTables& tables, std::int64_t& number,
                         IRNameKind kind) {
    // The result is an entry's number, in the names for a name and in the spellings for a literal.
    // The parameter called `number` takes the literal's value instead, and is left as it was for
    // names, doubles and strings.
    if (value.kind == IROperandKind::Name) {
        return tables.names.number(value.text, kind, value.valueType);
    }
    if (value.kind == IROperandKind::True || value.kind == IROperandKind::False) {
        number = value.kind == IROperandKind::True;
    } else if (value.kind == IROperandKind::Character) {
        number = characterCode(value.text);
    } else if (value.kind == IROperandKind::Integer) {
        // integerLiteralValue wants a whole operand, so the value part is copied into one.
        IROperand literal;
        static_cast<IRValue&>(literal) = value;
        // `+7` gives 7. A literal that does not fit 64 bits gives 0, and only its spelling keeps
        // the digits.
        number = integerLiteralValue(literal).value_or(0);
    }
    return tables.spellings.number(value.text);
}

IRRef modelOperand(const IROperand& operand, IRFunctionTables& tables,
                   IRNameKind kind = IRNameKind::Local) {
    // Building a reference also enters the operand's names and literals into the tables, so the
    // order of calls decides how they are numbered.
    IRRef ref;
    ref.kind = modelKind(operand.kind);
    if (operand.kind == IROperandKind::Name) {
        // Only a declaration passes Parameter. For any other use the spelling decides between
        // Temporary and Local, whatever the caller passed.
        kind = kind == IRNameKind::Parameter ? kind : kindOfSpelling(operand.text);
        ref.number = tables.names.number(operand.text, kind, operand.valueType);
        // Read back from the table, since the name may have been typed earlier: after `param int
        // n`, the `n` in `x = n` becomes Int although its own text says nothing of a type.
        ref.type = tables.names[ref.number].type;
    } else if (operand.kind != IROperandKind::Element) {
        ref.type = literalType(ref.kind);
        ref.number = modelValue(operand, tables, ref.value, kind);
    } else {
        // The array's entry holds its element type, which is therefore the type of the whole
        // reference.
        ref.number = tables.names.number(operand.arrayName, IRNameKind::Local, operand.valueType);
        ref.type = tables.names[ref.number].type;
        ref.indexKind = modelKind(operand.index.kind);
        ref.index =
            modelValue(operand.index, tables, ref.value, kindOfSpelling(operand.index.text));
        // Printed afresh instead of taken from the text, so `a[ 3 ]` and `a[3]` share one
        // spelling.
        ref.spelling = tables.spellings.number(printOperand(operand));
    }
    // A type given with the operand wins over the one the table has.
    if (operand.valueType != IRValueType::None) {
        ref.type = operand.valueType;
    }
    return ref;
}

// Conversions and operators are found by their table row, which must be set before the call: it is
// dereferenced without a test, and its address gives the operation.
IROperation modelOperation(const StructuredInstruction& structured) {
    switch (structured.form) {
    case IRForm::IntegerParameter:
    case IRForm::DoubleParameter: return IROperation::Parameter;
    case IRForm::Argument: return IROperation::Argument;
    case IRForm::CallWithResult:
    case IRForm::Call: return IROperation::Call;
    case IRForm::ConditionalJump: return IROperation::ConditionalJump;
    case IRForm::Jump: return IROperation::Jump;
    case IRForm::Return:
    case IRForm::ReturnValue: return IROperation::Return;
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString: return conversionOperation(*structured.conversionRow);
    case IRForm::BinaryOperation: return binaryOperation(*structured.operatorRow);
    case IRForm::UnaryOperation: return unaryOperation(*structured.operatorRow);
    case IRForm::ElementStore: return IROperation::ElementStore;
    case IRForm::Copy:
        // The form is the same for both, so the left operand decides: `x = a[i]` is a load, `x =
        // y` a copy.
        return structured.left.kind == IROperandKind::Element ? IROperation::ElementLoad
                                                              : IROperation::Copy;
    }
    return IROperation::Copy;
}

} // namespace

void structuredInstruction(const IRFunctionTables& tables, const IRInstruction& instruction,
                           StructuredInstruction& structured) {
    // The form comes first because it decides which fields are filled; the rest keep what they
    // held. Names, literals and callees are views into `tables`, so the result must not outlive
    // them.
    structured.form = structuredForm(instruction);
    structured.line = instruction.line;
    structured.spacedOperator = instruction.spacedOperator;
    switch (structured.form) {
    case IRForm::IntegerParameter:
        structured.type = typeSpelling(instruction.type);
        break;
    case IRForm::ConditionalJump:
    case IRForm::Jump:
        structured.target = instruction.target;
        break;
    case IRForm::Call:
    case IRForm::CallWithResult:
        structured.callee = tables.spellings[instruction.callee];
        // A call has no jump target, so the model keeps its argument count in that field;
        // modelInstruction stores it there.
        structured.argumentCount = static_cast<std::size_t>(instruction.target);
        break;
    case IRForm::BinaryOperation:
        // Not null here: structuredForm chose this form because the same look-up found a row. The
        // unary case below relies on the same.
        structured.operatorRow = binaryRow(instruction.operation);
        structured.op = structured.operatorRow->spelling;
        break;
    case IRForm::UnaryOperation:
        structured.operatorRow = unaryRow(instruction.operation);
        structured.op = structured.operatorRow->spelling;
        break;
    case IRForm::Conversion:
    case IRForm::IntegerToDouble:
    case IRForm::DoubleToString:
        structured.conversionRow = conversionRow(instruction.operation);
        structured.op = structured.conversionRow->spelling;
        break;
    default:
        break;
    }
    // No test of the form is needed, as an operand the instruction lacks has kind None and is
    // skipped.
    structuredOperand(tables, instruction.result, structured.destination);
    structuredOperand(tables, instruction.left, structured.left);
    structuredOperand(tables, instruction.right, structured.right);
}

IRInstruction modelInstruction(const StructuredInstruction& structured, IRFunctionTables& tables) {
    // The reverse of structuredInstruction, except that it may add to the tables. Result, left and
    // right are entered in that order, so with empty tables `x = a + b` numbers x 0, a 1 and b 2.
    IRInstruction instruction;
    instruction.operation = modelOperation(structured);
    instruction.line = structured.line;
    instruction.spacedOperator = structured.spacedOperator;
    switch (structured.form) {
    case IRForm::IntegerParameter:
    case IRForm::DoubleParameter:
        // A type word that typeNamed does not know leaves the parameter's type None.
        instruction.type = structured.form == IRForm::DoubleParameter
                               ? IRValueType::Double
                               : typeNamed(structured.type);
        // Entered as Parameter here, before any later use could register the name by its spelling.
        instruction.result =
            modelOperand(structured.destination, tables, IRNameKind::Parameter);
        // The destination's text carries no type, so the declared one is set on the reference as
        // well as in the table.
        instruction.result.type = instruction.type;
        // The declaration gives the name its type.
        tables.names.number(structured.destination.text, IRNameKind::Parameter,
                            instruction.type);
        return instruction;
    case IRForm::ConditionalJump:
    case IRForm::Jump:
        instruction.target = structured.target;
        break;
    case IRForm::Call:
    case IRForm::CallWithResult:
        instruction.callee = tables.spellings.number(structured.callee);
        instruction.target = static_cast<int>(structured.argumentCount);
        break;
    default:
        break;
    }
    // Listed by exclusion: a form not named here is taken to write its destination, so a new form
    // without one has to be added.
    const bool hasResult = structured.form != IRForm::Argument &&
                           structured.form != IRForm::Call &&
                           structured.form != IRForm::ConditionalJump &&
                           structured.form != IRForm::Jump && structured.form != IRForm::Return &&
                           structured.form != IRForm::ReturnValue;
    if (hasResult) {
        instruction.result = modelOperand(structured.destination, tables);
        // The type is that of the result alone: for `x = 1` with x not yet typed it stays None,
        // whatever the right side is.
        instruction.type = instruction.result.type;
    }
    // Argument, ConditionalJump and ReturnValue have no result but do read a left operand, so this
    // test differs from the one above.
    if (structured.form != IRForm::Call && structured.form != IRForm::CallWithResult &&
        structured.form != IRForm::Jump && structured.form != IRForm::Return) {
        instruction.left = modelOperand(structured.left, tables);
    }
    // Other forms leave the right operand as it was constructed.
    if (structured.form == IRForm::BinaryOperation) {
        instruction.right = modelOperand(structured.right, tables);
    }
    return instruction;
}
