#!/usr/bin/env python3
"""Compare every output of two vorncc builds on the same sources.

Each source is compiled by both compilers with every dump switched on, each
in a directory of its own; the exit status, standard output, standard error
and the four dump files must be byte-identical. Meant for refactorings that
must not change what the compiler writes.

Usage: compare-outputs.py --old OLD/vorncc --new NEW/vorncc [--work DIR] SOURCE|DIR...
Directories are searched for *.vn files. Exits 1 if any source differs.
"""

import argparse
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

DUMP_SUFFIXES = ('.ast.json', '.semantic.json', '.ir', '.s')
FLAGS = ['--ast-dump', '--ast-semantic-dump', '--ir-dump', '--asm-dump']


def sources_in(paths):
    for path in map(pathlib.Path, paths):
        if path.is_dir():
            yield from sorted(path.rglob('*.vn'))
        else:
            yield path


def outputs(compiler, source, directory, timeout):
    """Everything one compilation writes, keyed by what it is."""
    directory.mkdir(parents=True)
    try:
        run = subprocess.run([compiler, str(source.resolve()), '-o', 'prog'] + FLAGS,
                             cwd=directory, capture_output=True, timeout=timeout)
        result = {'status': str(run.returncode).encode(), 'stdout': run.stdout,
                  'stderr': run.stderr}
    except subprocess.TimeoutExpired:
        result = {'status': b'timeout'}
    for suffix in DUMP_SUFFIXES:
        dump = directory / (source.stem + suffix)
        result[suffix] = dump.read_bytes() if dump.exists() else None
    return result


def compare(arguments, index, source):
    work = arguments.work / str(index)
    old = outputs(arguments.old, source, work / 'old', arguments.timeout)
    new = outputs(arguments.new, source, work / 'new', arguments.timeout)
    shutil.rmtree(work, ignore_errors=True)
    return [key for key in old if old[key] != new.get(key)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--old', required=True, type=os.path.abspath)
    parser.add_argument('--new', required=True, type=os.path.abspath)
    parser.add_argument('--work', type=pathlib.Path, help='scratch directory (default: a temporary one)')
    parser.add_argument('--jobs', type=int, default=min(os.cpu_count() or 2, 8))
    parser.add_argument('--timeout', type=float, default=300.0)
    parser.add_argument('sources', nargs='+')
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        arguments.work = (arguments.work or pathlib.Path(scratch)).resolve()
        sources = list(sources_in(arguments.sources))
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            results = pool.map(lambda item: compare(arguments, *item), enumerate(sources))
            differing = [(source, keys) for source, keys in zip(sources, results) if keys]
    for source, keys in differing:
        print(f'{source}: differs in {", ".join(keys)}')
    print(f'{len(sources)} sources compared, {len(differing)} differ')
    return 1 if differing else 0


if __name__ == '__main__':
    sys.exit(main())
