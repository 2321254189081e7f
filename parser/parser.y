%{
// The grammar of Vorn and the actions that build its tree and file its
// symbols. Every syntax error, and every construct an action rejects, ends
// the parse: there is no error recovery.
#include "lexer/lexer.h"
#include "parser/parser.h"
#include "parser/symbolFiling.h"
#include "shared/error/error.h"

#include <cstdlib>
#include <string>

// The parse stack starts at 200 entries and doubles up to 10000; beyond that
// the parse ends with "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

int yyerror(const char* message);

Node* ast = nullptr;
std::queue<Symbol*> symbols;
SymbolTable symbolTable;

namespace {

const char* const INCREMENT_TARGET_MESSAGE =
    "Invalid increment/decrement target: expressions like ++(x + 1) or (x + 1)++ are not "
    "allowed.";
const char* const DECREMENT_TARGET_MESSAGE =
    "Invalid increment/decrement target: expressions like --(x + 1) or (x + 1)-- are not "
    "allowed.";

Node* stringLiteral(char* lexeme, int line) {
    Node* literal = new Node(NodeKind::StringLiteral, decodeQuotedLiteral(lexeme), line);
    std::free(lexeme);
    return literal;
}

Node* characterLiteral(char* lexeme, int line) {
    Node* literal = new Node(NodeKind::CharacterLiteral, decodeCharacterLiteral(lexeme), line);
    std::free(lexeme);
    return literal;
}

} // namespace
%}

%code requires {
#include "shared/error/diagnostic.h"

#include <string>

class Node;

// A grammar symbol's location: the lines the dumps and messages use (their
// columns stay 0), and beside them the range of the symbol's first token.
struct VornLocation {
    // Bison starts the location as { 1, 1, 1, 1 }.
    VornLocation(int firstLine = 1, int firstColumn = 1, int lastLine = 1, int lastColumn = 1)
        : first_line(firstLine), first_column(firstColumn), last_line(lastLine),
          last_column(lastColumn) {}

    int first_line;
    int first_column;
    int last_line;
    int last_column;
    SourceRange range;
};
// Plain data: the parse stack may grow by copying its bytes.
#define YYLTYPE_IS_TRIVIAL 1
}

%define api.location.type {VornLocation}

%code {
namespace {

// A symbol's location spans it as bison's default does; its range is that of
// its first token, or for an empty symbol the line before it, columns unknown.
void spanLocation(VornLocation& current, const VornLocation* rhs, int length) {
    if (length > 0) {
        current.first_line = rhs[1].first_line;
        current.first_column = rhs[1].first_column;
        current.last_line = rhs[length].last_line;
        current.last_column = rhs[length].last_column;
        current.range = rhs[1].range;
    } else {
        current.first_line = current.last_line = rhs[0].last_line;
        current.first_column = current.last_column = rhs[0].last_column;
        current.range = SourceRange{rhs[0].last_line, 0, 0};
    }
}

Node* located(Node* node, const VornLocation& where) {
    node->setRange(where.range);
    return node;
}

// An operation is on its left operand's line and points at its operator.
Node* binaryOp(const char* op, Node* left, Node* right, const VornLocation& start,
               const VornLocation& operatorToken) {
    Node* operation = new Node(NodeKind::BinaryOp, op, left, right, start.first_line);
    return located(operation, operatorToken);
}

} // namespace

#define YYLLOC_DEFAULT(Current, Rhs, N) spanLocation((Current), (Rhs), (N))
}

%union {
    int ival;
    // A literal as written, a heap copy the action frees.
    char* sval;
    // A name, stored by the scanner for the whole parse.
    const std::string* name;
    double fval;
    Node* node;
}

%define parse.error verbose
%locations
// No conflicts beyond those the precedence table resolves; for this kind of
// parser that also rules out every reduce/reduce conflict.
%expect 0

%token <ival> T_INT_LITERAL
%token <name> T_ID
%token <sval> T_STRING_LITERAL T_CHARACTER_LITERAL
%token <fval> T_DECIMAL_LITERAL
%token T_PLUS T_MINUS T_TIMES T_DIVIDE
%token T_LPAREN T_RPAREN T_LBRACE T_RBRACE T_LBRACKET T_RBRACKET T_SEMICOLON T_COMMA
%token T_ASSIGN T_PLUS_ASSIGN T_MINUS_ASSIGN T_INCREMENT T_DECREMENT
%token T_LESS T_GREATER T_LESS_EQUAL T_GREATER_EQUAL T_EQUAL T_NOT_EQUAL
%token T_NOT T_AND T_OR
%token T_INT T_DOUBLE T_BOOLEAN T_CHARACTER T_VOID T_STRING
%token T_IF T_ELSE T_ELSEIF T_EXIT T_PRINT T_TRUE T_FALSE
%token T_FOR T_WHILE T_CONTINUE T_BREAK T_RETURN
// Names for the unary minus and plus. The unary operators have a nonterminal
// of their own, so no precedence is needed for them.
%token UMINUS UPLUS

%left T_OR
%left T_AND
%left T_EQUAL T_NOT_EQUAL
%left T_LESS T_GREATER T_LESS_EQUAL T_GREATER_EQUAL
%left T_PLUS T_MINUS
%left T_TIMES T_DIVIDE

%type <node> program external_list external_decl function_decl type
%type <node> param_list_opt param_list param block statement_list statement
%type <node> declaration declarator_list declarator init_var init_array expression_list
%type <node> assignment return_stmt print_stmt exit_stmt
%type <node> if_stmt elseif_list elseif_clause else_opt while_stmt
%type <node> for_stmt for_init_opt for_cond_opt for_update_opt
%type <node> call_stmt increment_stmt decrement_stmt opvalue bracket_value
%type <node> paren_expression expression cast_expression cast_value unary primary
%type <node> argument_list_opt argument_list

// What an aborted parse leaves on its stack is freed. The finished program
// is not: it is the tree in `ast`.
%destructor { std::free($$); } <sval>
%destructor { delete $$; } <node>
%destructor { } program

%start program

%%

program
    : external_list
        { $$ = located(new Node(NodeKind::Program, $1, @1.first_line), @1); ast = $$; }
    ;

external_list
    : external_list external_decl
        { $$ = $1->addChild($2); }
    | empty
        { $$ = located(new Node(NodeKind::ExternalList, 0, @1.first_line), @1); }
    ;

external_decl
    : function_decl
        { $$ = $1; }
    | statement
        {
            Error::semantic("all statements must be inside a function", @1.range);
            delete $1;
            $$ = nullptr;
            YYERROR;
        }
    ;

function_decl
    : type T_ID T_LPAREN param_list_opt T_RPAREN block
        {
            const std::string& name = *$2;
            $$ = located(new Node(NodeKind::FunctionDeclaration, name, $1, @1.first_line), @2);
            $$->addChild($4)->addChild($6);
            fileFunctionSymbols($$, name, @1.first_line);
        }
    ;

type
    : T_INT         { $$ = located(new Node(NodeKind::Type, "int", @1.first_line), @1); }
    | T_DOUBLE      { $$ = located(new Node(NodeKind::Type, "double", @1.first_line), @1); }
    | T_BOOLEAN     { $$ = located(new Node(NodeKind::Type, "boolean", @1.first_line), @1); }
    | T_CHARACTER   { $$ = located(new Node(NodeKind::Type, "character", @1.first_line), @1); }
    | T_VOID        { $$ = located(new Node(NodeKind::Type, "void", @1.first_line), @1); }
    | T_STRING      { $$ = located(new Node(NodeKind::Type, "string", @1.first_line), @1); }
    ;

param_list_opt
    : param_list    { $$ = $1; }
    | empty         { $$ = located(new Node(NodeKind::ParameterList, @1.first_line), @1); }
    ;

param_list
    : param
        { $$ = located(new Node(NodeKind::ParameterList, $1, @1.first_line), @1); }
    | param_list T_COMMA param
        { $$ = $1->addChild($3); }
    ;

param
    : type T_ID
        { $$ = located(new Node(NodeKind::Parameter, *$2, $1, @1.first_line), @2); }
    ;

block
    : T_LBRACE statement_list T_RBRACE
        { $$ = located(new Node(NodeKind::Block, $2, @1.first_line), @1); }
    ;

statement_list
    : statement_list statement
        { $$ = $1->addChild($2); }
    | empty
        { $$ = located(new Node(NodeKind::StatementList, @1.first_line), @1); }
    ;

statement
    : declaration T_SEMICOLON       { $$ = $1; }
    | assignment T_SEMICOLON        { $$ = $1; }
    | increment_stmt T_SEMICOLON    { $$ = $1; }
    | decrement_stmt T_SEMICOLON    { $$ = $1; }
    | call_stmt T_SEMICOLON         { $$ = $1; }
    | paren_expression T_SEMICOLON  { $$ = $1; }
    | return_stmt T_SEMICOLON       { $$ = $1; }
    | opvalue T_SEMICOLON
        {
            Error::parser("Standalone variable or array access.", @1.range);
            delete $1;
            $$ = nullptr;
            YYERROR;
        }
    | if_stmt                       { $$ = $1; }
    | while_stmt                    { $$ = $1; }
    | for_stmt                      { $$ = $1; }
    | print_stmt T_SEMICOLON        { $$ = $1; }
    | exit_stmt T_SEMICOLON         { $$ = $1; }
    | T_CONTINUE T_SEMICOLON
        { $$ = located(new Node(NodeKind::ContinueStatement, @1.first_line), @1); }
    | T_BREAK T_SEMICOLON
        { $$ = located(new Node(NodeKind::BreakStatement, @1.first_line), @1); }
    | block                         { $$ = $1; }
    ;

declaration
    : type declarator_list
        {
            $$ = located(new Node(NodeKind::Declaration, $1, $2, @1.first_line), @1);
            queueDeclaredSymbols($1, $2);
        }
    ;

declarator_list
    : declarator
        { $$ = located(new Node(NodeKind::DeclaratorList, $1, @1.first_line), @1); }
    | declarator_list T_COMMA declarator
        { $$ = $1->addChild($3); }
    | T_ID T_LBRACKET bracket_value T_RBRACKET init_array
        {
            Node* array = new Node(NodeKind::ArrayDeclarator, *$1, $3, @1.first_line);
            $$ = located(array, @1)->addChild($5);
        }
    ;

declarator
    : T_ID init_var
        { $$ = located(new Node(NodeKind::Declarator, *$1, $2, @1.first_line), @1); }
    ;

init_var
    : T_ASSIGN expression
        { $$ = located(new Node(NodeKind::Initializer, $2, @1.first_line), @1); }
    | T_ASSIGN cast_expression
        { $$ = located(new Node(NodeKind::Initializer, $2, @1.first_line), @1); }
    ;

init_array
    : T_ASSIGN T_LBRACE expression_list T_RBRACE    { $$ = $3; }
    | empty                                         { $$ = nullptr; }
    ;

expression_list
    : expression
        { $$ = located(new Node(NodeKind::InitializationList, $1, @1.first_line), @1); }
    | expression_list T_COMMA expression
        { $$ = $1->addChild($3); }
    ;

assignment
    : opvalue T_ASSIGN expression
        { $$ = located(new Node(NodeKind::Assignment, $1, $3, @1.first_line), @1); }
    | opvalue T_PLUS_ASSIGN expression
        {
            Node* assignment = new Node(NodeKind::CompoundAssignment, "+=", $1, $3, @1.first_line);
            $$ = located(assignment, @1);
        }
    | opvalue T_MINUS_ASSIGN expression
        {
            Node* assignment = new Node(NodeKind::CompoundAssignment, "-=", $1, $3, @1.first_line);
            $$ = located(assignment, @1);
        }
    ;

return_stmt
    : T_RETURN expression
        { $$ = located(new Node(NodeKind::ReturnStatement, $2, @1.first_line), @1); }
    | T_RETURN
        { $$ = located(new Node(NodeKind::ReturnStatement, @1.first_line), @1); }
    ;

print_stmt
    : T_PRINT T_LPAREN argument_list_opt T_RPAREN
        { $$ = located(new Node(NodeKind::PrintStatement, $3, @1.first_line), @1); }
    ;

exit_stmt
    : T_EXIT T_LPAREN argument_list_opt T_RPAREN
        {
            if ($3->getChildren().size() > 1) {
                Error::parser("> 1 arguments passed to exit().", @1.range);
                delete $3;
                YYERROR;
            }
            $$ = located(new Node(NodeKind::ExitStatement, $3, @1.first_line), @1);
        }
    ;

if_stmt
    : T_IF T_LPAREN expression T_RPAREN block elseif_list else_opt
        {
            Node* conditional = new Node(NodeKind::IfStatement, $3, $5, @1.first_line);
            $$ = located(conditional, @1)->addChild($6)->addChild($7);
        }
    ;

elseif_list
    : elseif_list elseif_clause
        {
            $$ = $1 ? $1->addChild($2)
                    : located(new Node(NodeKind::ElseIfList, $2, @1.first_line), @1);
        }
    | empty
        { $$ = nullptr; }
    ;

elseif_clause
    : T_ELSEIF T_LPAREN expression T_RPAREN block
        { $$ = located(new Node(NodeKind::ElseIfClause, $3, $5, @1.first_line), @1); }
    ;

else_opt
    : T_ELSE block  { $$ = located(new Node(NodeKind::ElseClause, $2, @1.first_line), @1); }
    | empty         { $$ = nullptr; }
    ;

while_stmt
    : T_WHILE T_LPAREN expression T_RPAREN block
        { $$ = located(new Node(NodeKind::WhileStatement, $3, $5, @1.first_line), @1); }
    ;

for_stmt
    : T_FOR T_LPAREN for_init_opt T_SEMICOLON for_cond_opt T_SEMICOLON for_update_opt T_RPAREN block
        {
            Node* loop = new Node(NodeKind::ForStatement, $3, $5, $7, @1.first_line);
            $$ = located(loop, @1)->addChild($9);
        }
    ;

for_init_opt
    : declaration       { $$ = located(new Node(NodeKind::ForInit, $1, @1.first_line), @1); }
    | assignment        { $$ = located(new Node(NodeKind::ForInit, $1, @1.first_line), @1); }
    | increment_stmt    { $$ = located(new Node(NodeKind::ForInit, $1, @1.first_line), @1); }
    | decrement_stmt    { $$ = located(new Node(NodeKind::ForInit, $1, @1.first_line), @1); }
    | expression        { $$ = located(new Node(NodeKind::ForInit, $1, @1.first_line), @1); }
    | empty             { $$ = located(new Node(NodeKind::ForInit, @1.first_line), @1); }
    ;

for_cond_opt
    : expression        { $$ = located(new Node(NodeKind::ForCondition, $1, @1.first_line), @1); }
    | empty             { $$ = located(new Node(NodeKind::ForCondition, @1.first_line), @1); }
    ;

for_update_opt
    : assignment        { $$ = located(new Node(NodeKind::ForUpdate, $1, @1.first_line), @1); }
    | increment_stmt    { $$ = located(new Node(NodeKind::ForUpdate, $1, @1.first_line), @1); }
    | decrement_stmt    { $$ = located(new Node(NodeKind::ForUpdate, $1, @1.first_line), @1); }
    | expression        { $$ = located(new Node(NodeKind::ForUpdate, $1, @1.first_line), @1); }
    | empty             { $$ = located(new Node(NodeKind::ForUpdate, @1.first_line), @1); }
    ;

call_stmt
    : T_ID T_LPAREN argument_list_opt T_RPAREN
        {
            Node* callee = new Node(NodeKind::Identifier, *$1, @1.first_line);
            located(callee, @1);
            $$ = located(new Node(NodeKind::CallStatement, callee, $3, @1.first_line), @1);
        }
    ;

increment_stmt
    : T_INCREMENT opvalue
        { $$ = located(new Node(NodeKind::PreIncrement, "++", $2, @1.first_line), @1); }
    | opvalue T_INCREMENT
        { $$ = located(new Node(NodeKind::PostIncrement, "++", $1, @1.first_line), @1); }
    | T_INCREMENT paren_expression
        {
            if (!isIncrementDecrementTarget($2)) {
                Error::parser(INCREMENT_TARGET_MESSAGE, @1.range);
                delete $2;
                YYERROR;
            }
            $$ = located(new Node(NodeKind::PreIncrement, "++", $2, @1.first_line), @1);
        }
    | paren_expression T_INCREMENT
        {
            if (!isIncrementDecrementTarget($1)) {
                Error::parser(INCREMENT_TARGET_MESSAGE, @1.range);
                delete $1;
                YYERROR;
            }
            $$ = located(new Node(NodeKind::PostIncrement, "++", $1, @1.first_line), @1);
        }
    | T_LPAREN T_INCREMENT opvalue T_RPAREN
        { $$ = located(new Node(NodeKind::PreIncrement, "++", $3, @1.first_line), @1); }
    | T_LPAREN opvalue T_INCREMENT T_RPAREN
        { $$ = located(new Node(NodeKind::PostIncrement, "++", $2, @1.first_line), @1); }
    ;

decrement_stmt
    : T_DECREMENT opvalue
        { $$ = located(new Node(NodeKind::PreDecrement, "--", $2, @1.first_line), @1); }
    | opvalue T_DECREMENT
        { $$ = located(new Node(NodeKind::PostDecrement, "--", $1, @1.first_line), @1); }
    | T_DECREMENT paren_expression
        {
            if (!isIncrementDecrementTarget($2)) {
                Error::parser(DECREMENT_TARGET_MESSAGE, @1.range);
                delete $2;
                YYERROR;
            }
            $$ = located(new Node(NodeKind::PreDecrement, "--", $2, @1.first_line), @1);
        }
    | paren_expression T_DECREMENT
        {
            if (!isIncrementDecrementTarget($1)) {
                Error::parser(DECREMENT_TARGET_MESSAGE, @1.range);
                delete $1;
                YYERROR;
            }
            $$ = located(new Node(NodeKind::PostDecrement, "--", $1, @1.first_line), @1);
        }
    | T_LPAREN T_DECREMENT opvalue T_RPAREN
        { $$ = located(new Node(NodeKind::PreDecrement, "--", $3, @1.first_line), @1); }
    | T_LPAREN opvalue T_DECREMENT T_RPAREN
        { $$ = located(new Node(NodeKind::PostDecrement, "--", $2, @1.first_line), @1); }
    ;

opvalue
    : T_ID
        { $$ = located(new Node(NodeKind::Identifier, *$1, @1.first_line), @1); }
    | T_ID T_LBRACKET bracket_value T_RBRACKET
        {
            Node* array = new Node(NodeKind::Identifier, *$1, @1.first_line);
            located(array, @1);
            $$ = located(new Node(NodeKind::ArrayAccess, array, $3, @1.first_line), @1);
        }
    ;

bracket_value
    : T_ID
        { $$ = located(new Node(NodeKind::Identifier, *$1, @1.first_line), @1); }
    | T_INT_LITERAL { $$ = located(new Node(NodeKind::IntLiteral, $1, @1.first_line), @1); }
    ;

paren_expression
    : T_LPAREN expression T_RPAREN
        { $$ = located(new Node(NodeKind::ParenthesizedExpression, $2, @1.first_line), @1); }
    | T_LPAREN assignment T_RPAREN
        { $$ = $2; }
    ;

expression
    : expression T_OR expression            { $$ = binaryOp("||", $1, $3, @1, @2); }
    | expression T_AND expression           { $$ = binaryOp("&&", $1, $3, @1, @2); }
    | expression T_EQUAL expression         { $$ = binaryOp("==", $1, $3, @1, @2); }
    | expression T_NOT_EQUAL expression     { $$ = binaryOp("!=", $1, $3, @1, @2); }
    | expression T_LESS expression          { $$ = binaryOp("<", $1, $3, @1, @2); }
    | expression T_GREATER expression       { $$ = binaryOp(">", $1, $3, @1, @2); }
    | expression T_LESS_EQUAL expression    { $$ = binaryOp("<=", $1, $3, @1, @2); }
    | expression T_GREATER_EQUAL expression { $$ = binaryOp(">=", $1, $3, @1, @2); }
    | expression T_PLUS expression          { $$ = binaryOp("+", $1, $3, @1, @2); }
    | expression T_MINUS expression         { $$ = binaryOp("-", $1, $3, @1, @2); }
    | expression T_TIMES expression         { $$ = binaryOp("*", $1, $3, @1, @2); }
    | expression T_DIVIDE expression        { $$ = binaryOp("/", $1, $3, @1, @2); }
    | unary                                 { $$ = $1; }
    | call_stmt                             { $$ = $1; }
    ;

cast_expression
    : T_LPAREN type T_RPAREN cast_value
        { $$ = located(new Node(NodeKind::CastExpression, $2, $4, @1.first_line), @1); }
    ;

cast_value
    : T_ID
        { $$ = located(new Node(NodeKind::Identifier, *$1, @1.first_line), @1); }
    | T_INT_LITERAL
        { $$ = located(new Node(NodeKind::IntLiteral, $1, @1.first_line), @1); }
    | T_DECIMAL_LITERAL
        { $$ = located(new Node(NodeKind::DecimalLiteral, $1, @1.first_line), @1); }
    | T_CHARACTER_LITERAL
        { $$ = located(characterLiteral($1, @1.first_line), @1); }
    ;

unary
    : T_NOT unary
        { $$ = located(new Node(NodeKind::UnaryOp, "!", $2, @1.first_line), @1); }
    | T_MINUS unary
        { $$ = located(new Node(NodeKind::UnaryOp, "-", $2, @1.first_line), @1); }
    | T_PLUS unary
        { $$ = located(new Node(NodeKind::UnaryOp, "+", $2, @1.first_line), @1); }
    | primary                       { $$ = $1; }
    ;

primary
    : opvalue
        { $$ = $1; }
    | T_INT_LITERAL
        { $$ = located(new Node(NodeKind::IntLiteral, $1, @1.first_line), @1); }
    | T_DECIMAL_LITERAL
        { $$ = located(new Node(NodeKind::DecimalLiteral, $1, @1.first_line), @1); }
    | T_STRING_LITERAL
        { $$ = located(stringLiteral($1, @1.first_line), @1); }
    | T_CHARACTER_LITERAL
        { $$ = located(characterLiteral($1, @1.first_line), @1); }
    | T_TRUE
        { $$ = located(new Node(NodeKind::BooleanLiteral, true, @1.first_line), @1); }
    | T_FALSE
        { $$ = located(new Node(NodeKind::BooleanLiteral, false, @1.first_line), @1); }
    | T_LPAREN expression T_RPAREN
        { $$ = $2; }
    ;

argument_list_opt
    : argument_list { $$ = $1; }
    | empty         { $$ = located(new Node(NodeKind::ArgumentList, @1.first_line), @1); }
    ;

argument_list
    : expression
        { $$ = located(new Node(NodeKind::ArgumentList, $1, @1.first_line), @1); }
    | argument_list T_COMMA expression
        { $$ = $1->addChild($3); }
    ;

empty
    : %empty
    ;

%%

// Every syntax error, and stack exhaustion, is reported at the line of the
// token the parser was looking at.
int yyerror(const char* message) {
    Error::parser(message, yylloc.range);
    return 1;
}
