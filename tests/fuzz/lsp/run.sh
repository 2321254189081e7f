#!/usr/bin/env bash
# Runs the language server's fuzz target; its messages can be long, so inputs
# may reach 64 KiB. Usage:
#   run.sh <build dir> <seconds> <workers> <corpus dir> [libFuzzer flags...]
# The inputs that failed are kept in <build dir>/lsp-crashes/, the workers'
# logs in <build dir>/lsp-logs/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec bash "$here/../run_target.sh" vorn_lsp_fuzz "$here/make_seed_corpus.py" "$here/lsp.dict" lsp- \
  "$1" "$2" "$3" "$4" -max_len=65536 "${@:5}"
