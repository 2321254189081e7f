#!/usr/bin/env python3
"""Compile time and memory against input size, one source shape at a time.

Each shape is generated at two sizes ten times apart and compiled with the
built vorncc; a linear compiler takes about ten times as long on the large
one. Two timings per size, medians of --runs runs:

- "front end": vorncc with a stand-in `gcc` first in PATH that does nothing,
  so only scanning through writing the assembly is measured;
- "total": with the real native toolchain (assembler and linker included).

Peak memory is the compiler's own resident set in the front-end run (the
native tools do not count), with its growth over an empty program's per
source line and per source byte. A run that crashes, fails or times out is
reported as such, and the table goes on.
"""

import argparse
import os
import shlex
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# The ratio a shape may reach for ten times the input, and the memory one
# source line may cost, before the table flags it.
MAX_RATIO = 11.0
MAX_BYTES_PER_LINE = 2048


def program(body_lines):
    return "void main() {\n    int x = 0;\n" + "".join(body_lines) + "    print(x);\n}\n"


def many_locals(n):
    return program(f"    int v{i} = {i % 100};\n" for i in range(n))


def many_ifs(n):
    return program(f"    if (x == {i % 7}) {{\n        x = {i % 5};\n    }}\n" for i in range(n))


def long_elseif(n):
    clauses = "".join(
        f"    }} elseif (x == {i + 1}) {{\n        x = {i % 5};\n" for i in range(n))
    return program(["    if (x == 0) {\n        x = 1;\n", clauses, "    }\n"])


def many_loops(n):
    return program(f"    for (int i{i} = 0; i{i} < {i % 7 + 2}; i{i}++) {{\n"
                   f"        x = x + i{i};\n    }}\n" for i in range(n))


# Each local is read in the blocks after the one that declares it: a table
# of locals by blocks grows with the square of the size.
def locals_by_blocks(n):
    return program(
        f"    int x{i} = x{i - 1 if i else ''};\n"
        f"    if (x{i} > {i}) {{\n        x{i} = x{i} - {i};\n    }}\n" for i in range(n))


def many_functions(n):
    functions = "".join(f"int f{i}(int a) {{\n    return a + {i % 10};\n}}\n" for i in range(n))
    return functions + "void main() {\n    print(f0(1));\n}\n"


def short_statements(n):
    return program("    x = x + 1;\n" for _ in range(n))


def line_comment(n):
    return "# " + "c" * n + "\n" + program([])


def block_comment(n):
    line = "block comment text } with braces { and # signs " * 2 + "\n"
    lines = max(1, n // len(line))
    return "#{\n" + line * lines + "}#\n" + program([])


def string_literal(n):
    return program([f'    string s = "{"s" * n}";\n', "    print(s);\n"])


def long_name(n):
    name = "n" * n
    return program([f"    int {name} = 1;\n", f"    x = {name};\n"])


def blank_run(n):
    return program([" " * n + "\n" * (n // 10)])


def unclosed_comments(n):
    return program("    #{ never closed\n" for _ in range(n))


def unclosed_quotes(n):
    return program(['    "' + '\\"' * n + "\n"])


def long_expression(n):
    return program(["    x = " + " + ".join(["1"] * n) + ";\n"])


def nested_parentheses(n):
    return program(["    x = " + "(" * n + "1" + ")" * n + ";\n"])


def nested_blocks(n):
    return program(["    if (x == 0) {\n" * n, "    x = 1;\n", "    }\n" * n])


# Nesting stops at the parser's stack (bison's YYMAXDEPTH, 10,000 entries,
# parser/parser.y): a parenthesis takes one entry, an `if` with its block six,
# and the function and statement around them a dozen.
PARENTHESES_LIMIT = 9986
BLOCKS_LIMIT = 1664

SHAPES = [
    # name, generator, small size, large size, what the size counts, exit status
    ("short statements", short_statements, 100_000, 1_000_000, "statements", 0),
    ("locals", many_locals, 30_000, 300_000, "locals", 0),
    ("if blocks", many_ifs, 30_000, 300_000, "ifs", 0),
    ("elseif chain", long_elseif, 10_000, 100_000, "clauses", 0),
    ("functions", many_functions, 20_000, 200_000, "functions", 0),
    ("loops", many_loops, 2_000, 20_000, "loops", 0),
    ("locals x blocks", locals_by_blocks, 4_000, 40_000, "pairs", 0),
    ("line comment", line_comment, 400_000, 4_000_000, "bytes", 0),
    ("block comment", block_comment, 1_000_000, 10_000_000, "bytes", 0),
    ("string literal", string_literal, 600_000, 6_000_000, "bytes", 0),
    ("long name", long_name, 400_000, 4_000_000, "bytes", 0),
    ("blank run", blank_run, 1_000_000, 10_000_000, "bytes", 0),
    # Never-closed comments and quotes: each is read to the end of the input
    # or line before it fails. The quotes are illegal characters (status 1).
    ("unclosed comments", unclosed_comments, 20_000, 200_000, "lines", 0),
    ("unclosed quotes", unclosed_quotes, 20_000, 200_000, "quotes", 1),
    ("long expression", long_expression, 95_000, 950_000, "operands", 0),
    ("nested parentheses", nested_parentheses, PARENTHESES_LIMIT // 10, PARENTHESES_LIMIT,
     "levels", 0),
    ("nested blocks", nested_blocks, BLOCKS_LIMIT // 10, BLOCKS_LIMIT, "levels", 0),
]


class Outcome:
    def __init__(self, seconds, peak_kib, failure):
        self.seconds = seconds
        self.peak_kib = peak_kib
        self.failure = failure  # None, or what went wrong


# A child's peak resident set includes its parent's at the fork, so this
# script's own size would count: /usr/bin/time forks the compiler from a small
# process. Without it, wait4's figure is used (a floor of this script's size).
TIME_TOOL = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def crash_signal(peak_file):
    """The signal that ended the compiler under /usr/bin/time, or 0."""
    if not TIME_TOOL or not os.path.exists(peak_file):
        return 0
    with open(peak_file) as file:
        words = file.read().split()
    if words[:3] == ["Command", "terminated", "by"] and len(words) > 4:
        return int(words[4])
    return 0


def failure_of(status, timed_out, errors, expected_status, peak_file, timeout):
    """What went wrong with one run, or None."""
    if timed_out:
        return f"timeout >{timeout:g}s"
    number = -status if status < 0 else crash_signal(peak_file)
    if number:
        return f"crash ({signal.Signals(number).name})"
    if status != expected_status:
        first_line = errors.decode(errors="replace").strip().splitlines()[:1]
        return f"status {status}: {first_line[0][:60] if first_line else ''}"
    return None


def run_once(command, environment, timeout, expected_status, directory):
    peak_file = os.path.join(directory, "peak")
    if TIME_TOOL:
        command = [TIME_TOOL, "-f", "%M", "-o", peak_file] + command
    start = time.perf_counter()
    process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, start_new_session=True)
    timed_out = threading.Event()

    def stop():
        timed_out.set()
        os.killpg(process.pid, signal.SIGKILL)

    timer = threading.Timer(timeout, stop)
    timer.start()
    # communicate() would reap the child itself; read stderr, then reap with
    # wait4 to get this child's own peak memory.
    errors = process.stderr.read()
    _, wait_status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(wait_status)
    failure = failure_of(process.returncode, timed_out.is_set(), errors, expected_status,
                         peak_file, timeout)
    peak_kib = usage.ru_maxrss
    if TIME_TOOL and not failure:
        with open(peak_file) as file:
            peak_kib = int(file.read().split()[-1])
    if os.path.exists(peak_file):
        os.remove(peak_file)
    return Outcome(seconds, peak_kib, failure)


def measure(command, environment, runs, timeout, expected_status, directory):
    outcomes = []
    for _ in range(runs):
        outcome = run_once(command, environment, timeout, expected_status, directory)
        if outcome.failure:
            return outcome
        outcomes.append(outcome)
    return Outcome(statistics.median(o.seconds for o in outcomes),
                   max(o.peak_kib for o in outcomes), None)


def stand_in_toolchain(directory):
    """A `gcc` that does nothing, so that a run stops at the assembly text."""
    stand_in = os.path.join(directory, "gcc")
    with open(stand_in, "w") as script:
        script.write("#!/bin/sh\nexit 0\n")
    os.chmod(stand_in, 0o755)
    environment = dict(os.environ)
    environment["PATH"] = directory + os.pathsep + environment.get("PATH", "")
    return environment


def format_time(outcome):
    return outcome.failure if outcome.failure else f"{outcome.seconds:.3f}s"


def format_ratio(small, large):
    if small.failure or large.failure or small.seconds <= 0:
        return "-"
    ratio = large.seconds / small.seconds
    return f"{ratio:.1f}" + (" !" if ratio > MAX_RATIO else "")


def format_memory(outcome, floor_kib, lines, size):
    """The peak, and what it grows by per source line and byte above the
    compiler's peak on an empty program."""
    if outcome.failure:
        return "-"
    growth = max(0, outcome.peak_kib - floor_kib) * 1024
    per_line = growth / lines
    # A shape of a few long lines is judged by its bytes, not its lines.
    flag = " !" if per_line > MAX_BYTES_PER_LINE and lines >= 1000 else ""
    return (f"{outcome.peak_kib / 1024:.0f} MiB, {per_line:.0f} B/line{flag}, "
            f"{growth / size:.1f} B/byte")


def measure_size(generate, size, status, vorncc, arguments, directory, flags):
    """Both timings of one generated source, its line count and its length."""
    source = os.path.join(directory, f"shape{size}.vn")
    text = generate(size)
    with open(source, "w") as file:
        file.write(text)
    lines, length = text.count("\n"), len(text)
    del text  # the script's own size counts in the fallback measure
    command = [vorncc, source, "-o", os.path.join(directory, "prog")] + flags
    front = measure(command, stand_in_toolchain(directory), arguments.runs, arguments.timeout,
                    status, directory)
    # A source that is refused never reaches the native tools.
    skip_total = arguments.no_total or front.failure or status != 0
    total = (Outcome(0, 0, "skipped") if skip_total
             else measure(command, None, arguments.runs, arguments.timeout, status, directory))
    os.remove(source)
    return front, total, lines, length


def empty_program(_):
    return program([])


def measure_shape(shape, vorncc, arguments, directory, flags, floor_kib):
    """The table row of one shape."""
    name, generate, small, large, unit, status = shape
    if not name.startswith("nested"):
        small = max(1, int(small * arguments.scale))
        large = max(1, int(large * arguments.scale))
    small_front, small_total, small_lines, _ = measure_size(generate, small, status, vorncc,
                                                            arguments, directory, flags)
    large_front, large_total, large_lines, large_bytes = measure_size(generate, large, status,
                                                                      vorncc, arguments, directory,
                                                                      flags)
    return [
        name,
        f"{small:,} / {large:,} {unit}",
        f"{small_lines:,} / {large_lines:,}",
        f"{format_time(small_front)} / {format_time(large_front)}",
        format_ratio(small_front, large_front),
        f"{format_time(small_total)} / {format_time(large_total)}",
        format_ratio(small_total, large_total),
        format_memory(large_front, floor_kib, large_lines, large_bytes),
    ]


def print_table(shapes, vorncc, arguments, directory, flags):
    """One row per shape, compiled with these options."""
    print(f"vorncc {' '.join(flags)}".rstrip() + ":")
    header = ["shape", "sizes", "lines", "front end", "ratio", "total", "ratio",
              "peak memory of the large one, growth per line and byte"]
    print(" | ".join(header))
    print(" | ".join("-" * len(h) for h in header))
    floor = measure_size(empty_program, 0, 0, vorncc, arguments, directory, flags)[0]
    if floor.failure:
        sys.exit(f"vorncc fails on an empty program: {floor.failure}")
    for shape in shapes:
        row = measure_shape(shape, vorncc, arguments, directory, flags, floor.peak_kib)
        print(" | ".join(row), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vorncc", default="build/vorncc")
    parser.add_argument("--flags", default="", help="extra vorncc options, e.g. --flags=-O")
    parser.add_argument("--both-modes", action="store_true",
                        help="a table with --flags, then one with --flags and -O")
    parser.add_argument("--runs", type=int, default=3, help="runs per size (median)")
    parser.add_argument("--timeout", type=float, default=300, help="seconds per run")
    parser.add_argument("--scale", type=float, default=1.0,
                        help="multiply every size (not the nesting depths) by this, for a quick run")
    parser.add_argument("--shapes", nargs="*", help="only the shapes whose name contains one of these")
    parser.add_argument("--no-total", action="store_true",
                        help="measure the front end only, without the native toolchain")
    arguments = parser.parse_args()

    vorncc = os.path.abspath(arguments.vorncc)
    flags = shlex.split(arguments.flags)
    modes = [flags, flags + ["-O"]] if arguments.both_modes else [flags]
    if not os.access(vorncc, os.X_OK):
        sys.exit(f"no vorncc at {vorncc}: build it first")
    shapes = [s for s in SHAPES
              if not arguments.shapes or any(w in s[0] for w in arguments.shapes)]

    with tempfile.TemporaryDirectory(prefix="vorn-scaling-") as directory:
        for number, mode in enumerate(modes):
            if number:
                print()
            print_table(shapes, vorncc, arguments, directory, mode)


if __name__ == "__main__":
    main()
