// Conversions: the seven pairs a cast may convert, and the rewrite that
// turns a cast into a node named after its conversion, which is all the
// lowering knows of casts.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"
#include "shared/operators/operators.h"

// The allowed casts are the rows of the conversion table; a cast of a type
// to itself is not among them.
std::string SemanticAnalyzer::conversionName(const std::string& targetType,
                                             const std::string& sourceType) {
    const Operators::Conversion* conversion = Operators::findConversion(sourceType, targetType);
    return conversion ? std::string(conversion->spelling) : "";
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
        Error::semantic("Invalid cast expression.", cast->where());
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
                        cast->where());
        return "";
    }
    cast->setSemanticType(targetType);
    cast->setKind(conversionName(targetType, sourceType));
    Node* typeNode = cast->getChildren()[0];
    cast->removeChild(0);
    delete typeNode;
    return targetType;
}
