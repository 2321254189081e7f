// Names the generated program cannot give to the user: the lowering names
// its temporaries _t0, _t1, ..., and the runtime's entry points are vorn_...
// functions that the program is linked with.
#include "semantic_analyzer/semanticAnalyzer.h"

#include "shared/error/error.h"

#include <cctype>

namespace {

bool isTemporaryName(const std::string& name) {
    if (name.size() < 3 || name.compare(0, 2, "_t") != 0) {
        return false;
    }
    for (std::size_t i = 2; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

void SemanticAnalyzer::checkDeclaredName(const Node* declaring) const {
    const std::string& name = declaring->getStringValue();
    if (isTemporaryName(name)) {
        Error::semantic("Name '" + name + "' is reserved for compiler temporaries.",
                        declaring->where());
    } else if (declaring->getNodeKind() == NodeKind::FunctionDeclaration &&
               name.compare(0, 5, "vorn_") == 0) {
        Error::semantic("Function name '" + name + "' is reserved for the runtime.",
                        declaring->where());
    }
}
