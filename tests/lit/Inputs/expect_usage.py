"""Runs a command line that vorncc must reject: status 1, nothing on
standard output, and exactly the eleven usage lines on standard error."""
import subprocess
import sys

command = sys.argv[1:]
result = subprocess.run(command, capture_output=True)
lines = result.stderr.decode().splitlines()
problems = []
if result.returncode != 1:
    problems.append(f"exit status {result.returncode}, expected 1")
if result.stdout:
    problems.append(f"unexpected standard output: {result.stdout!r}")
if len(lines) != 11 or not lines[0].startswith("Usage: " + command[0] + " "):
    problems.append(f"standard error is not the usage text: {result.stderr!r}")
if problems:
    print(command, *problems, sep="\n  ")
    sys.exit(1)
