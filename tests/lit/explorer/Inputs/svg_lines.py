"""Checks that Graphviz draws every instruction of a VornIR dump as it is:
lays out the DOT file with dot -Tsvg and compares the text lines of the
picture's nodes, entities decoded, with the instruction lines of the dump.

  svg_lines.py prog.dot prog.ir
"""
import html
import re
import subprocess
import sys

dot_file, ir_file = sys.argv[1:]
svg = subprocess.run(["dot", "-Tsvg", dot_file], capture_output=True, check=True).stdout.decode()
drawn = []
for node in re.findall(r'<g id="[^"]*" class="node">(.*?)</g>', svg, re.S):
    texts = [html.unescape(t) for t in re.findall(r"<text[^>]*>(.*?)</text>", node, re.S)]
    drawn += texts[1:]  # the first line is the block's number
with open(ir_file, encoding="utf-8", errors="strict") as f:
    dumped = [line[4:] for line in f.read().splitlines() if line.startswith("    ")]
if drawn != dumped:
    print("drawn:", drawn, "dumped:", dumped, sep="\n")
    sys.exit(1)
