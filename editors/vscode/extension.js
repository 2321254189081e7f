// Starts the vorn-lsp language server for Vorn files, over its standard
// input and output, and starts it again when its path setting changes.
"use strict";

const vscode = require("vscode");
const { LanguageClient } = require("vscode-languageclient/node");

const DEFAULT_SERVER = "vorn-lsp";

let client = null;

function serverCommand() {
  const configured = vscode.workspace.getConfiguration("vorn").get("server.path");
  return (typeof configured === "string" && configured.trim()) || DEFAULT_SERVER;
}

async function startClient() {
  const command = serverCommand();
  // The id "vorn" makes the client read the vorn.trace.server setting. With
  // no transport named, the client talks over the server's standard input
  // and output without adding a --stdio argument, which vorn-lsp does not take.
  client = new LanguageClient("vorn", "Vorn", { command, args: [] }, {
    documentSelector: [
      { scheme: "file", language: "vorn" },
      { scheme: "untitled", language: "vorn" },
    ],
  });
  try {
    await client.start();
  } catch (error) {
    client = null;
    vscode.window.showErrorMessage(
      `Vorn: could not start the language server '${command}' (${error.message}). ` +
      "Put vorn-lsp on PATH or set vorn.server.path to it.");
  }
}

async function stopClient() {
  const running = client;
  client = null;
  if (running) {
    await running.stop();
  }
}

async function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (event.affectsConfiguration("vorn.server.path")) {
      await stopClient();
      await startClient();
    }
  }));
  await startClient();
}

function deactivate() {
  return stopClient();
}

module.exports = { activate, deactivate };
