#pragma once

// How the grammar's actions turn declarations into symbols. A declaration's
// symbols wait in `symbols` until the function around it is complete, since
// only then is the name of their scope known.

#include <string>

class Node;

// Queues the symbols that one declaration introduces.
void queueDeclaredSymbols(Node* type, Node* declarators);

// Files a finished function: its own symbol, its parameters, then every
// declaration its body queued, in source order.
void fileFunctionSymbols(Node* function, const std::string& name, int line);
