"""Reads the page vorncc --explore wrote and prints what it holds, one fact a
line, for FileCheck:

  file prog.vn, 12 source lines, 40 tree nodes, opens on view 0
  diagnostic at 3: Semantic error in prog.vn at line 3: ...
  view Default:
    function main: 4 blocks, 11 instructions, picture of 4 blocks
    function f: 1 blocks, 3 instructions, note: No picture: ...
    assembly: 80 lines, 52 tied to source lines
  view -O: ...

With --assembly VIEW it prints that view's assembly instead, as the page
shows it.

It fails, saying why, if the page is not self-contained (anything that
could load from elsewhere) or if its data could end or change its script
element: the HTML parser leaves the data element only at "</script", and
reads "<!--" there as the start of a state in which "<script" counts.
"""
import json
import re
import sys

page = open(sys.argv[1], encoding="utf-8").read()
problems = []

opening = '<script id="page-data" type="application/json">'
start = page.index(opening) + len(opening)
end = page.index("</script>", start)
data_text, template = page[start:end], page[:start] + page[end:]
if re.search(r"</|<!", data_text):
    problems.append("the data holds '</' or '<!'")
for pattern in (r"\bsrc\s*=", r"\bhref\s*=", r"url\(", r"@import", r"<link\b", r"<iframe\b",
                r"\bfetch\(", r"XMLHttpRequest", r"https?://"):
    if re.search(pattern, template):
        problems.append("the page refers elsewhere: " + pattern)
if len(re.findall(r"<script\b", template)) != 2:
    problems.append("the page does not have exactly its two script elements")

data = json.loads(data_text)
if sys.argv[2:3] == ["--assembly"]:
    for text in data["views"][int(sys.argv[3])]["assembly"]["text"]:
        print(text)
    sys.exit(1 if problems else 0)
tree = data["tree"]
print(f"file {data['file']}, {len(data['source'])} source lines, "
      f"{len(tree['nodes']) if tree else 'no'} tree nodes, opens on view {data['initialView']}")
for line, message in data["diagnostics"]:
    print(f"diagnostic at {line}: {message}")
for view in data["views"]:
    print(f"view {view['title']}:" + (f" {view['note']}" if view["note"] else ""))
    for function in view["functions"]:
        count = sum(len(instructions) for _, instructions in function["blocks"])
        if function["svg"]:
            drawn = len(re.findall(r'class="node"', function["svg"]))
            shown = f"picture of {drawn} blocks"
            if not function["svg"].startswith("<svg"):
                problems.append("a picture that is not an svg element")
        else:
            shown = "note: " + function["note"]
        print(f"  function {function['name']}: {len(function['blocks'])} blocks, "
              f"{count} instructions, {shown}")
    lines = view["assembly"]["line"]
    print(f"  assembly: {len(lines)} lines, {sum(1 for line in lines if line)} tied to source lines")
if len(sys.argv) > 2:
    print("source line", sys.argv[2] + ":", data["source"][int(sys.argv[2]) - 1])

if problems:
    print(*problems, sep="\n", file=sys.stderr)
    sys.exit(1)
