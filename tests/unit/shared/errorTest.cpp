#include "shared/error/error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DiagnosticCase {
    const char* sourcePath;
    void (*report)(const std::string&, int);
    const char* message;
    int line;
    const char* expected;
};

TEST(Error, DiagnosticLines) {
    const DiagnosticCase cases[] = {
        {"src/prog.vn", Error::semantic, "M", 7, "Semantic error in prog.vn at line 7: M\n"},
        {"src/prog.vn", Error::parser, "syntax error", 3, "Syntax error in prog.vn at line 3\n"},
        {"src/prog.vn", Error::parser, "Syntax error", 3,
         "Syntax error in prog.vn at line 3: Syntax error\n"},
        {"src/prog.vn", Error::parser, "syntax error, unexpected T_ID", 3,
         "Syntax error in prog.vn at line 3: syntax error, unexpected T_ID\n"},
        {"src/prog.vn", Error::lexer, "M", 0, "Lexer error in prog.vn: M\n"},
        {"src/prog.vn", Error::lexer, "M", -4, "Lexer error in prog.vn: M\n"},
        {"src/prog.vn", Error::lexer, "M", 1, "Lexer error in prog.vn at line 1: M\n"},
        {"prog.vn", Error::semantic, "", 2, "Semantic error in prog.vn at line 2\n"},
        {"a\\b\\prog.vn", Error::lexer, "", 0, "Lexer error in prog.vn\n"},
        {"a/b\\c/prog.vn", Error::parser, "", 5, "Syntax error in prog.vn at line 5\n"},
        {"dir/", Error::parser, "M", 2, "Syntax error at line 2: M\n"},
    };
    for (const DiagnosticCase& c : cases) {
        Error::setSourceFile(c.sourcePath);
        testing::internal::CaptureStderr();
        c.report(c.message, c.line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.sourcePath;
    }
    EXPECT_TRUE(Error::hasErrors());
}

TEST(Error, SourceFileKeepsOnlyTheFileName) {
    Error::setSourceFile("prog.vn");
    EXPECT_EQ(Error::getSourceFile(), "prog.vn");
    Error::setSourceFile("a/b/prog.vn");
    EXPECT_EQ(Error::getSourceFile(), "prog.vn");
    Error::setSourceFile("a\\b\\prog.vn");
    EXPECT_EQ(Error::getSourceFile(), "prog.vn");
    Error::setSourceFile("a/b/");
    EXPECT_EQ(Error::getSourceFile(), "");
}

} // namespace
