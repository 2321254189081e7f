#!/usr/bin/env bash
# Compiles one example with the built compiler and runs the result.
set -euo pipefail
build=${1:-build}
source=${2:-examples/hello.vn}
out=$build/examples/$(basename "${source%.vn}")
mkdir -p "$(dirname "$out")"
"$build/vorncc" "$source" -o "$out"
echo "--- running $out"
"$out"
