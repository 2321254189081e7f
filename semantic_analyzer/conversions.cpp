// Conversions: the seven pairs a cast may convert, and the rewrite that
// turns a cast into a node named after its conversion, which is all the
// lowering knows of casts.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

namespace {

struct Conversion {
    const char* source;
    const char* target;
    const char* name;
};

// Every allowed cast; a cast of a type to itself is not among them.
const Conversion CONVERSIONS[] = {
    {"int", "double", "inttodouble"},       {"int", "character", "inttochar"},
    {"character", "int", "chartoint"},      {"int", "string", "inttostring"},
    {"double", "string", "doubletostring"}, {"boolean", "string", "booltostring"},
    {"character", "string", "chartostring"},
};

} // namespace

std::string SemanticAnalyzer::conversionName(const std::string& targetType,
                                             const std::string& sourceType) {
    for (const Conversion& conversion : CONVERSIONS) {
        if (sourceType == conversion.source && targetType == conversion.target) {
            return conversion.name;
        }
    }
    return "";
}

bool SemanticAnalyzer::isCastable(const std::string& targetType,
                                  const std::string& sourceType) const {
    return !conversionName(targetType, sourceType).empty();
}

// CastExpression: Type operand
// Rewritten in place into conversion(operand), so the declaration that
// holds the cast keeps the same node as its initializer.
std::string SemanticAnalyzer::inferCastExpressionType(Node* cast) {
    if (cast->getChildren().size() != 2) {
        Error::semantic("Invalid cast expression.", cast->getLine());
        return "";
    }
    const std::string targetType = cast->getChildren()[0]->getStringValue();
    const std::string sourceType = inferExpressionType(cast->getChildren()[1]);
    if (sourceType.empty()) {
        return "";
    }
    if (!isCastable(targetType, sourceType)) {
        Error::semantic("Cannot cast from type '" + sourceType + "' to type '" + targetType +
                            "'.",
                        cast->getLine());
        return "";
    }
    cast->setSemanticType(targetType);
    cast->setKind(conversionName(targetType, sourceType));
    Node* typeNode = cast->getChildren()[0];
    cast->removeChild(0);
    delete typeNode;
    return targetType;
}
