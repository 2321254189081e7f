#!/usr/bin/env bash
# Runs neovim.lua in a headless Neovim against the given vorn-lsp, in the
# given work directory. Usage: run-neovim.sh <vorn-lsp> <work dir>
# Exits 77 (skipped) if nvim is not installed.
set -euo pipefail
if ! command -v nvim >/dev/null 2>&1; then
  echo "nvim is not installed: the Neovim test is skipped"
  exit 77
fi
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$2"
mkdir -p "$2"
# No user configuration, no swap files, and a home of its own so that
# nothing of the machine's Neovim set-up takes part.
export HOME="$2" XDG_CONFIG_HOME="$2/config" XDG_DATA_HOME="$2/data" XDG_STATE_HOME="$2/state"
export VORN_LSP="$1" VORN_WORK="$2"
exec nvim --headless --clean -n -c "luafile $here/neovim.lua"
