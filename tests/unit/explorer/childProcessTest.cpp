// The child process runner that lays out graphs with dot: input and output
// of any size without a deadlock, each way a child can end, and the limit.
#include "explorer/childProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

namespace {

using Explorer::ChildResult;
using Explorer::runChild;
using namespace std::chrono_literals;

TEST(ChildProcess, LargeInputAndOutputPassThroughBothPipes) {
    // Far more than a pipe holds, both ways at once.
    std::string input;
    for (int i = 0; input.size() < (8 << 20); ++i) {
        input += "line " + std::to_string(i) + "\n";
    }
    const ChildResult result =
        runChild({"sh", "-c", "tee /dev/stderr; echo done >&2"}, input, 60s);
    EXPECT_EQ(result.outcome, ChildResult::Outcome::Exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, input);
    EXPECT_EQ(result.errors, input + "done\n");
}

TEST(ChildProcess, EachWayOfEndingIsTold) {
    struct Case {
        std::vector<std::string> arguments;
        ChildResult::Outcome outcome;
        int status;
    };
    const Case cases[] = {
        {{"sh", "-c", "exit 3"}, ChildResult::Outcome::Exited, 3},
        {{"sh", "-c", "kill -TERM $$"}, ChildResult::Outcome::Signalled, SIGTERM},
        {{"vorncc-no-such-program"}, ChildResult::Outcome::NotFound, 0},
    };
    for (const Case& c : cases) {
        const ChildResult result = runChild(c.arguments, "", 60s);
        EXPECT_EQ(result.outcome, c.outcome) << c.arguments[0];
        EXPECT_EQ(result.status, c.status) << c.arguments[0];
    }
}

TEST(ChildProcess, AChildThatReadsNothingLeavesThisProcessRunning) {
    // The writes meet a pipe without a reader: EPIPE, never SIGPIPE.
    const ChildResult result = runChild({"true"}, std::string(4 << 20, 'x'), 60s);
    EXPECT_EQ(result.outcome, ChildResult::Outcome::Exited);
    EXPECT_EQ(result.status, 0);
}

TEST(ChildProcess, AChildPastTheLimitIsKilled) {
    const auto start = std::chrono::steady_clock::now();
    // Closing its pipes does not let a child outlive the limit either.
    for (const char* script : {"exec sleep 30", "exec >&- 2>&- <&-; exec sleep 30"}) {
        const ChildResult result = runChild({"sh", "-c", script}, "", 200ms);
        EXPECT_EQ(result.outcome, ChildResult::Outcome::TimedOut) << script;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

} // namespace
