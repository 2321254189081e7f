#pragma once

// Pictures of DOT graphs, laid out by Graphviz's dot as SVG.

#include <string>
#include <vector>

namespace Explorer {

// An SVG element, or (empty svg) why there is none, said in a sentence.
struct Picture {
    std::string svg;
    std::string note;
};

// One picture per graph, in order. dot takes many graphs in one input and
// writes one SVG document per graph, so the graphs go in a few large batches
// (a few dot processes at a time): the cost of starting dot does not grow
// with the number of functions. A batch that fails or takes too long has
// notes instead of pictures.
std::vector<Picture> layOutGraphs(const std::vector<std::string>& graphs);

} // namespace Explorer
