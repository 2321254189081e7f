// Pictures from dot: one per graph and in order across batches, compacted,
// and a note for each graph when dot is missing.
#include "explorer/graphLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs `command -v` through the shell that std::system starts, with its output thrown away. Exit
// status 0 means the shell found dot, so a machine without Graphviz skips the picture test instead
// of failing it.
bool dotOnPath() {
    return std::system("command -v dot > /dev/null 2>&1") == 0;
}

// Enough graphs, each named after its index, to fill several batches.
std::vector<std::string> manyGraphs() {
    std::vector<std::string> graphs;
    // 2000 bytes of label in each of 600 graphs make about 1.2 MB of input.
    const std::string filler(2000, 'x');
    for (int i = 0; i < 600; ++i) {
        graphs.push_back("digraph g" + std::to_string(i) + " { n [label=\"" + filler + "\"]; }\n");
    }
    return graphs;
}

TEST(GraphLayout, EachGraphGetsItsOwnPictureInOrder) {
    if (!dotOnPath()) {
        GTEST_SKIP() << "dot is not on PATH";
    }
    const std::vector<std::string> graphs = manyGraphs();
    const std::vector<Explorer::Picture> pictures = Explorer::layOutGraphs(graphs);
    ASSERT_EQ(pictures.size(), graphs.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string& svg = pictures[i].svg;
        // Asserted, not expected: an empty svg has to stop the test here, since size() - 6 below
        // would wrap round and substr would throw.
        ASSERT_EQ(svg.rfind("<svg", 0), 0u) << i << ": " << pictures[i].note;
        // The closing tag makes the match exact: without it g1 would also be found in the picture
        // of g10.
        EXPECT_NE(svg.find("<title>g" + std::to_string(i) + "</title>"), std::string::npos) << i;
        EXPECT_EQ(svg.find("<!--"), std::string::npos) << i;
        EXPECT_EQ(svg.substr(svg.size() - 6), "</svg>") << i;
    }
}

TEST(GraphLayout, WithoutDotEveryGraphHasTheNote) {
    const char* path = std::getenv("PATH");
    // A copy, because the setenv call below may invalidate the pointer getenv returned.
    const std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    const std::vector<Explorer::Picture> pictures = Explorer::layOutGraphs(manyGraphs());
    // PATH is put back before the first assertion, since a failed ASSERT_EQ returns at once and
    // would leave later tests without their programs.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_EQ(pictures.size(), 600u);
    for (const Explorer::Picture& picture : pictures) {
        EXPECT_EQ(picture.svg, "");
        EXPECT_EQ(picture.note, "No picture: Graphviz (dot) is not on PATH.");
    }
}

} // namespace
