// Hover, definition, references, rename, the outline and completion on a
// small program, through the server's message handling in this process.
#include "inProcessClient.h"

#include <gtest/gtest.h>

namespace lspTest {
namespace {

const char* const PROGRAM = "int add(int a, int b) {\n"          // 0
                            "  int sum = a + b;\n"               // 1
                            "  return sum;\n"                    // 2
                            "}\n"                                // 3
                            "void main() {\n"                    // 4
                            "  int values[3] = {1, 2, 3};\n"     // 5
                            "  int total = add(values[0], 2);\n" // 6
                            "  print(total);\n"                  // 7
                            "}\n";                               // 8

// Each test gets a fresh client with PROGRAM already open, so an edit made by one test does not
// reach the next.
class LanguageFeatures : public testing::Test {
protected:
    // The expectations below rest on PROGRAM compiling without a diagnostic, so that is checked
    // first.
    void SetUp() override { EXPECT_EQ(client.open(PROGRAM), Json::array()); }

    // The lines of the locations or edits a result lists, in its order.
    static std::vector<int> lines(const Json& list) {
        // Gathers the 0-based start lines and keeps duplicates: two uses on one line give that
        // line twice.
        std::vector<int> found;
        for (const Json& entry : list) {
            found.push_back(entry["range"]["start"]["line"]);
        }
        return found;
    }

    InProcessClient client;
};

// A case asks at the start of a word and compares the whole hover text. A function shows its full
// head, a parameter or variable its type and the function it belongs to, and an array also its
// length and element type. print, a number and a type name give no hover.
TEST_F(LanguageFeatures, HoverShowsWhatTheNameIs) {
    struct Case {
        int line;
        const char* word;
        int occurrence;
        const char* shown; // null: no hover
    };
    const Case cases[] = {
        {6, "add", 0, "```vorn\nint add(int a, int b)\n```\nFunction declared at line 1."},
        {1, "a", 0, "```vorn\nint a\n```\nParameter of `add`, declared at line 1."},
        {2, "sum", 0, "```vorn\nint sum\n```\nVariable in `add`, declared at line 2."},
        {6, "values", 0,
         "```vorn\nint values[3]\n```\nArray of 3 `int` elements in `main`, declared at line "
         "6."},
        {7, "total", 0, "```vorn\nint total\n```\nVariable in `main`, declared at line 7."},
        {7, "print", 0, nullptr},
        {5, "3", 0, nullptr},
        {6, "int", 0, nullptr},
    };
    for (const Case& c : cases) {
        const Json result = client.requestAt("textDocument/hover", c.line, c.word,
                                             c.occurrence)["result"];
        // The answer for such a word is a null result, and the continue keeps the checks below
        // from reading contents that are not there.
        if (!c.shown) {
            EXPECT_TRUE(result.is_null()) << c.word << ": " << result.dump();
            continue;
        }
        EXPECT_EQ(result["contents"]["value"], c.shown) << c.word;
        EXPECT_EQ(result["range"]["start"]["line"], c.line) << c.word;
    }
}

TEST_F(LanguageFeatures, HoverHoldsFromTheNamesFirstCharacterToJustPastItsLast) {
    // "sum" has three characters, so offset 0 is the s, 2 the m and 3 the semicolon right after
    // it.
    for (int offset : {0, 2, 3}) {
        const Json result = client.requestAt("textDocument/hover", 2, "sum", 0, {}, offset);
        EXPECT_FALSE(result["result"].is_null()) << offset;
    }
    // Offset 4 lies past the semicolon, where the position no longer touches the name.
    EXPECT_TRUE(client.requestAt("textDocument/hover", 2, "sum", 0, {}, 4)["result"].is_null());
}

TEST_F(LanguageFeatures, DefinitionGoesToTheDeclaredName) {
    struct Case {
        int line;
        const char* word;
        int declarationLine;
        int declarationCharacter;
    };
    // The last case asks on the declaration itself, which answers with its own place. The column
    // is that of the name, not of the type before it: in "int add(int a, int b)" add starts at 4
    // and b at 19.
    const Case cases[] = {
        {7, "total", 6, 6},  {6, "add", 0, 4}, {1, "b", 0, 19},
        {6, "values", 5, 6}, {2, "sum", 1, 6}, {1, "sum", 1, 6},
    };
    for (const Case& c : cases) {
        const Json result = client.requestAt("textDocument/definition", c.line, c.word)["result"];
        EXPECT_EQ(result["uri"], InProcessClient::URI) << c.word;
        EXPECT_EQ(result["range"]["start"],
                  Json({{"line", c.declarationLine}, {"character", c.declarationCharacter}}))
            << c.word;
    }
}

TEST_F(LanguageFeatures, ReferencesListEveryUseAndTheDeclarationIfAsked) {
    const Json with = client.requestAt("textDocument/references", 1, "b", 0,
                                       {{"context", {{"includeDeclaration", true}}}});
    EXPECT_EQ(lines(with["result"]), (std::vector<int>{0, 1}));
    const Json without = client.requestAt("textDocument/references", 0, "b", 0,
                                          {{"context", {{"includeDeclaration", false}}}});
    EXPECT_EQ(lines(without["result"]), (std::vector<int>{1}));
    const Json function = client.requestAt("textDocument/references", 0, "add", 0,
                                           {{"context", {{"includeDeclaration", true}}}});
    EXPECT_EQ(lines(function["result"]), (std::vector<int>{0, 6}));
}

TEST_F(LanguageFeatures, RenameEditsEveryOccurrence) {
    const Json local = client.requestAt("textDocument/rename", 2, "sum", 0, {{"newName", "result"}});
    const Json& edits = local["result"]["changes"][InProcessClient::URI];
    EXPECT_EQ(lines(edits), (std::vector<int>{1, 2}));
    for (const Json& edit : edits) {
        EXPECT_EQ(edit["newText"], "result");
        // A width of 3 is the length of the old name "sum", so an edit replaces that name and
        // nothing around it.
        EXPECT_EQ(edit["range"]["end"]["character"].get<int>() -
                      edit["range"]["start"]["character"].get<int>(),
                  3);
    }
    const Json function = client.requestAt("textDocument/rename", 6, "add", 0, {{"newName", "plus"}});
    EXPECT_EQ(lines(function["result"]["changes"][InProcessClient::URI]), (std::vector<int>{0, 6}));
}

TEST_F(LanguageFeatures, RenameRefusesNamesTheProgramCouldNotDeclareThere) {
    struct Case {
        int line;
        const char* word;
        const char* newName;
        const char* why;
    };
    // The first two new names collide, a with a parameter of add and add with the function itself,
    // and main is refused as the entry point. The others fail by their spelling alone: a keyword,
    // a type name, a built-in, a leading digit, an empty name and the two reserved prefixes.
    const Case cases[] = {
        {2, "sum", "a", "'a' is already declared there."},
        {2, "sum", "add", "'add' is already declared there."},
        {0, "add", "main", "'main' is the program's starting point."},
        {2, "sum", "while", "'while' is a keyword."},
        {2, "sum", "double", "'double' is a type name."},
        {2, "sum", "print", "'print' is built into the language."},
        {2, "sum", "9lives", "'9lives' is not a name: letters, digits and '_', not starting with "
                             "a digit."},
        {2, "sum", "", "'' is not a name: letters, digits and '_', not starting with a digit."},
        {2, "sum", "_t4", "'_t4' is reserved for compiler temporaries."},
        {0, "add", "vorn_add", "'vorn_add' is reserved for the runtime."},
    };
    for (const Case& c : cases) {
        const Json response =
            client.requestAt("textDocument/rename", c.line, c.word, 0, {{"newName", c.newName}});
        EXPECT_EQ(response["error"]["code"], -32803) << c.newName;
        EXPECT_EQ(response["error"]["message"], c.why) << c.newName;
    }
    // A local may share a name with a function of another scope.
    const Json shadowing =
        client.requestAt("textDocument/rename", 7, "total", 0, {{"newName", "add"}});
    // The same new name was refused above for sum, which lives inside add, whereas total lives in
    // main.
    EXPECT_TRUE(shadowing.contains("result")) << shadowing.dump();
}

TEST_F(LanguageFeatures, PrepareRenameRefusesKeywordsTypeNamesBuiltInsAndMain) {
    struct Case {
        int line;
        const char* word;
        const char* refusal; // null: renameable
    };
    const Case cases[] = {
        {2, "return", "'return' is a keyword."},
        {1, "int", "'int' is a type name."},
        {4, "void", "'void' is a type name."},
        {7, "print", "'print' is built into the language."},
        {4, "main", "'main' is where the program starts and keeps its name."},
        {2, "sum", nullptr},
        {0, "add", nullptr},
        {6, "values", nullptr},
    };
    for (const Case& c : cases) {
        const Json response = client.requestAt("textDocument/prepareRename", c.line, c.word);
        if (c.refusal) {
            EXPECT_EQ(response["error"]["code"], -32803) << c.word;
            EXPECT_EQ(response["error"]["message"], c.refusal) << c.word;
        } else {
            EXPECT_EQ(response["result"]["placeholder"], c.word) << response.dump();
        }
    }
    // Between names there is nothing to rename, and no error either.
    const Json blank = client.requestAt("textDocument/prepareRename", 1, " ", 0);
    EXPECT_TRUE(blank["result"].is_null()) << blank.dump();
}

TEST_F(LanguageFeatures, TheOutlineHoldsEachFunctionWithItsParametersAndLocals) {
    const Json symbols =
        client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", InProcessClient::URI}}}})
            ["result"];
    // The checks below index into symbols and expected, so a wrong size has to stop the test here.
    ASSERT_EQ(symbols.size(), 2u);
    struct Expected {
        const char* name;
        const char* detail;
        int firstLine;
        int lastLine;
        std::vector<std::string> children;
    };
    // Children are the parameters and then the locals, in the order of declaration. The last line
    // is that of the closing brace: 3 for add and 8 for main.
    const Expected expected[] = {
        {"add", "int add(int a, int b)", 0, 3, {"a", "b", "sum"}},
        {"main", "void main()", 4, 8, {"values", "total"}},
    };
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        const Json& function = symbols[i];
        EXPECT_EQ(function["name"], expected[i].name);
        EXPECT_EQ(function["detail"], expected[i].detail);
        EXPECT_EQ(function["kind"], 12);
        EXPECT_EQ(function["range"]["start"]["line"], expected[i].firstLine);
        EXPECT_EQ(function["range"]["end"]["line"], expected[i].lastLine);
        std::vector<std::string> children;
        for (const Json& child : function["children"]) {
            children.push_back(child["name"]);
        }
        EXPECT_EQ(children, expected[i].children) << expected[i].name;
    }
    EXPECT_EQ(symbols[1]["children"][0]["kind"], 18); // an array
}

// The labels offered that the program declared (keywords and type names
// are always there).
std::vector<std::string> declaredLabels(const Json& items) {
    // Functions and variables come with different kinds, and both have to pass to collect labels
    // such as add and sum.
    std::vector<std::string> labels;
    for (const Json& item : items) {
        if (item["kind"] == 3 || item["kind"] == 6) {
            labels.push_back(item["label"]);
        }
    }
    return labels;
}

TEST_F(LanguageFeatures, CompletionOffersTheNamesInScopeAndTheFunctions) {
    struct Case {
        int line;
        const char* word;
        std::vector<std::string> labels;
    };
    // The names offered depend on the position: sum is missing at the start of its own declaration
    // and present one line later. The first line of main offers neither its own later variables
    // nor the names inside add. Order counts too, with the function before the names of the scope.
    const Case cases[] = {
        {1, "int", {"add", "a", "b"}},                  // before sum
        {2, "sum", {"add", "a", "b", "sum"}},
        {5, "int", {"add"}},                            // main's first line
        {7, "print", {"add", "values", "total"}},
    };
    for (const Case& c : cases) {
        const Json items = client.requestAt("textDocument/completion", c.line, c.word)["result"];
        EXPECT_EQ(declaredLabels(items), c.labels) << c.line;
    }
    const Json items = client.requestAt("textDocument/completion", 7, "print")["result"];
    bool sawKeyword = false;
    bool sawType = false;
    for (const Json& item : items) {
        sawKeyword = sawKeyword || item["label"] == "while";
        sawType = sawType || item["label"] == "boolean";
        // This checks the detail only if add is offered; that it is offered follows from the cases
        // above.
        if (item["label"] == "add") {
            EXPECT_EQ(item["detail"], "int add(int a, int b)");
        }
    }
    EXPECT_TRUE(sawKeyword);
    EXPECT_TRUE(sawType);
}

// While the text does not parse, the names of its last version that did
// are still offered, and nothing claims to know what a name is.
TEST_F(LanguageFeatures, ASyntaxErrorKeepsCompletionButNotHover) {
    std::string broken = PROGRAM;
    // The 13 characters of "print(total);" give way to "print(tot", which drops the closing
    // parenthesis and the semicolon.
    broken.replace(broken.find("print(total);"), 13, "print(tot");
    EXPECT_EQ(client.change(broken).size(), 1u);
    // Offset 3 puts the cursor just behind "tot". The list is not narrowed to that prefix, as add
    // and values are expected too.
    const Json items = client.requestAt("textDocument/completion", 7, "tot", 0, {}, 3)["result"];
    EXPECT_EQ(declaredLabels(items), (std::vector<std::string>{"add", "values", "total"}));
    EXPECT_TRUE(client.requestAt("textDocument/hover", 6, "total")["result"].is_null());
    const Json symbols = client.request("textDocument/documentSymbol",
                                        {{"textDocument", {{"uri", InProcessClient::URI}}}});
    // The outline still lists both functions, although the broken line lies inside main.
    EXPECT_EQ(symbols["result"].size(), 2u);
}

// Each function has one flat scope of its own: the same name in two
// functions is two names, and a function's own name inside it is the
// function.
TEST(LanguageFeaturesScopes, TheSameNameInTwoFunctionsIsTwoNames) {
    InProcessClient client;
    // Both x and y occur in each function: x is a parameter in twice and a local in main, and y is
    // a local in both.
    const Json diagnostics = client.open("int twice(int x) {\n"     // 0
                                         "  int y = x + x;\n"       // 1
                                         "  return y;\n"            // 2
                                         "}\n"                      // 3
                                         "void main() {\n"          // 4
                                         "  int x = twice(2);\n"    // 5
                                         "  int y = x;\n"           // 6
                                         "  print(y + twice(x));\n" // 7
                                         "}\n");
    ASSERT_EQ(diagnostics, Json::array());
    struct Case {
        int line;
        const char* word;
        int occurrence;
        std::vector<int> lines;
    };
    const Case cases[] = {
        {1, "x", 1, {0, 1, 1}},
        {6, "x", 0, {5, 6, 7}},
        {2, "y", 0, {1, 2}},
        {7, "y", 0, {6, 7}},
        {7, "twice", 0, {0, 5, 7}},
    };
    for (const Case& c : cases) {
        const Json found = client.requestAt("textDocument/references", c.line, c.word,
                                            c.occurrence, {{"context", {{"includeDeclaration", true}}}});
        std::vector<int> lines;
        for (const Json& location : found["result"]) {
            lines.push_back(location["range"]["start"]["line"]);
        }
        EXPECT_EQ(lines, c.lines) << c.word << " on line " << c.line;
    }
}

// Uses that the analyser rejects still belong to their name, so that a
// rename finds them all.
TEST(LanguageFeaturesOnErrors, AUseBeforeTheDeclarationIsStillFound) {
    InProcessClient client;
    const Json diagnostics = client.open("void main() {\n  print(late);\n  int late = 1;\n}\n");
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0]["message"], "Undeclared identifier: 'late'.");
    const Json definition = client.requestAt("textDocument/definition", 1, "late")["result"];
    EXPECT_EQ(definition["range"]["start"]["line"], 2);
}

} // namespace
} // namespace lspTest
