#!/usr/bin/env python3
"""Compile and run the real programs and check what they print.

Every examples/<name>.vn must print exactly examples/<name>.expected and exit
with status 0. Every tests/programs/<name>.vn, and every benchmark kernel
bench/kernels/<name>.vn, is checked against its twin <name>.c beside it,
built with the system C compiler: standard output, standard error and exit
status must agree byte for byte.

Prints one line per failure and ends with "N passed, M failed"; the exit
status is 1 when anything failed.
"""
import argparse
import concurrent.futures
import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

SOURCE_ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE_ROOT / "examples"
PROGRAMS = SOURCE_ROOT / "tests" / "programs"
KERNELS = SOURCE_ROOT / "bench" / "kernels"
COMPILE_TIMEOUT = 120


class Outcome:
    def __init__(self, stdout=b"", stderr=b"", status=None, problem=None):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status
        self.problem = problem


def run(command, cwd, timeout):
    """Runs a command with no input; a timeout or a signal is a problem."""
    try:
        done = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return Outcome(problem="timed out after %gs" % timeout)
    except OSError as error:
        return Outcome(problem="could not run: %s" % error)
    if done.returncode < 0:
        return Outcome(done.stdout, done.stderr, done.returncode,
                       problem="killed by signal %d" % -done.returncode)
    return Outcome(done.stdout, done.stderr, done.returncode)


def excerpt(data, limit=160):
    """Some text on one line: line ends become " / "."""
    text = data.decode("utf-8", "backslashreplace").strip().replace("\n", " / ")
    return text if len(text) <= limit else text[:limit] + "..."


def first_difference(expected, actual):
    """One line naming the first line where two outputs part."""
    expected_lines = expected.split(b"\n")
    actual_lines = actual.split(b"\n")
    for number, (want, got) in enumerate(zip(expected_lines, actual_lines), 1):
        if want != got:
            return "line %d: expected %r, got %r" % (
                number, excerpt(want), excerpt(got))
    if len(expected_lines) > len(actual_lines):
        return "output ends early; line %d expected %r" % (
            len(actual_lines), excerpt(expected_lines[len(actual_lines) - 1]))
    return "extra output from line %d: %r" % (
        len(expected_lines), excerpt(actual_lines[len(expected_lines) - 1]))


def compare(expected, actual):
    """Empty when the outcomes agree, else what differs."""
    if actual.problem:
        return actual.problem
    if actual.stdout != expected.stdout:
        return "stdout differs at " + first_difference(expected.stdout, actual.stdout)
    if actual.stderr != expected.stderr:
        return "stderr differs at " + first_difference(expected.stderr, actual.stderr)
    if actual.status != expected.status:
        return "exit status %s, expected %s" % (actual.status, expected.status)
    return ""


def compile_vorn(options, source, directory):
    program = directory / "vorn-program"
    # Compiled from its own directory, so that a runtime error names the
    # source as the twin does: by its file name.
    built = run([options.vorncc, source.name, "-o", str(program.resolve())] + options.flags,
                source.parent, COMPILE_TIMEOUT)
    if built.problem or built.status != 0:
        reason = built.problem or "status %s" % built.status
        return None, "vorncc failed (%s): %s" % (reason, excerpt(built.stderr + built.stdout))
    return program, ""


def compile_twin(c_compiler, source, directory):
    program = directory / "c-twin"
    built = run([c_compiler, "-O0", "-I", str(PROGRAMS), str(source), "-o", str(program)],
                directory, COMPILE_TIMEOUT)
    if built.problem or built.status != 0:
        return None, "C twin does not build: " + excerpt(built.stderr)
    return program, ""


def check_example(source, options):
    expected_file = source.with_suffix(".expected")
    if not expected_file.exists():
        return "no expected-output file " + expected_file.name
    directory = options.work / "examples" / source.stem
    directory.mkdir(parents=True, exist_ok=True)
    program, problem = compile_vorn(options, source, directory)
    if not program:
        return problem
    actual = run([str(program)], directory, options.timeout)
    return compare(Outcome(expected_file.read_bytes(), b"", 0), actual)


def check_program(source, options):
    twin_source = source.with_suffix(".c")
    if not twin_source.exists():
        return "no twin " + twin_source.name
    directory = options.work / source.parent.name / source.stem
    directory.mkdir(parents=True, exist_ok=True)
    twin, problem = compile_twin(options.cc, twin_source, directory)
    if not twin:
        return problem
    expected = run([str(twin)], directory, options.timeout)
    if expected.problem:
        return "C twin " + expected.problem
    program, problem = compile_vorn(options, source, directory)
    if not program:
        return problem
    return compare(expected, run([str(program)], directory, options.timeout))


def find_c_compiler():
    for name in ("gcc", "cc", "clang"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("run_programs.py: no C compiler (gcc, cc or clang) in PATH")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vorncc", required=True, type=Path)
    parser.add_argument("--work", required=True, type=Path,
                        help="scratch directory for the built programs")
    parser.add_argument("--timeout", type=float, default=20.0,
                        help="seconds allowed for each run of a program")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--filter", default="",
                        help="only the programs whose name contains this text")
    parser.add_argument("--flags", default="",
                        help="extra vorncc options for every compilation, e.g. --flags=-O")
    options = parser.parse_args()
    options.flags = shlex.split(options.flags)
    if not os.access(options.vorncc, os.X_OK):
        sys.exit("run_programs.py: no compiler at %s" % options.vorncc)
    options.vorncc = str(options.vorncc.resolve())
    options.work = options.work.resolve()
    options.cc = find_c_compiler()

    checks = [(path, check_example) for path in sorted(EXAMPLES.glob("*.vn"))]
    checks += [(path, check_program) for path in sorted(PROGRAMS.glob("*.vn"))]
    checks += [(path, check_program) for path in sorted(KERNELS.glob("*.vn"))]
    checks = [(path, check) for path, check in checks if options.filter in path.stem]

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        results = pool.map(lambda item: (item[0], item[1](item[0], options)), checks)
        for path, problem in results:
            if problem:
                failures += 1
                print("FAIL %s: %s" % (path.relative_to(SOURCE_ROOT), problem), flush=True)
    print("%d passed, %d failed" % (len(checks) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
