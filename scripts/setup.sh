#!/usr/bin/env bash
# Installs what the machine lacks for building and running vorncc and
# vorn-lsp; with --test, also what only the tests need; with --fuzz, also
# clang and libFuzzer's runtime for the fuzz target.
set -euo pipefail

case "${1:-}" in
  "" | --test | --fuzz) ;;
  *) echo "usage: $0 [--test | --fuzz]" >&2; exit 2 ;;
esac

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v gcc >/dev/null 2>&1 || need+=(gcc)
command -v flex >/dev/null 2>&1 || need+=(flex)
command -v bison >/dev/null 2>&1 || need+=(bison)
command -v python3 >/dev/null 2>&1 || need+=(python3)
# The language server's JSON library.
[ -e /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)

if [ "${1:-}" = "--test" ]; then
  [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  # The benchmarks are built only where Google Benchmark is found.
  [ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  [ -x /usr/lib/llvm-14/bin/FileCheck ] && [ -x /usr/lib/llvm-14/bin/not ] \
    && [ -e /usr/lib/llvm-14/build/utils/lit/lit.py ] || need+=(llvm-14-tools)
  # The debugging tests drive gdb.
  command -v gdb >/dev/null 2>&1 || need+=(gdb)
  # The explorer page: Graphviz draws its graphs, and its browser test runs
  # headless Chromium through Node.js.
  command -v dot >/dev/null 2>&1 || need+=(graphviz)
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
  command -v node >/dev/null 2>&1 || need+=(nodejs)
  command -v npm >/dev/null 2>&1 || need+=(npm)
  # The language server's editor test runs Neovim headless.
  command -v nvim >/dev/null 2>&1 || need+=(neovim)
fi

if [ "${1:-}" = "--fuzz" ]; then
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  # clang prints the runtime's full path only if it is installed.
  case "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null)" in
    /*) ;;
    *) need+=(libclang-rt-14-dev) ;;
  esac
fi

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null 2>&1; then
  echo "vorncc needs these packages, which this script cannot install here" >&2
  echo "(it needs root and apt-get): ${need[*]}" >&2
  echo "Install them with your package manager and run the command again." >&2
  exit 1
fi

echo "Installing: ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${need[@]}" >/dev/null
