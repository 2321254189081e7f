#include "explorer/graphLayout.h"

#include "explorer/childProcess.h"

#include <chrono>
#include <cstddef>
#include <string_view>

namespace Explorer {
namespace {

// dot's time is about linear in the size of its input; a batch this large
// takes it a second or two.
constexpr std::size_t BATCH_BYTES = 512 * 1024;
constexpr std::chrono::seconds TIME_LIMIT{30};

std::string firstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? line : ": " + line;
}

std::string failureNote(const ChildResult& result) {
    switch (result.outcome) {
    case ChildResult::Outcome::NotFound:
        return "No picture: Graphviz (dot) is not on PATH.";
    case ChildResult::Outcome::CouldNotStart:
        return "No picture: dot could not be started.";
    case ChildResult::Outcome::TimedOut:
        return "No picture: dot took longer than " + std::to_string(TIME_LIMIT.count()) +
               " seconds.";
    case ChildResult::Outcome::Signalled:
        return "No picture: dot was ended by signal " + std::to_string(result.status) + ".";
    case ChildResult::Outcome::Exited: break;
    }
    return "No picture: dot failed (exit status " + std::to_string(result.status) + ")" +
           firstLine(result.errors);
}

// The <svg> elements of dot's output, each without the XML declaration and
// the comments before it.
std::vector<std::string> svgElements(std::string_view output) {
    std::vector<std::string> elements;
    constexpr std::string_view open = "<svg", close = "</svg>";
    std::size_t at = 0;
    while ((at = output.find(open, at)) != std::string_view::npos) {
        const std::size_t end = output.find(close, at);
        if (end == std::string_view::npos) {
            break;
        }
        elements.emplace_back(output.substr(at, end + close.size() - at));
        at = end + close.size();
    }
    return elements;
}

// False when no later batch can fare better: dot is missing or too slow.
bool layOutBatch(const std::vector<std::string>& graphs, std::size_t first, std::size_t last,
                 std::vector<Picture>& pictures, std::string& note) {
    std::string input;
    for (std::size_t i = first; i < last; ++i) {
        input += graphs[i];
    }
    const ChildResult result = runChild({"dot", "-Tsvg"}, input, TIME_LIMIT);
    std::vector<std::string> elements;
    if (result.outcome == ChildResult::Outcome::Exited && result.status == 0) {
        elements = svgElements(result.output);
        if (elements.size() != last - first) {
            note = "No picture: dot wrote " + std::to_string(elements.size()) +
                   " pictures for " + std::to_string(last - first) + " graphs.";
        }
    } else {
        note = failureNote(result);
    }
    for (std::size_t i = first; i < last; ++i) {
        if (note.empty()) {
            pictures.push_back({std::move(elements[i - first]), ""});
        } else {
            pictures.push_back({"", note});
        }
    }
    return result.outcome != ChildResult::Outcome::NotFound &&
           result.outcome != ChildResult::Outcome::TimedOut;
}

} // namespace

std::vector<Picture> layOutGraphs(const std::vector<std::string>& graphs) {
    std::vector<Picture> pictures;
    pictures.reserve(graphs.size());
    std::size_t first = 0;
    std::string note;
    bool tryDot = true;
    while (first < graphs.size()) {
        std::size_t last = first, bytes = 0;
        while (last < graphs.size() && (last == first || bytes + graphs[last].size() <= BATCH_BYTES)) {
            bytes += graphs[last].size();
            ++last;
        }
        if (tryDot) {
            note.clear();
            tryDot = layOutBatch(graphs, first, last, pictures, note);
        } else {
            pictures.insert(pictures.end(), last - first, Picture{"", note});
        }
        first = last;
    }
    return pictures;
}

} // namespace Explorer
