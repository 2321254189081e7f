#!/usr/bin/env bash
# Runs the compiler's fuzz target. Usage:
#   run.sh <build dir> <seconds> <workers> <corpus dir> [libFuzzer flags...]
# The inputs that failed are kept in <build dir>/crashes/, the workers' logs
# in <build dir>/logs/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exec bash "$here/../run_target.sh" vorn_fuzz "$here/make_seed_corpus.py" "$here/vorn.dict" "" "$@"
