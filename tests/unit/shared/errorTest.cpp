/*
 * Checks the text of error reports and where they go. A report is a line on standard error made of
 * its kind, file name, line and message, or a Diagnostic passed to a listener while one is set.
 * The source file, the error flag and the listener are shared by the whole process, so each test
 * sets the file it relies on, and the listener test removes its listener again.
 */
#include "shared/error/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DiagnosticCase {
    const char* sourcePath;
    // Error's report functions also take a SourceRange; the type of this pointer selects the
    // overload that takes a plain line number.
    void (*report)(const std::string&, int);
    const char* message;
    int line;
    const char* expected;
};

// A line of 0 or below is left out of the text, and so is an empty message together with its
// colon. The parser's bare "syntax error" is dropped, as it would repeat the kind, but only in
// that exact spelling: with a capital S or more words after it, it is kept. The path "dir/" has no
// file name, so the "in" part is missing.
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

// Both kinds of slash separate directories, and the last one of either kind decides; a path that
// ends in a slash leaves an empty name.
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

namespace {

TEST(Error, AListenerTakesEveryReportInsteadOfStandardError) {
    Error::setSourceFile("prog.vn");
    // Clears the flag left by earlier tests, so that hasErrors below can be true only because of
    // the reports made here.
    Error::clear();
    std::vector<Diagnostic> heard;
    Error::setListener([&heard](const Diagnostic& diagnostic) { heard.push_back(diagnostic); });
    testing::internal::CaptureStderr();
    Error::lexer("L", SourceRange{2, 3, 4});
    Error::parser("syntax error", SourceRange{5, 1, 1});
    // A report with only a line gives a range whose two columns are 0, as the expected {7, 0, 0}
    // shows.
    Error::semantic("S", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(Error::hasErrors());
    // The listener writes into the local vector heard, so it must be removed before the test ends.
    Error::setListener({});

    // Stops on a wrong count, since the loop below indexes expected by the position in heard.
    ASSERT_EQ(heard.size(), 3u);
    const struct {
        const char* kind;
        const char* message;
        SourceRange range;
        const char* printed;
    } expected[] = {
        {"Lexer error", "L", {2, 3, 4}, "Lexer error in prog.vn at line 2: L"},
        {"Syntax error", "", {5, 1, 1}, "Syntax error in prog.vn at line 5"},
        {"Semantic error", "S", {7, 0, 0}, "Semantic error in prog.vn at line 7: S"},
    };
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].severity, Diagnostic::Severity::Error);
        EXPECT_EQ(heard[i].kind, expected[i].kind);
        EXPECT_EQ(heard[i].message, expected[i].message);
        EXPECT_EQ(heard[i].range.line, expected[i].range.line);
        EXPECT_EQ(heard[i].range.firstColumn, expected[i].range.firstColumn);
        EXPECT_EQ(heard[i].range.lastColumn, expected[i].range.lastColumn);
        // The formatted text has no newline at its end, unlike the line written to standard error.
        EXPECT_EQ(Error::format(heard[i]), expected[i].printed);
    }

    testing::internal::CaptureStderr();
    Error::semantic("again", SourceRange{3, 2, 5});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Semantic error in prog.vn at line 3: again\n")
        << "an empty listener gives the reports back to standard error";
}

} // namespace
