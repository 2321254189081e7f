#!/usr/bin/env python3
"""Every instruction of the test programs, read and printed back unchanged.

Dumps the IR of every .vn program under tests/ and examples/ that compiles,
and of a fixed-seed batch of generated programs, then runs ir_round_trip
over the dumps.

Usage: round_trip.py --vorncc PATH --tool PATH --work DIR
"""

import argparse
import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'fuzz'))

import vorngen    # noqa: E402

GENERATED_SEEDS = range(1, 101)


def dump(vorncc, work, name, source):
    directory = os.path.join(work, name)
    os.makedirs(directory)
    with open(os.path.join(directory, 'prog.vn'), 'wb') as f:
        f.write(source)
    subprocess.run([vorncc, 'prog.vn', '-o', 'prog', '--ir-dump'], cwd=directory,
                   capture_output=True, timeout=300)
    path = os.path.join(directory, 'prog.ir')
    return path if os.path.exists(path) else None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--vorncc', required=True)
    parser.add_argument('--tool', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args(argv)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    programs = []
    for pattern in ('tests/**/*.vn', 'examples/*.vn'):
        for path in sorted(glob.glob(os.path.join(ROOT, pattern), recursive=True)):
            with open(path, 'rb') as f:
                programs.append((os.path.relpath(path, ROOT).replace('/', '_'), f.read()))
    programs += [('generated-%d' % seed, vorngen.generate(seed)[0]) for seed in GENERATED_SEEDS]
    with concurrent.futures.ThreadPoolExecutor(min(os.cpu_count() or 2, 8)) as pool:
        dumps = [d for d in pool.map(lambda p: dump(args.vorncc, args.work, *p), programs) if d]
    done = subprocess.run([args.tool] + dumps)
    return done.returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
