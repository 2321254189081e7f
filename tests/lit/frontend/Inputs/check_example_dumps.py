"""Dumps the parsed tree of every example program and checks that each dump
is JSON that a JSON parser accepts, rooted in the program's node."""
import json
import pathlib
import subprocess
import sys


def check(vorncc, source, work):
    run = work / source.stem
    run.mkdir()
    result = subprocess.run([vorncc, str(source), "-o", str(run / "prog"), "--ast-dump"],
                            cwd=run, capture_output=True, text=True)
    dump = run / (source.stem + ".ast.json")
    if f'AST written to "{dump.name}".' not in result.stdout.splitlines():
        return f"{source.name}: no dump reported\n{result.stdout}{result.stderr}"
    text = dump.read_text()
    if not text.endswith("}\n\n"):
        return f"{source.name}: the dump does not end in a brace and two newlines"
    tree = json.loads(text)
    if tree.get("kind") != "Program" or tree.get("sourceFile") != source.name:
        return f"{source.name}: the root is not the program of {source.name}"
    return None


def main():
    vorncc, examples, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    sources = sorted(examples.glob("*.vn"))
    if not sources:
        sys.exit(f"no examples in {examples}")
    failures = [failure for failure in (check(vorncc, source, work) for source in sources)
                if failure]
    for failure in failures:
        print(failure)
    print(f"{len(sources) - len(failures)} of {len(sources)} example dumps are valid JSON")
    sys.exit(1 if failures else 0)


main()
