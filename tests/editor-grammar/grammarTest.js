#!/usr/bin/env node
// The VS Code grammar against the scanner's rules: tokenises snippets, a
// fixture and the example programs with vscode-textmate and its Oniguruma
// build, as the editor does, and checks the scope of each token. Every
// literal token of lexer/lexer.l must be known here, so a keyword or
// operator added to the scanner and not to the grammar fails.
//
//   node grammarTest.js --source REPOSITORY_ROOT --vorncc build/vorncc --work DIR
"use strict";

const assert = require("assert");
const { execFileSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { describe, it, before } = require("node:test");
const textmate = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");

function argument(name) {
  const at = process.argv.indexOf("--" + name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error("missing --" + name);
  return process.argv[at + 1];
}

const SOURCE = path.resolve(argument("source"));
const EXTENSION = path.join(SOURCE, "editors", "vscode");
const FIXTURE = path.join(__dirname, "fixture.vn");

// The scope each literal token of the scanner gets, wherever it stands in code.
const TOKEN_SCOPES = {
  "if": "keyword.control.vorn",
  "else": "keyword.control.vorn",
  "elseif": "keyword.control.vorn",
  "for": "keyword.control.vorn",
  "while": "keyword.control.vorn",
  "continue": "keyword.control.vorn",
  "break": "keyword.control.vorn",
  "return": "keyword.control.vorn",
  "exit": "keyword.control.vorn",
  "int": "storage.type.vorn",
  "double": "storage.type.vorn",
  "boolean": "storage.type.vorn",
  "character": "storage.type.vorn",
  "void": "storage.type.vorn",
  "string": "storage.type.vorn",
  "true": "constant.language.boolean.vorn",
  "false": "constant.language.boolean.vorn",
  "print": "support.function.builtin.vorn",
  "+=": "keyword.operator.assignment.compound.vorn",
  "-=": "keyword.operator.assignment.compound.vorn",
  "=": "keyword.operator.assignment.vorn",
  "++": "keyword.operator.increment.vorn",
  "--": "keyword.operator.decrement.vorn",
  "==": "keyword.operator.comparison.vorn",
  "!=": "keyword.operator.comparison.vorn",
  "<=": "keyword.operator.relational.vorn",
  ">=": "keyword.operator.relational.vorn",
  "<": "keyword.operator.relational.vorn",
  ">": "keyword.operator.relational.vorn",
  "&&": "keyword.operator.logical.vorn",
  "||": "keyword.operator.logical.vorn",
  "!": "keyword.operator.logical.vorn",
  "+": "keyword.operator.arithmetic.vorn",
  "-": "keyword.operator.arithmetic.vorn",
  "*": "keyword.operator.arithmetic.vorn",
  "/": "keyword.operator.arithmetic.vorn",
  "(": "punctuation.section.parens.begin.vorn",
  ")": "punctuation.section.parens.end.vorn",
  "{": "punctuation.section.block.begin.vorn",
  "}": "punctuation.section.block.end.vorn",
  "[": "punctuation.section.brackets.begin.vorn",
  "]": "punctuation.section.brackets.end.vorn",
  ";": "punctuation.terminator.statement.vorn",
  ",": "punctuation.separator.comma.vorn",
};

const NAME_SCOPES = ["variable.other.vorn", "variable.parameter.vorn", "entity.name.function.vorn",
  "entity.name.function.call.vorn"];
const WORD = /^[A-Za-z_][A-Za-z0-9_]*$/;
const NUMBER = /^[0-9]+(\.[0-9]+)?$/;

// [source, token text, expected innermost scope, which occurrence (from 0)].
// Each occurrence of the text must be whole tokens, all of that scope.
const CASES = {
  "names": [
    ["int fib(int n) {", "fib", "entity.name.function.vorn"],
    ["void main() {", "main", "entity.name.function.vorn"],
    ["void main() {", ")", "punctuation.section.parens.end.vorn"],
    ["int fib(int k) { return k; }", "k", "variable.parameter.vorn"],
    ["int fib(int k) { return k; }", "k", "variable.other.vorn", 1],
    ["string pad(string text,\n           int width) {", "width", "variable.parameter.vorn"],
    ["string pad(string text,\n           int width) {", "int", "storage.type.vorn"],
    ["string pad(string text,\n           int width) {", "{", "punctuation.section.block.begin.vorn"],
    ["int f(int a, # why\n      int b) {", "# why", "comment.line.number-sign.vorn"],
    ["int f(int a, # why\n      int b) {", "b", "variable.parameter.vorn"],
    ["x = fib(n - 1);", "fib", "entity.name.function.call.vorn"],
    ["x = fib (n);", "fib", "entity.name.function.call.vorn"],
    ["total += i;", "total", "variable.other.vorn"],
    ["int values[size];", "values", "variable.other.vorn"],
    // A keyword inside a longer name is part of the name.
    ["iffy = printer + int_ + _if + returned;", "iffy", "variable.other.vorn"],
    ["iffy = printer + int_ + _if + returned;", "printer", "variable.other.vorn"],
    ["iffy = printer + int_ + _if + returned;", "int_", "variable.other.vorn"],
    ["iffy = printer + int_ + _if + returned;", "_if", "variable.other.vorn"],
    ["iffy = printer + int_ + _if + returned;", "returned", "variable.other.vorn"],
    ["x = doubled(2);", "doubled", "entity.name.function.call.vorn"],
    ["} elseif (x) {", "elseif", "keyword.control.vorn"],
    ["} else {", "else", "keyword.control.vorn"],
    ["string text = (string) value;", "string", "storage.type.vorn", 1],
    ["print(\"a\", 1);", "print", "support.function.builtin.vorn"],
    ["exit(3);", "exit", "keyword.control.vorn"],
    ["boolean done = true || false;", "false", "constant.language.boolean.vorn"],
    // The scanner ends a number at the first non-digit: the word is new.
    ["x = 12if", "if", "keyword.control.vorn"],
    ["x = 1e5;", "e5", "variable.other.vorn"],
  ],
  "numbers": [
    ["int x = 42;", "42", "constant.numeric.integer.vorn"],
    ["int x = 007;", "007", "constant.numeric.integer.vorn"],
    ["double y = 3.25;", "3.25", "constant.numeric.float.vorn"],
    ["double y = 1000000.0;", "1000000.0", "constant.numeric.float.vorn"],
    ["x = -3;", "3", "constant.numeric.integer.vorn"],
    ["x = -3;", "-", "keyword.operator.arithmetic.vorn"],
    ["x1 = y;", "x1", "variable.other.vorn"],
    // No digits after the point, or none before it: '.' starts no token.
    ["y = 1.;", "1", "constant.numeric.integer.vorn"],
    ["y = 1.;", ".", "invalid.illegal.character.vorn"],
    ["y = .5;", ".", "invalid.illegal.character.vorn"],
    ["y = .5;", "5", "constant.numeric.integer.vorn"],
  ],
  "operators": [
    ["a+++b", "++", "keyword.operator.increment.vorn"],
    ["a+++b", "+", "keyword.operator.arithmetic.vorn", 2],
    ["a+=-b", "+=", "keyword.operator.assignment.compound.vorn"],
    ["a+=-b", "-", "keyword.operator.arithmetic.vorn"],
    ["a<==b", "<=", "keyword.operator.relational.vorn"],
    ["a<==b", "=", "keyword.operator.assignment.vorn", 1],
    ["a=!=b", "=", "keyword.operator.assignment.vorn"],
    ["a=!=b", "!=", "keyword.operator.comparison.vorn"],
    ["!!done", "!", "keyword.operator.logical.vorn"],
    ["!!done", "!", "keyword.operator.logical.vorn", 1],
    ["a--b", "--", "keyword.operator.decrement.vorn"],
    ["a//b", "/", "keyword.operator.arithmetic.vorn", 1],
    // Single '&', '|', '%' and '.' are no operators of the language.
    ["a & b", "&", "invalid.illegal.character.vorn"],
    ["a &&& b", "&", "invalid.illegal.character.vorn", 2],
    ["a | b", "|", "invalid.illegal.character.vorn"],
    ["a % b", "%", "invalid.illegal.character.vorn"],
  ],
  "strings": [
    ["s = \"plain text\";", "plain text", "string.quoted.double.vorn"],
    ["s = \"a\\nb\";", "\\n", "constant.character.escape.vorn"],
    ["s = \"say \\\"hi\\\"\";", "\\\"", "constant.character.escape.vorn"],
    ["s = \"say \\\"hi\\\"\";", "hi", "string.quoted.double.vorn"],
    ["s = \"back\\\\\";", "\\\\", "constant.character.escape.vorn"],
    ["s = \"back\\\\\"; x = 1;", "x", "variable.other.vorn"],
    ["s = \"nul\\0end\";", "\\0", "constant.character.escape.vorn"],
    ["s = \"tab[\\t]\";", "\\t", "constant.character.escape.vorn"],
    // Any other escaped character stands for itself.
    ["s = \"\\q\";", "\\q", "constant.character.escape.vorn"],
    ["s = \"\";", "\"\"", "string.quoted.double.vorn"],
    // Comment markers, quotes and keywords inside a string are text.
    ["s = \"# not a comment\"; x = 1;", "# not a comment", "string.quoted.double.vorn"],
    ["s = \"# not a comment\"; x = 1;", "x", "variable.other.vorn"],
    ["s = \"#{ not a comment }#\";", "#{ not a comment }#", "string.quoted.double.vorn"],
    ["s = \"int if 'x' 42\";", "int if 'x' 42", "string.quoted.double.vorn"],
    ["s = \"a\" + \"b\";", "+", "keyword.operator.arithmetic.vorn"],
    // A quote that does not close on its line is an illegal character and
    // the rest of the line is code.
    ["s = \"open; x = 1;", "\"", "invalid.illegal.character.vorn"],
    ["s = \"open; x = 1;", "x", "variable.other.vorn"],
    ["s = \"open\n\"; int x;", "int", "storage.type.vorn"],
    ["s = \"ends in \\\";", "\"", "invalid.illegal.character.vorn"],
  ],
  "characters": [
    ["c = 'a';", "a", "constant.character.vorn"],
    ["c = 'a';", "'", "punctuation.definition.string.begin.vorn"],
    ["c = 'a';", "'", "punctuation.definition.string.end.vorn", 1],
    ["character c = '\\'';", "\\'", "constant.character.escape.vorn"],
    ["character c = '\\\\';", "\\\\", "constant.character.escape.vorn"],
    ["character c = '\\n';", "\\n", "constant.character.escape.vorn"],
    ["character c = '\"'; x = 1;", "\"", "constant.character.vorn"],
    ["character c = '\"'; x = 1;", "x", "variable.other.vorn"],
    ["character c = '#'; x = 1;", "#", "constant.character.vorn"],
    ["character c = '#'; x = 1;", "x", "variable.other.vorn"],
    // '' is the NUL character; two characters make no literal.
    ["character c = '';", "''", "string.quoted.single.vorn"],
    ["character c = 'ab';", "'", "invalid.illegal.character.vorn"],
    ["character c = 'ab';", "ab", "variable.other.vorn"],
  ],
  "comments": [
    ["# a line comment with int and \"quotes\"", "# a line comment with int and \"quotes\"",
      "comment.line.number-sign.vorn"],
    ["x = 1; # why", "# why", "comment.line.number-sign.vorn"],
    ["x = 1; # note\ny = 2;", "y", "variable.other.vorn"],
    ["x = 1;#{ short }#", "#{ short }#", "comment.block.vorn"],
    // A block comment closed on its own line leaves the rest of the line to
    // the line comment that starts at the same '#', the longer match.
    ["#{ short }# int x;", "int x;", "comment.line.number-sign.vorn"],
    ["#{ short }# int x;\nint y;", "y", "variable.other.vorn"],
    // Across lines, code follows the end of the block.
    ["#{ first\n   int middle = \"x\";\n last }# int y;", "int middle = ", "comment.block.vorn"],
    ["#{ first\n   int middle = \"x\";\n last }# int y;", "\"x\"", "comment.block.vorn"],
    ["#{ first\n   int middle = \"x\";\n last }# int y;", "last ", "comment.block.vorn"],
    ["#{ first\n   int middle = \"x\";\n last }# int y;", "int", "storage.type.vorn", 1],
    ["#{ first\n   int middle = \"x\";\n last }# int y;", "y", "variable.other.vorn"],
    // Inside a block comment '}' takes the next character with it, so '}}#'
    // does not close it, nor does a '}' ending a line followed by '#'.
    ["#{ a }}# b\n c }# int z;", " b", "comment.block.vorn"],
    ["#{ a }}# b\n c }# int z;", "z", "variable.other.vorn"],
    ["#{ a }\n# b\n }# int z;", "# b", "comment.block.vorn"],
    ["#{ a }\n# b\n }# int z;", "int", "storage.type.vorn"],
    ["#{\n# nested line comment }#\nint z;", "int", "storage.type.vorn"],
    ["#{\n  { braces } inside\n}#", "{ braces } inside", "comment.block.vorn"],
  ],
};

let grammar = null;

async function loadGrammar() {
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve("vscode-oniguruma")), "onig.wasm"));
  await oniguruma.loadWASM(wasm.buffer);
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      const file = path.join(EXTENSION, grammarFileOf(scopeName));
      return textmate.parseRawGrammar(fs.readFileSync(file, "utf8"), file);
    },
  });
  return registry.loadGrammar("source.vorn");
}

// Found through the extension's manifest, as VS Code finds it.
function grammarFileOf(scopeName) {
  const manifest = JSON.parse(fs.readFileSync(path.join(EXTENSION, "package.json"), "utf8"));
  const entry = manifest.contributes.grammars.find((g) => g.scopeName === scopeName);
  if (!entry) throw new Error("package.json contributes no grammar for " + scopeName);
  return entry.path;
}

// The tokens of a whole text, each with its offsets in the text.
function tokenize(text) {
  const tokens = [];
  let state = textmate.INITIAL;
  let lineStart = 0;
  for (const line of text.split("\n")) {
    const result = grammar.tokenizeLine(line, state);
    for (const token of result.tokens) {
      const start = lineStart + token.startIndex;
      const end = lineStart + Math.min(token.endIndex, line.length);
      if (end > start) {
        tokens.push({ start, end, text: text.slice(start, end), scopes: token.scopes });
      }
    }
    state = result.ruleStack;
    lineStart += line.length + 1;
  }
  return tokens;
}

function innermost(token) {
  return token.scopes[token.scopes.length - 1];
}

function describeTokens(tokens) {
  return tokens.map((t) => JSON.stringify(t.text) + " " + innermost(t)).join(", ");
}

function nthIndexOf(text, part, occurrence) {
  let at = -1;
  for (let i = 0; i <= occurrence; ++i) {
    at = text.indexOf(part, at + 1);
    if (at < 0) throw new Error(`no occurrence ${occurrence} of ${JSON.stringify(part)}`);
  }
  return at;
}

// A token is of a scope when that is its innermost one, or the one around
// the punctuation (quotes, comment markers) that begins or ends it.
function isOfScope(token, scope) {
  const scopes = token.scopes;
  const last = scopes[scopes.length - 1];
  return last === scope || (last.startsWith("punctuation.definition.") && scopes[scopes.length - 2] === scope);
}

// What is wrong with one case, or null. Code must also start and end a
// token where the case's text does; comments and strings may be split.
function checkCase([source, part, scope, occurrence = 0]) {
  const start = nthIndexOf(source, part, occurrence);
  const end = start + part.length;
  const covering = tokenize(source).filter((t) => t.end > start && t.start < end);
  const isText = scope.startsWith("comment.") || scope.startsWith("string.");
  const whole = covering.length > 0 && covering[0].start === start &&
      covering[covering.length - 1].end === end;
  if (covering.length > 0 && (isText || whole) && covering.every((t) => isOfScope(t, scope))) return null;
  return `${JSON.stringify(source)}: ${JSON.stringify(part)} should be ${scope}, got ${describeTokens(covering)}`;
}

// The literal tokens of the scanner: its rules of the form "text" { ... T_NAME ... }.
function scannerLiterals() {
  const rules = fs.readFileSync(path.join(SOURCE, "lexer", "lexer.l"), "utf8");
  return [...rules.matchAll(/^"([^"\\]+)"\s+\{[^\n]*\bT_[A-Z_]+\b/gm)].map((m) => m[1]);
}

function isCode(token) {
  return !token.scopes.some((s) => s.startsWith("comment.") || s.startsWith("string."));
}

const NAME_CHARACTER = /[A-Za-z0-9_]/;

// What is wrong with one token of code, or null: a word or number must be
// one token, a literal token of the scanner has its scope, any other word
// is a name.
function problemOfCode(token, text) {
  const scope = innermost(token);
  if (NAME_CHARACTER.test(token.text)) {
    const split = NAME_CHARACTER.test(text[token.start - 1] || " ") || NAME_CHARACTER.test(text[token.end] || " ");
    if (split || !(WORD.test(token.text) || NUMBER.test(token.text))) return "is not a whole word or number";
  }
  if (Object.hasOwn(TOKEN_SCOPES, token.text)) {
    return scope === TOKEN_SCOPES[token.text] ? null : "should be " + TOKEN_SCOPES[token.text];
  }
  return WORD.test(token.text) && !NAME_SCOPES.includes(scope) ? "should be a name" : null;
}

// What is wrong with the tokens of a program that compiles.
function problemsOfProgram(file) {
  const text = fs.readFileSync(file, "utf8");
  const problems = [];
  for (const token of tokenize(text)) {
    if (/^\s*$/.test(token.text)) continue;
    const scope = innermost(token);
    let problem = null;
    if (scope === "source.vorn" || scope.startsWith("meta.")) {
      problem = "has no scope";
    } else if (token.scopes.some((s) => s.startsWith("invalid."))) {
      problem = "is marked invalid";
    } else if (isCode(token)) {
      problem = problemOfCode(token, text);
    }
    if (problem) {
      problems.push(`${path.relative(SOURCE, file)}: ${JSON.stringify(token.text)} (${token.scopes.join(" ")}) ${problem}`);
    }
  }
  return problems;
}

function programsIn(directory) {
  return fs.readdirSync(directory).filter((f) => f.endsWith(".vn")).sort()
    .map((f) => path.join(directory, f));
}

describe("the Vorn grammar", () => {
  before(async () => {
    grammar = await loadGrammar();
    assert.ok(grammar, "no grammar for source.vorn");
  });

  it("knows every literal token of the scanner, and no other", () => {
    const literals = scannerLiterals();
    assert.ok(literals.includes("elseif") && literals.includes("+="), "lexer.l rules not found");
    assert.deepStrictEqual(literals.filter((l) => !Object.hasOwn(TOKEN_SCOPES, l)), [],
      "tokens of lexer.l the grammar test does not know");
    assert.deepStrictEqual(Object.keys(TOKEN_SCOPES).filter((t) => !literals.includes(t)), [],
      "tokens the scanner does not have");
  });

  it("scopes every literal token of the scanner, between names and in brackets", () => {
    const failures = [];
    for (const literal of scannerLiterals()) {
      for (const source of [`a ${literal} b`, `(${literal})`, `[x ${literal}]`]) {
        const occurrence = source.startsWith(literal) ? 1 : 0;
        const failure = checkCase([source, literal, TOKEN_SCOPES[literal], occurrence]);
        if (failure) failures.push(failure);
      }
    }
    assert.deepStrictEqual(failures, []);
  });

  for (const [group, cases] of Object.entries(CASES)) {
    it(`scopes ${group}`, () => {
      assert.deepStrictEqual(cases.map(checkCase).filter((f) => f !== null), []);
    });
  }

  // Its comments hold text that is illegal as code, so the sweep below sees
  // a comment the grammar ends early; compiling shows where they do end.
  it("has a fixture that vorncc compiles", () => {
    const work = argument("work");
    fs.mkdirSync(work, { recursive: true });
    execFileSync(argument("vorncc"), [FIXTURE, "-o", path.join(work, "fixture")], { stdio: "pipe" });
  });

  it("leaves nothing unscoped, invalid or split in the examples and test programs", () => {
    const files = [
      ...programsIn(path.join(SOURCE, "examples")),
      ...programsIn(path.join(SOURCE, "tests", "programs")),
      FIXTURE,
    ];
    assert.deepStrictEqual(files.flatMap(problemsOfProgram), []);
  });

  it("scopes the language configuration's comment markers as comments", () => {
    const configuration = JSON.parse(fs.readFileSync(path.join(EXTENSION, "language-configuration.json"), "utf8"));
    const [open, close] = configuration.comments.blockComment;
    const line = tokenize(`${configuration.comments.lineComment} int x = 1;`);
    const block = tokenize(`${open} int x = 1;\n  y = 2; ${close} z`);
    assert.deepStrictEqual(line.filter(isCode).map((t) => t.text), []);
    assert.deepStrictEqual(block.filter(isCode).map((t) => t.text.trim()).filter((t) => t), ["z"]);
    const brackets = configuration.brackets.flat();
    assert.deepStrictEqual(brackets.filter((b) => !innermost(tokenize(b)[0]).startsWith("punctuation.")), []);
  });
});
