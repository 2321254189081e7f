#!/usr/bin/env node
// The explorer page of a large program: what --explore adds to the compile
// time, and how long the page takes to open in headless Chromium.
//
//   NODE_PATH=build/tests/explorer-node/node_modules \
//     node bench/explorerPage.js --vorncc build/vorncc [--functions 2000] [--runs 5]
//
// The program has --functions functions of a loop and a branch each (seven
// blocks). Compile times are medians of --runs runs, with and without
// --explore, taken in turn so that the machine's load touches both alike.
// Opening time is the median over --runs loads of the page in one browser:
// from navigation to the end of the load event, and to the first frame
// drawn after it.
"use strict";

const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

function option(name, fallback) {
  const at = process.argv.indexOf("--" + name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

function program(functions) {
  let text = "";
  for (let i = 0; i < functions; ++i) {
    text += `int f${i}(int a) {
    int s = 0;
    for (int k = 0; k < a; k++) {
        if (k - k / 3 * 3 == ${i % 3}) {
            s += k * ${i % 7 + 1};
        } else {
            s -= 1;
        }
    }
    return s + ${i};
}
`;
  }
  text += "void main() {\n    int t = 0;\n";
  for (let i = 0; i < functions; i += 50) text += `    t += f${i}(3);\n`;
  return text + "    print(t);\n}\n";
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function seconds(run) {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function openingTimes(chromium, url, runs) {
  const { chromium: browserType } = require("playwright-core");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorncc-explorer-bench-"));
  const context = await browserType.launchPersistentContext(profile, {
    executablePath: chromium, headless: true, chromiumSandbox: process.getuid() !== 0,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    viewport: { width: 1600, height: 900 },
  });
  const loaded = [], drawn = [];
  try {
    const page = await context.newPage();
    for (let i = 0; i < runs; ++i) {
      await page.goto("about:blank");
      await page.goto(url, { waitUntil: "load" });
      const [load, frame] = await page.evaluate(() => new Promise(resolve => {
        const end = performance.getEntriesByType("navigation")[0].loadEventEnd;
        requestAnimationFrame(() => setTimeout(() => resolve([end, performance.now()]), 0));
      }));
      loaded.push(load / 1000);
      drawn.push(frame / 1000);
    }
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return { loaded, drawn };
}

async function main() {
  const vorncc = path.resolve(option("vorncc", "build/vorncc"));
  const functions = Number(option("functions", "2000"));
  const runs = Number(option("runs", "5"));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vorncc-explorer-page-"));
  const source = program(functions);
  fs.writeFileSync(path.join(work, "prog.vn"), source);

  const plain = [], explored = [];
  for (let i = 0; i < runs; ++i) {
    plain.push(seconds(() => execFileSync(vorncc, ["prog.vn"], { cwd: work, stdio: "ignore" })));
    explored.push(seconds(() => execFileSync(vorncc, ["prog.vn", "--explore"], { cwd: work, stdio: "ignore" })));
  }
  const page = path.join(work, "prog.html");
  const bytes = fs.statSync(page).size;
  console.log(`${functions} functions, ${source.split("\n").length - 1} source lines; ` +
              `page ${(bytes / 1e6).toFixed(1)} MB`);
  console.log(`compile: ${median(plain).toFixed(2)} s without --explore, ` +
              `${median(explored).toFixed(2)} s with it (x${(median(explored) / median(plain)).toFixed(1)}), ` +
              `medians of ${runs}`);

  const chromium = ["chromium", "chromium-browser"].map(name => {
    try { return execFileSync("sh", ["-c", "command -v " + name], { encoding: "utf8" }).trim(); }
    catch (e) { return ""; }
  }).find(Boolean);
  if (!chromium) {
    console.log("no chromium on PATH: the opening time is not measured");
  } else {
    const { loaded, drawn } = await openingTimes(chromium, "file://" + page, runs);
    console.log(`open: load event ends at ${median(loaded).toFixed(2)} s, first frame after it at ` +
                `${median(drawn).toFixed(2)} s (medians of ${runs}; ` +
                `all: ${drawn.map(t => t.toFixed(2)).join(" ")})`);
  }
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch(error => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});
