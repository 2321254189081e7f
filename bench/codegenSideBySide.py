#!/usr/bin/env python3
"""The code generator of two builds on the same benchmark program, side by side.

  bench/codegenSideBySide.py --old A/bench/codegen_bench --new B/bench/codegen_bench

Runs `generateProgram` of each codegen_bench in turn, --rounds times, and
prints the median CPU time of each and the ratio new / old, with every
round's own ratio: on a shared machine only a ratio of runs taken close
together means anything. With --instructions it counts the instructions
of `CodeGenerator::generate` under callgrind instead, once per build,
which does not move with the neighbours' load.
"""

import argparse
import csv
import io
import os
import re
import statistics
import subprocess
import sys
import tempfile


def cpu_time(bench, size, repetitions):
    """Median CPU time of one run of the benchmark, in milliseconds."""
    output = subprocess.run(
        [bench, '--benchmark_filter=generateProgram/%d$' % size,
         '--benchmark_repetitions=%d' % repetitions,
         '--benchmark_report_aggregates_only=true', '--benchmark_format=csv'],
        check=True, capture_output=True, text=True).stdout
    # The CSV follows the context lines Google Benchmark writes first.
    rows = csv.DictReader(io.StringIO(output[output.index('name,'):]))
    for row in rows:
        if row['name'].endswith('_median'):
            return float(row['cpu_time'])
    sys.exit('no median in the output of %s' % bench)


def instructions(bench, size):
    """Instructions callgrind counts in CodeGenerator::generate."""
    with tempfile.TemporaryDirectory(prefix='codegen-side-') as work:
        result = subprocess.run(
            ['valgrind', '--tool=callgrind',
             '--callgrind-out-file=' + os.path.join(work, 'out'),
             '--toggle-collect=*CodeGenerator::generate*', bench,
             '--benchmark_filter=generateProgram/%d$' % size, '--benchmark_min_time=0.001'],
            check=True, capture_output=True, text=True)
    found = re.search(r'Collected : (\d+)', result.stderr)
    if not found:
        sys.exit('callgrind counted nothing for %s' % bench)
    return int(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--old', required=True, help="the earlier build's codegen_bench")
    parser.add_argument('--new', required=True, help="the later build's codegen_bench")
    parser.add_argument('--size', type=int, default=125000,
                        help='IR instructions of the program (a size the benchmark has)')
    parser.add_argument('--rounds', type=int, default=7)
    parser.add_argument('--repetitions', type=int, default=3,
                        help='runs of each build in a round, of which the median counts')
    parser.add_argument('--instructions', action='store_true',
                        help='count instructions under callgrind instead of timing')
    args = parser.parse_args()

    if args.instructions:
        old, new = instructions(args.old, args.size), instructions(args.new, args.size)
        print('instructions in generate: old %d, new %d, new / old %.3f' % (old, new, new / old))
        return
    times = {'old': [], 'new': []}
    for _ in range(args.rounds):
        for name in ('old', 'new'):
            times[name].append(cpu_time(getattr(args, name), args.size, args.repetitions))
    old, new = statistics.median(times['old']), statistics.median(times['new'])
    print('median CPU time: old %.2f ms, new %.2f ms, new / old %.3f' % (old, new, new / old))
    print('ratio by round: ' +
          ' '.join('%.3f' % (n / o) for o, n in zip(times['old'], times['new'])))


if __name__ == '__main__':
    main()
