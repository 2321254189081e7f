#!/usr/bin/env node
// The VS Code extension's client and manifest, outside VS Code: extension.js
// runs against stand-ins for the vscode module and the language client, which
// record what it asks for; settings read as VS Code reads them, with the
// manifest's defaults.
//
//   node clientTest.js --source REPOSITORY_ROOT
"use strict";

const assert = require("assert");
const fs = require("fs");
const Module = require("module");
const path = require("path");
const { describe, it, beforeEach } = require("node:test");

function argument(name) {
  const at = process.argv.indexOf("--" + name);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error("missing --" + name);
  return process.argv[at + 1];
}

const EXTENSION = path.resolve(argument("source"), "editors", "vscode");
const MANIFEST = JSON.parse(fs.readFileSync(path.join(EXTENSION, "package.json"), "utf8"));
const SETTINGS = MANIFEST.contributes.configuration.properties;

// What the extension did, and the settings and servers it meets.
let world = null;

function freshWorld() {
  return {
    settings: {},
    missingServers: new Set(),
    clients: [],
    errors: [],
    configurationListeners: [],
  };
}

class FakeLanguageClient {
  constructor(id, name, serverOptions, clientOptions) {
    Object.assign(this, { id, name, serverOptions, clientOptions, started: false, stopped: false });
    world.clients.push(this);
  }

  async start() {
    if (world.missingServers.has(this.serverOptions.command)) {
      throw new Error(`spawn ${this.serverOptions.command} ENOENT`);
    }
    this.started = true;
  }

  async stop() {
    this.stopped = true;
  }
}

const fakeVscode = {
  workspace: {
    getConfiguration: (section) => ({
      get: (key) => {
        const name = `${section}.${key}`;
        return Object.hasOwn(world.settings, name) ? world.settings[name] : SETTINGS[name]?.default;
      },
    }),
    onDidChangeConfiguration: (listener) => {
      world.configurationListeners.push(listener);
      return { dispose: () => {} };
    },
  },
  window: { showErrorMessage: (message) => world.errors.push(message) },
};

const fakeClientLibrary = { LanguageClient: FakeLanguageClient };

const loadModule = Module._load;
Module._load = function (request, ...rest) {
  if (request === "vscode") return fakeVscode;
  if (request === "vscode-languageclient/node") return fakeClientLibrary;
  return loadModule.call(this, request, ...rest);
};

async function activate() {
  const main = path.join(EXTENSION, MANIFEST.main);
  delete require.cache[require.resolve(main)];
  const extension = require(main);
  const context = { subscriptions: [] };
  await extension.activate(context);
  return { extension, context };
}

async function changeSetting(name, value) {
  world.settings[name] = value;
  const event = { affectsConfiguration: (section) => name === section || name.startsWith(section + ".") };
  for (const listener of world.configurationListeners) await listener(event);
}

function lastClient() {
  return world.clients[world.clients.length - 1];
}

describe("the VS Code manifest", () => {
  it("points at files that exist and parse", () => {
    const files = [MANIFEST.main, ...MANIFEST.contributes.languages.map((l) => l.configuration),
      ...MANIFEST.contributes.grammars.map((g) => g.path)];
    assert.deepStrictEqual(files.filter((f) => !fs.existsSync(path.join(EXTENSION, f))), []);
    for (const file of files.filter((f) => f.endsWith(".json"))) {
      JSON.parse(fs.readFileSync(path.join(EXTENSION, file), "utf8"));
    }
  });

  it("gives .vn files the language its grammar and client name", () => {
    const [language] = MANIFEST.contributes.languages;
    assert.deepStrictEqual(language.extensions, [".vn"]);
    assert.deepStrictEqual(MANIFEST.contributes.grammars.map((g) => [g.language, g.scopeName]),
      [[language.id, "source.vorn"]]);
    const grammar = JSON.parse(fs.readFileSync(path.join(EXTENSION, MANIFEST.contributes.grammars[0].path), "utf8"));
    assert.strictEqual(grammar.scopeName, "source.vorn");
    assert.ok(MANIFEST.activationEvents.includes(`onLanguage:${language.id}`));
  });

  it("declares every package the client loads", () => {
    const client = fs.readFileSync(path.join(EXTENSION, MANIFEST.main), "utf8");
    const loaded = [...client.matchAll(/require\("([^"]+)"\)/g)].map((m) => m[1]);
    const packages = Object.keys(MANIFEST.dependencies);
    const undeclared = loaded.filter((name) => name !== "vscode" &&
      !packages.some((p) => name === p || name.startsWith(p + "/")));
    assert.deepStrictEqual(undeclared, []);
  });
});

describe("the VS Code client", () => {
  beforeEach(() => {
    world = freshWorld();
  });

  for (const [setting, command] of [
    [undefined, "vorn-lsp"],
    ["/opt/vorn/bin/vorn-lsp", "/opt/vorn/bin/vorn-lsp"],
    ["", "vorn-lsp"],
    ["   ", "vorn-lsp"],
  ]) {
    it(`starts ${command} when vorn.server.path is ${JSON.stringify(setting)}`, async () => {
      if (setting !== undefined) world.settings["vorn.server.path"] = setting;
      await activate();
      assert.strictEqual(world.clients.length, 1);
      const client = lastClient();
      // No transport: standard input and output, with no argument added.
      assert.deepStrictEqual(client.serverOptions, { command, args: [] });
      assert.ok(client.started);
      assert.strictEqual(client.id, "vorn");
      const languages = client.clientOptions.documentSelector.map((s) => s.language);
      assert.deepStrictEqual([...new Set(languages)], [MANIFEST.contributes.languages[0].id]);
      assert.deepStrictEqual(world.errors, []);
    });
  }

  it("restarts the server on the new path when the setting changes, and only then", async () => {
    await activate();
    const first = lastClient();
    await changeSetting("vorn.trace.server", "verbose");
    assert.strictEqual(world.clients.length, 1);
    assert.ok(!first.stopped);
    await changeSetting("vorn.server.path", "/usr/local/bin/vorn-lsp");
    assert.ok(first.stopped);
    assert.strictEqual(world.clients.length, 2);
    assert.strictEqual(lastClient().serverOptions.command, "/usr/local/bin/vorn-lsp");
    assert.ok(lastClient().started);
  });

  it("says which server it could not start and how to set it, then recovers", async () => {
    world.missingServers.add("vorn-lsp");
    const { extension } = await activate();
    assert.strictEqual(world.errors.length, 1);
    assert.match(world.errors[0], /'vorn-lsp'.*ENOENT.*vorn\.server\.path/);
    await extension.deactivate();
    await changeSetting("vorn.server.path", "/opt/vorn-lsp");
    assert.ok(lastClient().started);
    assert.strictEqual(world.errors.length, 1);
  });

  it("stops the server when deactivated", async () => {
    const { extension } = await activate();
    await extension.deactivate();
    assert.ok(lastClient().stopped);
  });
});
