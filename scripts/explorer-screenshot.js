// Draws the README's picture of the explorer: the page of one program in
// headless Chromium, with one source line clicked.
//
//   NODE_PATH=build/tests/explorer-node/node_modules node scripts/explorer-screenshot.js \
//     --vorncc build/vorncc --source examples/fibonacci.vn --line 24 --out docs/explorer.png
//
// playwright-core comes from the explorer test's packages (`make test`
// installs them into the build directory) and drives the chromium on PATH.
"use strict";

const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { chromium } = require("playwright-core");

function argument(name) {
  const index = process.argv.indexOf("--" + name);
  if (index < 0 || index + 1 >= process.argv.length) {
    throw new Error("missing --" + name);
  }
  return process.argv[index + 1];
}

async function main() {
  const vorncc = path.resolve(argument("vorncc"));
  const source = path.resolve(argument("source"));
  const line = Number(argument("line"));
  const out = path.resolve(argument("out"));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vorncc-screenshot-"));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vorncc-screenshot-profile-"));
  const name = path.basename(source);
  fs.copyFileSync(source, path.join(work, name));
  execFileSync(vorncc, [name, "--explore", "-o", path.join(work, "program")], { cwd: work });
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: execFileSync("sh", ["-c", "command -v chromium"]).toString().trim(),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
    viewport: { width: 1400, height: 800 },
  });
  try {
    const page = await context.newPage();
    await page.goto("file://" + path.join(work, name.replace(/\.vn$/, ".html")));
    await page.click(`#source .row:nth-child(${line})`);
    await page.screenshot({ path: out });
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch(error => {
  console.error(error);
  process.exit(1);
});
