"""Compiles and runs the Vorn examples of Markdown files, and checks that each
does what the text around it says.

  doc_examples.py --vorncc "path/to/vorncc [flags]" --work DIR FILE.md...

Every ```vorn block follows a comment that says what to check:

  <!-- example: prints -->     it compiles, and running it writes exactly the
                               next fenced block (standard output, then
                               standard error), with status 0
  <!-- example: prints, status 3 -->   ... and ends with status 3
  <!-- example: refused -->    compiling it fails with status 1 and writes
                               exactly the next block on standard error
  <!-- example: warns -->      compiling it with -W succeeds and writes exactly
                               the next block on standard error
  <!-- example: session -->    the next block is a terminal session: each
                               `$ command` line runs in the example's
                               directory (`vorncc` standing for the compiler)
                               and writes exactly the lines up to the next one
  <!-- example: compiles -->   it compiles
  <!-- example: fragment -->   it is part of a program, and is not checked

`, file NAME.vn` names the source (prog.vn otherwise). A ```vorn block without
such a comment is an error, so that no example goes unchecked by mistake.

A ```text block after `<!-- usage -->` is the usage text vorncc prints, with
the name `vorncc`.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys

DIRECTIVE = re.compile(r"<!-- (?:example: ([^>]*?)|(usage)) -->\s*$")
FENCE = re.compile(r"^```(\S*)\s*$")


def blocks(text):
    """(line number, language, body, directive or None) of each fenced block."""
    lines = text.split("\n")
    found = []
    directive = None
    i = 0
    while i < len(lines):
        match = DIRECTIVE.match(lines[i].strip())
        if match:
            directive = match.group(1) or match.group(2)
        fence = FENCE.match(lines[i])
        if fence:
            start = i
            i += 1
            body = []
            while i < len(lines) and not lines[i].startswith("```"):
                body.append(lines[i])
                i += 1
            found.append((start + 1, fence.group(1), "\n".join(body) + "\n", directive))
            directive = None
        i += 1
    return found


def parse_directive(text):
    words = [word.strip() for word in text.split(",")]
    kind, options = words[0], {"status": 0, "file": "prog.vn"}
    for word in words[1:]:
        key, _, value = word.partition(" ")
        options[key] = int(value) if key == "status" else value
    return kind, options


def run(command, cwd, shell=False):
    result = subprocess.run(command, cwd=cwd, shell=shell, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, errors="replace", timeout=120)
    return result.returncode, result.stdout, result.stderr


def compile_source(vorncc, directory, source, flags=()):
    return run(vorncc + list(flags) + [source, "-o", os.path.splitext(source)[0]], directory)


def check_session(vorncc, directory, transcript):
    """The difference between the transcript and what its commands write."""
    compiler = " ".join(shlex.quote(word) for word in vorncc)
    steps = []
    for line in transcript.rstrip("\n").split("\n"):
        if line.startswith("$ "):
            steps.append((line[2:], []))
        elif steps:
            steps[-1][1].append(line)
    for command, expected in steps:
        actual_command = re.sub(r"^vorncc\b", compiler, command)
        _, out, err = run(actual_command, directory, shell=True)
        want = "".join(line + "\n" for line in expected)
        if out + err != want:
            return "`%s` wrote:\n%s%s" % (command, out, err)
    return None


def check_usage(vorncc, text):
    """None if vorncc's usage text is `text`, else what it is."""
    _, _, err = run([vorncc[0]], ".")
    usage = err.replace("Usage: " + vorncc[0] + " ", "Usage: vorncc ", 1)
    return None if usage == text else "vorncc prints the usage:\n" + usage


def check(example, vorncc, directory):
    """None if the example does what its directive says, else why not."""
    (line, _, source, directive), following = example
    kind, options = parse_directive(directive)
    if kind == "fragment":
        return None
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, options["file"]), "w") as out:
        out.write(source)
    if kind == "session":
        return check_session(vorncc, directory, following[2])
    flags = ["-W"] if kind == "warns" else []
    status, out, err = compile_source(vorncc, directory, options["file"], flags)
    if kind == "warns":
        if status != 0 or err != following[2]:
            return "compiling with -W gave status %d and wrote:\n%s" % (status, err)
        return None
    if kind == "refused":
        if status != 1 or err != following[2]:
            return "compiling gave status %d and wrote:\n%s" % (status, err)
        return None
    if status != 0:
        return "does not compile:\n" + err
    if kind == "compiles":
        return None
    if kind != "prints":
        return "unknown directive " + repr(directive)
    executable = os.path.join(directory, os.path.splitext(options["file"])[0])
    status, out, err = run([executable], directory)
    if status != options["status"] or out + err != following[2]:
        return "ran with status %d and wrote:\n%s%s" % (status, out, err)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vorncc", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("documents", nargs="+")
    arguments = parser.parse_args()
    vorncc = shlex.split(arguments.vorncc)
    # The examples run in directories of their own.
    vorncc[0] = os.path.abspath(vorncc[0])
    failures = 0
    checked = 0
    for document in arguments.documents:
        found = blocks(open(document).read())
        for index, block in enumerate(found):
            line, language, body, directive = block
            where = "%s:%d" % (document, line)
            if directive == "usage":
                problem = check_usage(vorncc, body)
                checked += 1
                if problem:
                    print("%s: %s" % (where, problem))
                    failures += 1
                continue
            if language != "vorn":
                continue
            if directive is None:
                print("%s: a vorn block without an example comment" % where)
                failures += 1
                continue
            following = found[index + 1] if index + 1 < len(found) else (0, "", "", None)
            directory = os.path.join(arguments.work, "%s-%d" % (os.path.basename(document), line))
            problem = check((block, following), vorncc, directory)
            checked += 1
            if problem:
                print("%s: %s" % (where, problem))
                failures += 1
    print("%d examples checked, %d failed" % (checked, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
