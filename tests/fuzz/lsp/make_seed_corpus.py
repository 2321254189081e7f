#!/usr/bin/env python3
"""Writes the seed corpus of the server's fuzz target into a directory: a
few client sessions as framed byte streams, each file one input."""
import json
import sys
from pathlib import Path

URI = "file:///seed/program.vn"

PROGRAM = """int add(int a, int b) {
  int sum = a + b;
  return sum;
}
void main() {
  int values[3] = {1, 2, 3};
  int total = add(values[0], 2);
  print(total);
}
"""
BROKEN = PROGRAM.replace("print(total);", "print(totl)")
UNDECLARED = PROGRAM.replace("print(total);", "print(\u00e9t\u00e9 + count);")


def frame(message):
    content = json.dumps(message, ensure_ascii=False).encode()
    return b"Content-Length: %d\r\n\r\n" % len(content) + content


def request(number, method, params=None):
    message = {"jsonrpc": "2.0", "id": number, "method": method}
    if params is not None:
        message["params"] = params
    return message


def notify(method, params=None):
    message = {"jsonrpc": "2.0", "method": method}
    if params is not None:
        message["params"] = params
    return message


def at(line, character, **extra):
    return dict(textDocument={"uri": URI}, position={"line": line, "character": character},
                **extra)


def opened(text, encodings=None):
    capabilities = {"general": {"positionEncodings": encodings}} if encodings else {}
    return [request(1, "initialize", {"capabilities": capabilities}),
            notify("initialized", {}),
            notify("textDocument/didOpen", {"textDocument": {
                "uri": URI, "languageId": "vorn", "version": 1, "text": text}})]


def change(text, version):
    return notify("textDocument/didChange", {"textDocument": {"uri": URI, "version": version},
                                             "contentChanges": [{"text": text}]})


def ended():
    return [request(99, "shutdown"), notify("exit")]


SESSIONS = {
    "features": opened(PROGRAM) + [
        request(2, "textDocument/hover", at(6, 14)),
        request(3, "textDocument/definition", at(7, 9)),
        request(4, "textDocument/references", at(1, 12, context={"includeDeclaration": True})),
        request(5, "textDocument/documentSymbol", {"textDocument": {"uri": URI}}),
        request(6, "textDocument/completion", at(7, 2)),
        request(7, "textDocument/prepareRename", at(2, 10)),
        request(8, "textDocument/rename", at(2, 10, newName="result")),
    ] + ended(),
    "edits": opened(BROKEN) + [
        change(PROGRAM, 2),
        notify("textDocument/didChange", {
            "textDocument": {"uri": URI, "version": 3},
            "contentChanges": [{"range": {"start": {"line": 7, "character": 8},
                                          "end": {"line": 7, "character": 13}},
                                "text": "sum"}]}),
        request(2, "textDocument/completion", at(7, 9)),
        notify("textDocument/didClose", {"textDocument": {"uri": URI}}),
    ] + ended(),
    "utf8": opened(UNDECLARED, ["utf-8", "utf-16"]) + [
        request(2, "textDocument/hover", at(7, 8)),
        request(3, "textDocument/rename", at(6, 7, newName="while")),
    ] + ended(),
    "errors": [
        request(2, "textDocument/hover", at(0, 0)),
        request(1, "initialize", {"capabilities": {}}),
        request(3, "no/such/method"),
        notify("$/cancelRequest", {"id": 3}),
        request(4, "textDocument/hover", {"position": {"line": -1}}),
    ] + ended(),
}

RAW = {
    "bad-frames": b"Content-Type: x\r\n\r\nContent-Length: -1\r\n\r\n"
                  b"Content-Length: 99999999\r\n\r\n{}Content-Length: 5\r\n\r\n{\"id\"",
}


def main():
    directory = Path(sys.argv[1])
    directory.mkdir(parents=True, exist_ok=True)
    for name, messages in SESSIONS.items():
        (directory / name).write_bytes(b"".join(frame(message) for message in messages))
    for name, data in RAW.items():
        (directory / name).write_bytes(data)


if __name__ == "__main__":
    main()
