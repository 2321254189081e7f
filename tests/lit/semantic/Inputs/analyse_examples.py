"""Runs vorncc with --ast-semantic-dump on every example program and checks
that each passes analysis and that its semantic dump is valid JSON.

Usage: analyse_examples.py VORNCC EXAMPLES_DIR WORK_DIR
"""
import json
import pathlib
import subprocess
import sys


def analyse(vorncc, source, work):
    dump = work / (source.stem + ".semantic.json")
    result = subprocess.run(
        [str(vorncc), str(source), "-o", str(work / source.stem), "--ast-semantic-dump"],
        cwd=work, capture_output=True, text=True)
    problems = [line for line in result.stderr.splitlines() if line.startswith("Semantic error")]
    if problems or not dump.exists():
        return "%s: not analysed\n%s%s" % (source.name, result.stdout, result.stderr)
    try:
        json.loads(dump.read_text(encoding="utf-8"))
    except ValueError as error:
        return "%s: semantic dump is not JSON: %s" % (source.name, error)
    return None


def main():
    vorncc, examples, work = (pathlib.Path(argument).resolve() for argument in sys.argv[1:4])
    sources = sorted(examples.glob("*.vn"))
    if not sources:
        print("no examples in %s" % examples)
        return 1
    failures = [f for f in (analyse(vorncc, s, work) for s in sources) if f]
    for failure in failures:
        print(failure)
    print("analysed %d examples, %d failed" % (len(sources), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
