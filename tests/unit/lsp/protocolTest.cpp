// The server as a client meets it: the built executable through pipes.
#include "serverProcess.h"

#include <gtest/gtest.h>

namespace lspTest {
namespace {

// Tests that need the document's text send it with didOpen. The others use the address only to
// give a request well-formed params.
const char* const URI = "file:///work/sample.vn";

// Gives 0 for a response without an error, and also for an error that has no code. No test here
// expects 0, so a request that succeeds where it should be refused fails the comparison.
int errorCode(const Json& response) {
    return response.contains("error") ? response["error"].value("code", 0) : 0;
}

// --- Lifecycle ---------------------------------------------------------

TEST(Lifecycle, InitializeAnnouncesTheFeaturesAndShutdownThenExitEndsWithZero) {
    ServerProcess server;
    const Json response = server.initialize();
    const Json& capabilities = response["result"]["capabilities"];
    EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
    // In the protocol 1 means full synchronization: each didChange carries the whole new text,
    // which is how the diagnostics tests below send their changes.
    EXPECT_EQ(capabilities["textDocumentSync"]["change"], 1);
    EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
    for (const char* provider : {"hoverProvider", "definitionProvider", "referencesProvider",
                                 "documentSymbolProvider", "completionProvider"}) {
        EXPECT_TRUE(capabilities.contains(provider)) << provider;
    }
    // Checked apart from the providers above because rename is announced as an object with an
    // option of its own, not just by the key being there.
    EXPECT_EQ(capabilities["renameProvider"]["prepareProvider"], true);
    server.request(2, "shutdown");
    const Json shutdown = server.responseTo(2);
    // The key has to be present and hold null. A response without any result would be malformed,
    // so both are checked.
    EXPECT_TRUE(shutdown.contains("result"));
    EXPECT_TRUE(shutdown["result"].is_null());
    server.notify("exit");
    EXPECT_EQ(server.exitStatus(), 0);
}

TEST(Lifecycle, EndingWithoutShutdownExitsWithOne) {
    struct Case {
        const char* name;
        bool byExit; // else the input just closes
    };
    for (const Case& c : {Case{"exit", true}, Case{"end of input", false}}) {
        // Each case needs a process of its own, since the one before has ended by the time its
        // status is read.
        ServerProcess server;
        server.initialize();
        if (c.byExit) {
            server.notify("exit");
        } else {
            server.closeInput();
        }
        EXPECT_EQ(server.exitStatus(), 1) << c.name;
    }
}

TEST(Lifecycle, TheInputClosingAfterShutdownEndsWithZero) {
    ServerProcess server;
    server.initialize();
    server.request(2, "shutdown");
    // Waiting for the response proves that shutdown was handled before the input closes. Without a
    // shutdown the same closing gives 1, as the test above shows.
    server.responseTo(2);
    server.closeInput();
    EXPECT_EQ(server.exitStatus(), 0);
}

// The document was never opened, yet the hover gets -32002 (not initialized) and not the -32602 of
// an unknown document: the server's state is judged before the params. A refused shutdown must
// leave no trace either, as initialize still succeeds after it.
TEST(Lifecycle, RequestsBeforeInitializeAreRefusedUntilItComes) {
    ServerProcess server;
    server.request(5, "textDocument/hover", positionParams(URI, 0, 0));
    EXPECT_EQ(errorCode(server.responseTo(5)), -32002);
    server.request(6, "shutdown");
    EXPECT_EQ(errorCode(server.responseTo(6)), -32002);
    const Json initialized = server.initialize();
    EXPECT_TRUE(initialized.contains("result"));
}

// The second initialize has well-formed params, so only the repetition can be what is refused. The
// hover after shutdown names an unopened document and still gets -32600, so here too the state is
// judged before the params.
TEST(Lifecycle, InitializeTwiceAndRequestsAfterShutdownAreInvalid) {
    ServerProcess server;
    server.initialize();
    server.request(2, "initialize", {{"capabilities", Json::object()}});
    EXPECT_EQ(errorCode(server.responseTo(2)), -32600);
    server.request(3, "shutdown");
    server.responseTo(3);
    server.request(4, "textDocument/hover", positionParams(URI, 0, 0));
    EXPECT_EQ(errorCode(server.responseTo(4)), -32600);
}

// --- Error responses ---------------------------------------------------

TEST(ErrorResponses, EachFaultyMessageGetsItsError) {
    struct Case {
        const char* name;
        std::string content;
        int code;
        // The id the reply must carry: the message's own, number or string, or null where none
        // could be taken from it.
        Json id;
    };
    const Case cases[] = {
        {"malformed JSON", R"({"jsonrpc":"2.0","id":3,"method":)", -32700, nullptr},
        {"not UTF-8", "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"\xff\"}", -32700, nullptr},
        {"not an object", "[1, 2]", -32600, nullptr},
        {"id neither number nor string", R"({"jsonrpc":"2.0","id":true,"method":"shutdown"})",
         -32600, nullptr},
        {"method not a string", R"({"jsonrpc":"2.0","id":3,"method":4})", -32600, 3},
        {"unknown method", R"({"jsonrpc":"2.0","id":3,"method":"workspace/frobnicate"})", -32601,
         3},
        {"unknown $/ request", R"({"jsonrpc":"2.0","id":"x","method":"$/frobnicate"})", -32601,
         "x"},
        {"hover without a position",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///a.vn"}}})",
         -32602, 3},
        {"hover at a negative line",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///work/sample.vn"},"position":{"line":-1,"character":0}}})",
         -32602, 3},
        {"hover at a line past any int",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///work/sample.vn"},"position":{"line":4294967296,"character":0}}})",
         -32602, 3},
        {"hover in a document never opened",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///other.vn"},"position":{"line":0,"character":0}}})",
         -32602, 3},
        {"rename without a new name",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/rename","params":{"textDocument":{"uri":"file:///work/sample.vn"},"position":{"line":0,"character":6}}})",
         -32602, 3},
    };
    ServerProcess server;
    server.initialize();
    server.notify("textDocument/didOpen", didOpen(URI, "void main() {\n}\n"));
    // Opening the document makes the server publish diagnostics. They must be taken here, or the
    // first read() in the loop would return them in place of a reply.
    server.nextDiagnostics();
    for (const Case& c : cases) {
        // The frame is built by hand because the contents are broken on purpose. The length counts
        // bytes, so the lone 0xFF counts as one.
        server.writeBytes("Content-Length: " + std::to_string(c.content.size()) + "\r\n\r\n" +
                          c.content);
        // All cases share one server and each takes exactly one message, so a surplus reply would
        // be mistaken for the next case's and fail there.
        const std::optional<Json> reply = server.read();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(errorCode(*reply), c.code) << c.name << ": " << reply->dump();
        EXPECT_EQ((*reply)["id"], c.id) << c.name;
    }
}

TEST(ErrorResponses, NotificationsGetNoResponseAndUnknownOnesAreOnlyLogged) {
    ServerProcess server;
    server.initialize();
    // Silently: the first reply is the response to the request after it.
    server.notify("$/cancelRequest", {{"id", 1}});
    server.notify("$/setTrace", {{"value", "off"}});
    server.request(2, "textDocument/completion", positionParams(URI, 0, 0));
    std::optional<Json> reply = server.read();
    ASSERT_TRUE(reply);
    // Only the id matters here. The document is not open in this test, so whether the completion
    // succeeds is left unchecked.
    EXPECT_EQ((*reply)["id"], 2);

    // A notification the server has no use for is logged, never answered,
    // even when its params are broken.
    server.notify("workspace/didChangeConfiguration", {{"settings", nullptr}});
    server.notify("textDocument/didOpen", {{"textDocument", 5}});
    server.request(3, "shutdown");
    // Reads up to the first message with an id. An error sent in answer to a notification would
    // have that key too, even with a null id, so it would end the loop and fail the comparison
    // with 3. If the output ends first, reply is empty and the assertion after the loop reports
    // it.
    for (reply = server.read(); reply && !reply->contains("id"); reply = server.read()) {
        EXPECT_EQ((*reply)["method"], "window/logMessage") << reply->dump();
    }
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["id"], 3);
}

// Values nested a million levels deep, wherever they stand, are refused
// like any other wrong value; the server goes on.
TEST(ErrorResponses, DeeplyNestedValuesAreRefusedWithoutHarm) {
    // Two million bytes of balanced brackets: valid JSON, so the depth is the only thing unusual
    // about it.
    const std::string deep = std::string(1000000, '[') + std::string(1000000, ']');
    struct Case {
        const char* name;
        std::string content;
    };
    // The value stands in turn where an object, a number, a number inside a notification, and an
    // id are expected, so that each way of reading a value meets the nesting.
    const Case cases[] = {
        {"the params of a request",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":)" + deep + "}"},
        {"a position's line",
         R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///work/sample.vn"},"position":{"line":)" +
             deep + R"(,"character":0}}})"},
        {"the start of a change's range",
         R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///work/sample.vn","version":2},"contentChanges":[{"text":"x","range":{"start":{"line":)" +
             deep + R"(,"character":0},"end":{"line":0,"character":0}}}]}})"},
        {"an id", R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"shutdown"})"},
    };
    ServerProcess server;
    server.initialize();
    server.notify("textDocument/didOpen", didOpen(URI, "void main() {\n}\n"));
    server.nextDiagnostics();
    // The counter is raised before use, so the probes start at 11 and cannot be confused with the
    // id 3 in the cases.
    int id = 10;
    for (const Case& c : cases) {
        server.writeBytes("Content-Length: " + std::to_string(c.content.size()) + "\r\n\r\n" +
                          c.content);
        server.request(++id, "textDocument/completion", positionParams(URI, 0, 0));
        // The reply to the nested message itself is not examined. What counts is that the same
        // process still answers a normal completion in the open document with a result.
        EXPECT_TRUE(server.responseTo(id).contains("result")) << c.name;
    }
}

// --- Framing -----------------------------------------------------------

// A broken frame is skipped with a parse error, and the next well-formed
// message is answered as usual.
TEST(Framing, TheServerRecoversFromBrokenHeaders) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Every header block ends with its blank line and no content follows, so the next frame starts
    // right behind it. The number of 24 nines does not fit in 64 bits, and "12abc" must not pass
    // as 12.
    const Case cases[] = {
        {"no Content-Length", "Content-Type: application/vscode-jsonrpc\r\n\r\n"},
        {"negative length", "Content-Length: -5\r\n\r\n"},
        {"length not a number", "Content-Length: 12abc\r\n\r\n"},
        {"length beyond any size", "Content-Length: 999999999999999999999999\r\n\r\n"},
        {"two lengths that disagree", "Content-Length: 2\r\nContent-Length: 3\r\n\r\n"},
        {"a header line of a megabyte", std::string(1 << 20, 'X') + "\r\n\r\n"},
    };
    ServerProcess server;
    server.initialize();
    int id = 10;
    for (const Case& c : cases) {
        server.writeBytes(c.bytes);
        const std::optional<Json> skipped = server.read();
        ASSERT_TRUE(skipped) << c.name;
        EXPECT_EQ(errorCode(*skipped), -32700) << c.name;
        EXPECT_TRUE((*skipped)["id"].is_null()) << c.name;
        server.request(++id, "textDocument/completion", positionParams(URI, 0, 0));
        // Read directly, without skipping anything: the answer has to be the very next message. A
        // second error for the same broken frame, say one for each piece of the megabyte line,
        // would fail here.
        const std::optional<Json> answered = server.read();
        ASSERT_TRUE(answered) << c.name;
        EXPECT_EQ((*answered)["id"], id) << c.name;
    }
}

// Input that ends inside a frame, however large the frame claims to be,
// ends the server (with 1: no shutdown came) rather than hanging it.
TEST(Framing, InputEndingInsideAFrameEndsTheServer) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // These stop at successive points of a frame: within a header name, with 0 of 40 content
    // bytes, with 11 of 40, and with 2 of 2^40.
    const Case cases[] = {
        {"inside the header", "Content-Len"},
        {"after the header", "Content-Length: 40\r\n\r\n"},
        {"inside the content", "Content-Length: 40\r\n\r\n{\"jsonrpc\":"},
        {"a terabyte announced", "Content-Length: 1099511627776\r\n\r\n{}"},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        server.initialize();
        server.writeBytes(c.bytes);
        // Closing the input is what tells the server that the rest will not come; until then it
        // may rightly wait for more bytes.
        server.closeInput();
        EXPECT_EQ(server.exitStatus(), 1) << c.name;
    }
}

// --- Diagnostics -------------------------------------------------------

TEST(Diagnostics, AreClearedWhenTheDocumentIsFixedAndWhenItIsClosed) {
    ServerProcess server;
    server.initialize();
    const std::string broken = "void main() {\n  print(total);\n}\n";
    const std::string fixed = "void main() {\n  int total = 1;\n  print(total);\n}\n";

    server.notify("textDocument/didOpen", didOpen(URI, broken, 1));
    Json published = server.nextDiagnostics();
    EXPECT_EQ(published["uri"], URI);
    EXPECT_EQ(published["version"], 1);
    ASSERT_EQ(published["diagnostics"].size(), 1u);
    // A reference into published, so it must not be used once published is assigned again below.
    const Json& diagnostic = published["diagnostics"][0];
    EXPECT_EQ(diagnostic["message"], "Undeclared identifier: 'total'.");
    EXPECT_EQ(diagnostic["severity"], 1);
    // Positions are 0-based and the end is exclusive: in "  print(total);" the name takes up
    // characters 8 to 12, so the range ends at 13.
    EXPECT_EQ(diagnostic["range"]["start"], Json({{"line", 1}, {"character", 8}}));
    EXPECT_EQ(diagnostic["range"]["end"], Json({{"line", 1}, {"character", 13}}));

    server.notify("textDocument/didChange", didChange(URI, fixed, 2));
    published = server.nextDiagnostics();
    EXPECT_EQ(published["version"], 2);
    // An empty list has to be sent, not nothing at all, because a client keeps showing the last
    // list it received for a document.
    EXPECT_EQ(published["diagnostics"], Json::array());

    // Breaks the text again so that there is a diagnostic for the closing to clear.
    server.notify("textDocument/didChange", didChange(URI, broken, 3));
    EXPECT_EQ(server.nextDiagnostics()["diagnostics"].size(), 1u);
    server.notify("textDocument/didClose", {{"textDocument", {{"uri", URI}}}});
    published = server.nextDiagnostics();
    EXPECT_EQ(published["uri"], URI);
    EXPECT_EQ(published["diagnostics"], Json::array());
}

// Warnings come with a program the compiler accepts, and only then: after
// an error the analysis they rest on does not hold.
TEST(Diagnostics, WarningsArePublishedWithTheirOwnSeverityOnlyWhenThereIsNoError) {
    // Severity is 1 for an error and 2 for a warning; line and character are the 0-based start of
    // the range.
    struct Expected {
        const char* message;
        int severity;
        int line;
        int character;
    };
    struct Case {
        const char* name;
        std::string text;
        std::vector<Expected> diagnostics;
    };
    const Case cases[] = {
        {"an unused variable",
         "void main() {\n  int unused = 1;\n}\n",
         {{"Variable 'unused' is never used.", 2, 1, 6}}},
        {"warnings in line order",
         "int f(int p) {\n  return 1;\n  print(2);\n}\nvoid main() {\n  print(f(1));\n}\n",
         {{"Parameter 'p' is never used.", 2, 0, 10}, {"This statement can never run.", 2, 2, 2}}},
        {"an error besides",
         "void main() {\n  int unused = 1;\n  print(q);\n}\n",
         {{"Undeclared identifier: 'q'.", 1, 2, 8}}},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        server.initialize();
        server.notify("textDocument/didOpen", didOpen(URI, c.text));
        const Json published = server.nextDiagnostics()["diagnostics"];
        // Has to stop the test on a mismatch: the loop below runs to the published size and would
        // index past the expected list if there were more.
        ASSERT_EQ(published.size(), c.diagnostics.size()) << c.name << ": " << published.dump();
        for (std::size_t i = 0; i < published.size(); ++i) {
            const Expected& expected = c.diagnostics[i];
            EXPECT_EQ(published[i]["message"], expected.message) << c.name;
            EXPECT_EQ(published[i]["severity"], expected.severity) << c.name;
            EXPECT_EQ(published[i]["range"]["start"],
                      Json({{"line", expected.line}, {"character", expected.character}}))
                << c.name;
        }
    }
}

// --- Position encodings ------------------------------------------------

// A line whose text before the error holds characters of two, three and
// four UTF-8 bytes (one, one and two UTF-16 units).
TEST(PositionEncodings, ColumnsCountInTheEncodingAgreed) {
    // The print call shares the line with the string so that the wide characters come before the
    // error. They take 9 bytes but 4 UTF-16 units, which puts 'q' at 32 in one encoding and at 27
    // in the other.
    const std::string text = "void main() {\n  string s = \"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"; print(q);\n}\n";
    struct Case {
        const char* name;
        Json capabilities;
        const char* encoding;
        int errorCharacter; // where 'q' starts
    };
    // UTF-8 is used only when the client offers it; with no preference stated, the protocol's
    // default of UTF-16 holds.
    const Case cases[] = {
        {"no preference", Json::object(), "utf-16", 27},
        {"UTF-16 only", {{"general", {{"positionEncodings", {"utf-16"}}}}}, "utf-16", 27},
        {"UTF-8 offered", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}, "utf-8",
         32},
    };
    for (const Case& c : cases) {
        ServerProcess server;
        const Json response = server.initialize(c.capabilities);
        EXPECT_EQ(response["result"]["capabilities"]["positionEncoding"], c.encoding) << c.name;
        server.notify("textDocument/didOpen", didOpen(URI, text));
        const Json published = server.nextDiagnostics();
        ASSERT_EQ(published["diagnostics"].size(), 1u) << c.name;
        EXPECT_EQ(published["diagnostics"][0]["range"]["start"]["character"], c.errorCharacter)
            << c.name;
        // The same column names 's' back: a hover there finds the string.
        server.request(2, "textDocument/hover", positionParams(URI, 1, 9));
        // Character 9 lies before the first wide character, so it means the same place in both
        // encodings and one request serves all cases.
        const Json hover = server.responseTo(2);
        EXPECT_NE(hover["result"]["contents"]["value"].get<std::string>().find("string s"),
                  std::string::npos)
            << c.name;
    }
}

} // namespace
} // namespace lspTest
