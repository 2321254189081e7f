// The warnings of each function, from one analysis per question: which
// locals are read (unused variables and parameters), which statements can
// complete (the end of a non-void function, statements that never run),
// and which locals every path assigns before a read.
#include "semantic_analyzer/warnings.h"

#include "semantic_analyzer/definiteAssignment.h"
#include "semantic_analyzer/flowCompletion.h"
#include "semantic_analyzer/localVariables.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace {

Diagnostic warning(const std::string& message, const SourceRange& range) {
    return Diagnostic{Diagnostic::Severity::Warning, "Warning", message, range};
}

void sortByPosition(std::vector<Diagnostic>& warnings) {
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return std::make_tuple(a.range.line, a.range.firstColumn) <
                                std::make_tuple(b.range.line, b.range.firstColumn);
                     });
}

// FunctionDeclaration(name): Type ParameterList Block. The warnings at the
// function's line come first, then those of its body by position.
void addFunctionWarnings(const Node& function, std::vector<Diagnostic>& warnings) {
    const std::vector<Node*>& parts = function.getChildren();
    if (parts.size() < 3) {
        return;
    }
    const std::string& name = function.getStringValue();
    const LocalVariables locals(function);
    const FlowCompletion completion(*parts[2]);

    std::vector<Diagnostic> body;
    for (const LocalVariables::Variable& variable : locals.variables()) {
        const Node& declaration = *variable.declaration;
        const std::string& variableName = declaration.getStringValue();
        if (variable.reads > 0) {
            continue;
        }
        if (!variable.isParameter) {
            body.push_back(warning("Variable '" + variableName + "' is never used.",
                                   declaration.where()));
        } else if (name != "main") {
            warnings.push_back(
                warning("Parameter '" + variableName + "' is never used.",
                        rangeOnLine(declaration.getRange(), function.getLine())));
        }
    }
    if (parts[0]->getStringValue() != "void" && completion.bodyCompletes()) {
        warnings.push_back(
            warning("Function '" + name + "' can reach its end without returning a value.",
                    function.where()));
    }
    for (const Node* statement : completion.neverRun()) {
        body.push_back(warning("This statement can never run.", statement->where()));
    }
    for (const Node* read : readsBeforeAssignment(function, locals, completion)) {
        body.push_back(warning(
            "Variable '" + read->getStringValue() + "' may be read before it is assigned.",
            read->where()));
    }
    sortByPosition(body);
    warnings.insert(warnings.end(), body.begin(), body.end());
}

} // namespace

// Program: ExternalList of FunctionDeclaration
std::vector<Diagnostic> collectWarnings(const Node& program) {
    std::vector<Diagnostic> warnings;
    for (const Node* list : program.getChildren()) {
        for (const Node* function : list->getChildren()) {
            if (function->getNodeKind() == NodeKind::FunctionDeclaration) {
                addFunctionWarnings(*function, warnings);
            }
        }
    }
    std::stable_sort(warnings.begin(), warnings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         return a.range.line < b.range.line;
                     });
    return warnings;
}
