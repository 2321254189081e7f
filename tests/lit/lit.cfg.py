# End-to-end tests: one .vn file per behaviour, RUN: and CHECK: lines in
# Vorn comments.
import os
import shutil

import lit.formats

config.name = "vorncc"
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = [".vn"]
config.test_source_root = os.path.dirname(__file__)
# `--param vorncc_flags=-O` adds options to every vorncc a test runs: the
# tests that run compiled programs run again that way. Such a run has its
# own %t directories, so that both may run at once. A test that holds only
# without flags (it checks a dump, say) says `REQUIRES: plain`.
vorncc_flags = lit_config.params.get("vorncc_flags", "").strip()
config.test_exec_root = os.path.join(
    config.build_dir, "tests", "lit_O" if vorncc_flags else "lit")
if not vorncc_flags:
    config.available_features.add("plain")
config.excludes = ["Inputs"]

config.environment["PATH"] = os.pathsep.join(
    [config.llvm_tools_dir, config.environment.get("PATH", os.environ.get("PATH", ""))])
# Generated programs are never sanitized; the compiler may be.
config.environment["ASAN_OPTIONS"] = "detect_leaks=0"
config.environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
config.environment["LC_ALL"] = "C"
# vorncc's temporary assembly files go here, so a test (and the suite's last
# check) can see that none is left behind.
config.environment["TMPDIR"] = config.tmp_dir

# Graphviz lays out the pictures of the control-flow graphs; the tests that
# read its output need it on PATH.
if shutil.which("dot", path=config.environment["PATH"]):
    config.available_features.add("dot")

config.substitutions.append(("%vorncc", " ".join([config.vorncc] + vorncc_flags.split())))
config.substitutions.append(("%python", config.python))
config.substitutions.append(("%builddir", config.build_dir))
config.substitutions.append(("%inputs", os.path.join(config.test_source_root, "Inputs")))
config.substitutions.append(("%srcroot", config.source_root))
# The length of the longest operator chains the tests build: a chain of n
# operands is a tree n levels deep. A sanitized compiler is several times
# slower and gets a shorter one.
config.substitutions.append(("%chainlength", "50000" if config.sanitized else "950000"))

# The debugging tests drive gdb; without it they are reported unsupported.
if shutil.which("gdb"):
    config.available_features.add("gdb")
# Every gdb run: no init files, no network look-ups of debug info, and the
# commands written after "GDB:" in the test itself.
# (%gdbcommands first: %gdb is its prefix.)
config.substitutions.append(("%gdbcommands", "sed -n 's/^# GDB: //p' %s > %t/commands"))
config.substitutions.append(
    ("%gdb", "gdb -batch -nx -iex 'set debuginfod enabled off' -x %t/commands"))
