#!/usr/bin/env node
// The explorer page in a real browser: headless Chromium, driven by
// Playwright, opens the page vorncc --explore wrote for a small program,
// clicks a source line and checks that exactly what came from it is
// highlighted, in the default view and in the -O view; clicks the other
// panels back to the source; and checks that the page logged no error and
// asked for nothing but its own file. It saves a screenshot.
//
//   node browserTest.js --vorncc build/vorncc --work DIR --screenshot FILE.png
//
// Exits 77 (skipped) when no chromium is on PATH.
"use strict";

const assert = require("assert");
const { execFileSync, spawnSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const SKIPPED = 77;

function argument(name) {
  const at = process.argv.indexOf("--" + name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error("missing --" + name);
  return process.argv[at + 1];
}

function onPath(names) {
  for (const directory of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) { /* not here */ }
    }
  }
  return null;
}

// Line 7 is the one the test clicks; line 10 would open a dialog if program
// text could become markup.
const PROGRAM = `int square(int x) {
    return x * x;
}
void main() {
    int total = 0;
    for (int i = 0; i < 4; i++) {
        total = total + square(i) + 2 * 3;
    }
    print(total);
    print("</script><script>alert(1)</script><!-- <img src=x onerror=alert(2)>");
}
`;
const CLICKED = 7;

// What the source line's assembly is, found apart from the page: the lines
// after each ".loc 1 7" up to the next .loc, in vorncc's own -g output. An
// empty list when this vorncc writes no debug lines.
function assemblyOfLine(vorncc, work, optimize) {
  const flags = ["prog.vn", "-g", "--asm-dump", "-o", "prog-g"].concat(optimize ? ["-O"] : []);
  const run = spawnSync(vorncc, flags, { cwd: work, encoding: "utf8" });
  if (run.status !== 0) return [];
  const lines = [];
  let current = 0, section = ".text";
  for (const text of fs.readFileSync(path.join(work, "prog.s"), "utf8").split("\n")) {
    const loc = /^\s*\.loc\s+\d+\s+(\d+)/.exec(text);
    const switched = /^\s*(?:\.section\s+([^\s,]+)|(\.text|\.data|\.bss)\b)/.exec(text);
    if (switched) section = switched[1] || switched[2];
    if (loc) current = Number(loc[1]);
    else if (current === CLICKED && !section.startsWith(".debug") && !/^\s*\.file\b/.test(text)) lines.push(text);
  }
  fs.rmSync(path.join(work, "prog.s"));
  return lines;
}

async function texts(page, selector) {
  return page.$$eval(selector, nodes => nodes.map(node => node.textContent));
}

// The IR rows highlighted, and the blocks they are in ("B3"), from the panel.
async function highlightedIr(page) {
  return page.$$eval("#ir .listing", listings => {
    const rows = [], blocks = new Set();
    for (const listing of listings) {
      let block = "";
      for (const child of listing.querySelectorAll(".block-label, .row")) {
        if (child.classList.contains("block-label")) block = child.textContent.replace(":", "");
        if (child.classList.contains("row") && child.classList.contains("hl")) {
          rows.push(child.textContent);
          blocks.add(listing.closest(".fn").querySelector(".fn-head").firstChild.textContent + " " + block);
        }
      }
    }
    return { rows, blocks: [...blocks].sort() };
  });
}

async function highlightedGraph(page) {
  return page.$$eval("#ir .fn", sections => {
    const blocks = [], lines = [];
    for (const section of sections) {
      const name = section.querySelector(".fn-head").firstChild.textContent;
      for (const node of section.querySelectorAll("svg g.node.hl")) {
        blocks.push(name + " " + node.querySelector("title").textContent);
      }
      for (const text of section.querySelectorAll("svg text.hl")) lines.push(text.textContent);
    }
    return { blocks: blocks.sort(), lines };
  });
}

// Everything a click on source line CLICKED must light, and nothing more.
async function checkLineHighlight(page, view, expectedIr, expectedAssembly) {
  assert.deepStrictEqual(await texts(page, "#source .row.hl .ln"), [String(CLICKED)], view + ": source");
  const tree = await texts(page, "#tree .row.hl .at");
  assert.ok(tree.length > 0, view + ": no tree node lit");
  assert.ok(tree.every(at => at === "line " + CLICKED), view + ": tree nodes of other lines lit: " + tree);
  const ir = await highlightedIr(page);
  assert.strictEqual(ir.rows.length, expectedIr.length, view + ": IR rows " + JSON.stringify(ir.rows));
  ir.rows.forEach((row, i) => assert.match(row, expectedIr[i], view + ": IR row " + i));
  const graph = await highlightedGraph(page);
  assert.deepStrictEqual(graph.blocks, ir.blocks, view + ": graph blocks");
  assert.deepStrictEqual(graph.lines, ir.rows, view + ": graph lines");
  assert.deepStrictEqual(await texts(page, "#asm .row.hl"), expectedAssembly, view + ": assembly");
}

// A click on a row of another panel lights the source line it came from.
async function checkClickBack(page, selector, line) {
  await page.click(selector);
  assert.deepStrictEqual(await texts(page, "#source .row.hl .ln"), [String(line)], selector);
}

async function main() {
  const vorncc = path.resolve(argument("vorncc"));
  const work = path.resolve(argument("work"));
  const screenshot = path.resolve(argument("screenshot"));
  const chromium = onPath(["chromium", "chromium-browser"]);
  if (!chromium) {
    console.log("SKIPPED: no chromium on PATH (scripts/setup.sh installs Debian's chromium)");
    return SKIPPED;
  }
  if (!onPath(["dot"])) {
    console.log("note: no dot on PATH, so the page has no pictures to check");
  }
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  fs.writeFileSync(path.join(work, "prog.vn"), PROGRAM);
  execFileSync(vorncc, ["prog.vn", "--explore"], { cwd: work, stdio: "inherit" });
  const assembly = [assemblyOfLine(vorncc, work, false), assemblyOfLine(vorncc, work, true)];
  if (!assembly[0].length) console.log("note: this vorncc writes no debug lines, so no assembly line is tied to a source line");

  const { chromium: browserType } = require("playwright-core");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorncc-explorer-profile-"));
  const context = await browserType.launchPersistentContext(profile, {
    executablePath: chromium,
    headless: true,
    // Playwright runs Chromium without its sandbox unless asked; only root needs that.
    chromiumSandbox: process.getuid() !== 0,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    viewport: { width: 1600, height: 900 },
  });
  try {
    const page = await context.newPage();
    const problems = [], requests = [];
    page.on("console", message => { if (message.type() === "error") problems.push(message.text()); });
    page.on("pageerror", error => problems.push(error.message));
    page.on("dialog", dialog => { problems.push("dialog: " + dialog.message()); dialog.dismiss(); });
    context.on("request", request => requests.push(request.url()));
    const url = "file://" + path.join(work, "prog.html");
    await page.goto(url);

    const row = `#source .row:nth-child(${CLICKED})`;
    await page.click(row);
    await checkLineHighlight(page, "default", [/^arg i$/, /^_t\d+ = call square, 1$/,
      /^_t\d+ = total \+ _t\d+$/, /^_t\d+ = 2 \* 3$/, /^_t\d+ = _t\d+ \+ _t\d+$/,
      /^total = _t\d+$/], assembly[0]);
    await page.screenshot({ path: screenshot });

    // Hovering another line stands in for the selection until the pointer leaves.
    await page.hover("#source .row:nth-child(2)");
    assert.deepStrictEqual(await texts(page, "#source .row.hl .ln"), ["2"], "hovered source");
    assert.deepStrictEqual((await highlightedIr(page)).rows, ["_t0 = x * x", "return _t0"], "hovered IR");
    await page.hover("header h1");
    assert.deepStrictEqual(await texts(page, "#source .row.hl .ln"), [String(CLICKED)], "hover left");

    await page.check('#views input[value="1"]');
    // The optimiser folds 2 * 3, and the loop's body joins its test's block.
    await checkLineHighlight(page, "-O", [/^arg i$/, /^_t\d+ = call square, 1$/,
      /^_t\d+ = total \+ _t\d+$/, /^_t\d+ = _t\d+ \+ 6$/, /^total = _t\d+$/], assembly[1]);

    await checkClickBack(page, "#ir .fn:first-child .row >> text=return", 2);
    await checkClickBack(page, "#tree .row:has(.at:text('line 9'))", 9);
    if (assembly[0].length) await checkClickBack(page, "#asm .row:text('call vorn_print@PLT')", 9);
    await checkClickBack(page, "#ir .fn:first-child svg text:text-is('return _t0')", 2);

    assert.deepStrictEqual(problems, [], "console errors");
    assert.deepStrictEqual([...new Set(requests)], [url], "requests");
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log("explorer page checked in " + chromium + "; screenshot " + screenshot);
  return 0;
}

main().then(status => process.exit(status), error => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});
