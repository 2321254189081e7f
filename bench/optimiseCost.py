#!/usr/bin/env python3
"""What `-O` costs at compile time: each generated source compiled with and
without `-O`, alternately, and the ratio of the median times.

Two timings per source, as in scaling.py: the compiler alone (a stand-in
`gcc` first in PATH, so the run stops at the assembly text) and the whole
build with the native assembler and linker, which is what a user waits for.
The sources are scaling.py's program shapes at a large size and a mixed one:
many functions with loops, branches, arrays and calls, like real code.
"""

import argparse
import math
import os
import statistics
import sys
import tempfile

import scaling


def mixed_function(i):
    # Each function calls the one before it, so every call has a callee.
    inner = f"f{i - 1}(k, s)" if i else "k + s"
    return f"""int f{i}(int a, int b) {{
    int v[16];
    int s = b;
    for (int k = 0; k < 16; k++) {{
        int t = a * k + b;
        v[k] = t;
        if (t > 10) {{
            s = s + t / 3;
        }} elseif (t < 0) {{
            s -= 1;
        }} else {{
            s = s + {inner};
        }}
    }}
    int j = 0;
    while (j < a) {{
        int at = j - j / 16 * 16;
        s = s + v[at] * 2;
        j++;
    }}
    return s;
}}
"""


def mixed_program(n):
    functions = "".join(mixed_function(i) for i in range(n))
    return functions + f"void main() {{\n    print(f{n - 1}(3, 4));\n}}\n"


SOURCES = [
    # name, generator, size
    ("mixed functions", mixed_program, 4_000),
    ("short statements", scaling.short_statements, 100_000),
    ("locals", scaling.many_locals, 30_000),
    ("if blocks", scaling.many_ifs, 30_000),
    ("elseif chain", scaling.long_elseif, 10_000),
    ("functions", scaling.many_functions, 20_000),
    ("long expression", scaling.long_expression, 95_000),
]


def median_times(source, vorncc, environment, arguments, directory):
    """Medians of the default and the -O compile, run alternately."""
    times = {False: [], True: []}
    for _ in range(arguments.runs):
        for optimise in (False, True):
            command = [vorncc] + (["-O"] if optimise else []) + [
                source, "-o", os.path.join(directory, "prog")]
            outcome = scaling.run_once(command, environment, arguments.timeout, 0, directory)
            if outcome.failure:
                return None, outcome.failure
            times[optimise].append(outcome.seconds)
    return (statistics.median(times[False]), statistics.median(times[True])), None


def format_pair(times, failure):
    if failure:
        return failure, "-"
    plain, optimised = times
    return f"{plain:.3f}s / {optimised:.3f}s", f"{optimised / plain:.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vorncc", default="build/vorncc")
    parser.add_argument("--runs", type=int, default=5, help="runs per mode (median)")
    parser.add_argument("--timeout", type=float, default=300, help="seconds per run")
    parser.add_argument("--scale", type=float, default=1.0, help="multiply every size by this")
    parser.add_argument("--no-total", action="store_true",
                        help="time the compiler only, without the native toolchain")
    arguments = parser.parse_args()
    vorncc = os.path.abspath(arguments.vorncc)
    if not os.access(vorncc, os.X_OK):
        sys.exit(f"no vorncc at {vorncc}: build it first")

    header = ["source", "lines", "compiler: default / -O", "ratio", "whole build: default / -O",
              "ratio"]
    print(" | ".join(header))
    print(" | ".join("-" * len(h) for h in header))
    ratios = {"compiler": [], "total": []}
    with tempfile.TemporaryDirectory(prefix="vorn-optimise-cost-") as directory:
        stand_in = scaling.stand_in_toolchain(directory)
        for name, generate, size in SOURCES:
            text = generate(max(1, int(size * arguments.scale)))
            source = os.path.join(directory, "source.vn")
            with open(source, "w") as file:
                file.write(text)
            row = [name, f"{text.count(chr(10)):,}"]
            for kind, environment in (("compiler", stand_in), ("total", None)):
                if kind == "total" and arguments.no_total:
                    row += ["skipped", "-"]
                    continue
                times, failure = median_times(source, vorncc, environment, arguments, directory)
                row += format_pair(times, failure)
                if times:
                    ratios[kind].append(times[1] / times[0])
            print(" | ".join(row), flush=True)
    for kind, values in ratios.items():
        if values:
            mean = math.exp(sum(math.log(v) for v in values) / len(values))
            print(f"geometric mean of the {kind} ratios: {mean:.2f}")


if __name__ == "__main__":
    main()
