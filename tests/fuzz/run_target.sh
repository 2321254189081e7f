#!/usr/bin/env bash
# Runs one libFuzzer target of a VORNCC_FUZZ build for a while, from the
# working corpus and the seed corpus, and fails if it found any crash, leak,
# time-out or memory blow-up. Each target's run.sh calls it. Usage:
#   run_target.sh <target> <seed script> <dictionary> <prefix> \
#                 <build dir> <seconds> <workers> <corpus dir> [libFuzzer flags...]
# The inputs that failed are kept in <build dir>/<prefix>crashes/, the
# workers' logs in <build dir>/<prefix>logs/.
set -euo pipefail
export LC_ALL=C
target="$1"
seed_script="$2"
dictionary="$3"
prefix="$4"
build="$(cd "$5" && pwd)"
seconds="$6"
workers="$7"
mkdir -p "$8"
corpus="$(cd "$8" && pwd)"
shift 8

seeds="$build/${prefix}seeds"
crashes="$build/${prefix}crashes"
logs="$build/${prefix}logs"
rm -rf "$seeds" "$logs"
mkdir -p "$crashes" "$logs"
python3 "$seed_script" "$seeds"

# Failures of earlier runs stay where they are; only new ones fail this run.
found_before="$(ls "$crashes")"
# Each job runs for the whole time, so there are as many jobs as workers. An
# input that takes seconds is a finding, not something to wait for.
status=0
(cd "$logs" && "$build/$target" -jobs="$workers" -workers="$workers" \
    -max_total_time="$seconds" -timeout=10 -dict="$dictionary" \
    -artifact_prefix="$crashes/" "$@" "$corpus" "$seeds") || status=$?

found_now="$(ls "$crashes")"
new="$(comm -13 <(echo "$found_before") <(echo "$found_now") | grep -v '^slow-unit-' || true)"
if [ -n "$new" ]; then
  echo "The fuzz target $target failed on these inputs, in $crashes (logs in $logs):"
  echo "$new" | sed 's/^/  /'
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "The fuzz target $target stopped with status $status; see the logs in $logs." >&2
  exit "$status"
fi
echo "No failure in $seconds s with $workers workers; corpus: $(ls "$corpus" | wc -l) inputs."
