#!/usr/bin/env python3
"""Compiles one input of the fuzz target with vorncc, in the input's mode, so
that the diagnostics the target discards show: the source is written to a
fresh directory as input.vn, and the command is printed before it runs.

  reproduce.py build-fuzz/crashes/crash-<hash> [--vorncc build-fuzz/vorncc]
"""
import argparse
import pathlib
import shlex
import subprocess
import sys
import tempfile

from fuzz_input import split_input


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('input', type=pathlib.Path)
    parser.add_argument('--vorncc', default='build-fuzz/vorncc')
    parser.add_argument('--keep', type=pathlib.Path, help='write input.vn here instead')
    args = parser.parse_args(argv)
    split = split_input(args.input.read_bytes())
    if split is None:
        print('%s is empty: the fuzz target does not compile it' % args.input)
        return 0
    flags, source = split
    vorncc = str(pathlib.Path(args.vorncc).resolve())
    with tempfile.TemporaryDirectory(prefix='vorn-fuzz-input-') as scratch:
        directory = args.keep or pathlib.Path(scratch)
        directory.mkdir(parents=True, exist_ok=True)
        (directory / 'input.vn').write_bytes(source)
        command = [vorncc] + flags + ['input.vn', '-o', 'input']
        print('(cd %s && %s)' % (shlex.quote(str(directory)), shlex.join(command)), flush=True)
        return subprocess.run(command, cwd=directory).returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
