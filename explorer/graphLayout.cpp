#include "explorer/graphLayout.h"

#include "explorer/childProcess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <thread>

namespace Explorer {
namespace {

// dot's time is about linear in the size of its input; a batch this large
// takes it a second or two.
constexpr std::size_t BATCH_BYTES = 512 * 1024;
// dot is single-threaded; a few batches side by side cut the wait on a large
// program without taking over a shared machine.
constexpr std::size_t PARALLEL_BATCHES = 4;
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

void eraseAll(std::string& text, std::string_view part) {
    std::string kept;
    kept.reserve(text.size());
    std::size_t at = 0, found;
    while ((found = text.find(part, at)) != std::string::npos) {
        kept.append(text, at, found - at);
        at = found + part.size();
    }
    kept.append(text, at, std::string::npos);
    text = std::move(kept);
}

// dot's comments, and the attributes every line of a block's label repeats,
// make up a third of a picture; the page's style gives those lines their
// font instead.
std::string compactSvg(std::string svg) {
    std::size_t open;
    while ((open = svg.find("<!--")) != std::string::npos) {
        const std::size_t close = svg.find("-->", open);
        svg.erase(open, close == std::string::npos ? std::string::npos : close + 3 - open + 1);
    }
    for (std::string_view repeated :
         {" text-anchor=\"start\"", " font-family=\"monospace\"", " font-size=\"10.00\""}) {
        eraseAll(svg, repeated);
    }
    return svg;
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
        elements.push_back(compactSvg(std::string(output.substr(at, end + close.size() - at))));
        at = end + close.size();
    }
    return elements;
}

struct Batch {
    std::size_t first, last;
    ChildResult result;
};

void runBatch(const std::vector<std::string>& graphs, Batch& batch) {
    std::string input;
    for (std::size_t i = batch.first; i < batch.last; ++i) {
        input += graphs[i];
    }
    batch.result = runChild({"dot", "-Tsvg"}, input, TIME_LIMIT);
}

// Consecutive graphs of about BATCH_BYTES together.
std::vector<Batch> batchesOf(const std::vector<std::string>& graphs) {
    std::vector<Batch> batches;
    std::size_t first = 0;
    while (first < graphs.size()) {
        std::size_t last = first, bytes = 0;
        while (last < graphs.size() &&
               (last == first || bytes + graphs[last].size() <= BATCH_BYTES)) {
            bytes += graphs[last++].size();
        }
        batches.push_back({first, last, {}});
        first = last;
    }
    return batches;
}

// The first batch runs alone: if dot is missing or too slow there, it is
// for the others too. The rest run a few at a time.
void runBatches(const std::vector<std::string>& graphs, std::vector<Batch>& batches) {
    runBatch(graphs, batches[0]);
    const ChildResult::Outcome first = batches[0].result.outcome;
    if (first == ChildResult::Outcome::NotFound || first == ChildResult::Outcome::TimedOut) {
        for (Batch& batch : batches) {
            batch.result = batches[0].result;
        }
        return;
    }
    std::atomic<std::size_t> next{1};
    auto work = [&] {
        for (std::size_t b; (b = next++) < batches.size();) {
            runBatch(graphs, batches[b]);
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(PARALLEL_BATCHES, batches.size() - 1);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) {
        workers.emplace_back(work);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void collectPictures(const Batch& batch, std::vector<Picture>& pictures) {
    const std::size_t count = batch.last - batch.first;
    std::vector<std::string> elements;
    std::string note;
    if (batch.result.outcome == ChildResult::Outcome::Exited && batch.result.status == 0) {
        elements = svgElements(batch.result.output);
        if (elements.size() != count) {
            note = "No picture: dot wrote " + std::to_string(elements.size()) + " pictures for " +
                   std::to_string(count) + " graphs.";
        }
    } else {
        note = failureNote(batch.result);
    }
    for (std::size_t i = 0; i < count; ++i) {
        pictures.push_back(note.empty() ? Picture{std::move(elements[i]), ""} : Picture{"", note});
    }
}

} // namespace

std::vector<Picture> layOutGraphs(const std::vector<std::string>& graphs) {
    std::vector<Picture> pictures;
    if (graphs.empty()) {
        return pictures;
    }
    pictures.reserve(graphs.size());
    std::vector<Batch> batches = batchesOf(graphs);
    runBatches(graphs, batches);
    for (const Batch& batch : batches) {
        collectPictures(batch, pictures);
    }
    return pictures;
}

} // namespace Explorer
