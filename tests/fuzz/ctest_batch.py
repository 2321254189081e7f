#!/usr/bin/env python3
"""The fixed-seed fuzz batch that ctest runs.

A few hundred generated programs are compiled and run against their C twins,
and a few hundred damaged programs are fed to the compiler. The seeds never
change, so a failure here is reproducible with the command it prints; the
long random runs are scripts/fuzz-soak.py.

Usage: ctest_batch.py --vorncc PATH --work DIR [--jobs N] [--flags=OPTIONS]
"""

import argparse
import os
import shlex
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fuzzrun    # noqa: E402

DIFFERENTIAL_SEEDS = range(1, 201)
MUTANT_SEEDS = range(1, 401)
# Huge and very deep inputs are slow under a sanitizer; a few suffice here.
BIG_SHARE = 0.03


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--vorncc', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--jobs', type=int, default=min(os.cpu_count() or 2, 8))
    parser.add_argument('--flags', default='', help='extra vorncc options, e.g. --flags=-O')
    args = parser.parse_args(argv)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    settings = {'vorncc': os.path.abspath(args.vorncc), 'work': os.path.abspath(args.work),
                'failures': os.path.join(os.path.abspath(args.work), 'failures'),
                'header_dir': fuzzrun.DEFAULT_HEADER_DIR, 'compile_timeout': 120.0, 'run_timeout': 10.0,
                'big_share': BIG_SHARE, 'flags': shlex.split(args.flags)}
    os.makedirs(settings['failures'])
    items = [('diff', seed, settings) for seed in DIFFERENTIAL_SEEDS]
    items += [('mutant', seed, settings) for seed in MUTANT_SEEDS]

    def report(outcome):
        if not outcome.ok:
            print(outcome.line(), flush=True)

    return fuzzrun.summarize(fuzzrun.run_many(items, args.jobs, report))


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
