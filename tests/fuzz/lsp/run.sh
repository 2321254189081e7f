#!/usr/bin/env bash
# Runs the server's fuzz target of a VORNCC_FUZZ build for a while, from the
# working corpus and the seed corpus, and fails if it found any crash,
# leak, time-out or memory blow-up. Usage:
#   run.sh <build dir> <seconds> <workers> <corpus dir> [libFuzzer flags...]
# The inputs that failed are kept in <build dir>/lsp-crashes/, the workers'
# logs in <build dir>/lsp-logs/.
set -euo pipefail
export LC_ALL=C
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
workers="$3"
mkdir -p "$4"
corpus="$(cd "$4" && pwd)"
shift 4

seeds="$build/lsp-seeds"
crashes="$build/lsp-crashes"
logs="$build/lsp-logs"
rm -rf "$seeds" "$logs"
mkdir -p "$crashes" "$logs"
python3 "$here/make_seed_corpus.py" "$seeds"

# Failures of earlier runs stay where they are; only new ones fail this run.
found_before="$(ls "$crashes")"
status=0
(cd "$logs" && "$build/vorn_lsp_fuzz" -jobs="$workers" -workers="$workers" \
    -max_total_time="$seconds" -timeout=10 -max_len=65536 -dict="$here/lsp.dict" \
    -artifact_prefix="$crashes/" "$@" "$corpus" "$seeds") || status=$?

found_now="$(ls "$crashes")"
new="$(comm -13 <(echo "$found_before") <(echo "$found_now") | grep -v '^slow-unit-' || true)"
if [ -n "$new" ]; then
  echo "The server's fuzz target failed on these inputs, in $crashes (logs in $logs):"
  echo "$new" | sed 's/^/  /'
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "The server's fuzz target stopped with status $status; see the logs in $logs." >&2
  exit "$status"
fi
echo "No failure in $seconds s with $workers workers; corpus: $(ls "$corpus" | wc -l) inputs."
