// JSON strings for the page's data element: valid JSON, and nothing in them
// can end the <script> element they sit in or change how it is read.
#include "explorer/jsonText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(JsonText, EscapesWhatJsonAndTheScriptElementNeed) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"a\nb\tc\x01", "\"a\\nb\\tc\\u0001\""},
        {"</script><script>", "\"<\\/script><script>\""},
        {"</SCRIPT", "\"<\\/SCRIPT\""},
        {"<!-- x -->", "\"\\u003c!-- x -->\""},
        {"a/b < c > d & e", "\"a/b < c > d & e\""},
        {"\xc3\xa9", "\"\xc3\xa9\""},
    };
    for (const auto& [text, expected] : cases) {
        std::string out;
        Explorer::appendJsonString(out, text);
        EXPECT_EQ(out, expected) << text;
    }
}

} // namespace
