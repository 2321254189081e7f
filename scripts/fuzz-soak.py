#!/usr/bin/env python3
"""Long random fuzz runs of vorncc: differential and mutation, in parallel.

  scripts/fuzz-soak.py --vorncc build/vorncc --programs 20000 --mutants 20000
  scripts/fuzz-soak.py --vorncc build/vorncc --programs 3000 --mutants 1000 --flags=-O

Seeds are consecutive from a random start (or --start), printed first, so
any run can be repeated exactly: a seed range fixes every program. The
scratch directory defaults to /tmp/vorncc-soak-START. Failing
inputs are saved under --failures (default WORK/failures) with the command
that reproduces each; the closing line counts passes and failures.
For a sanitizer-built compiler: cmake -DVORNCC_SANITIZE=ON.
"""

import argparse
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'fuzz'))

import fuzzrun    # noqa: E402


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--programs', type=int, default=1000, help='generated programs run against C twins')
    parser.add_argument('--mutants', type=int, default=1000, help='damaged programs fed to the compiler')
    parser.add_argument('--start', type=int, help='first seed (default: random)')
    fuzzrun.add_common_arguments(parser, work_required=False)
    args = parser.parse_args(argv)
    start = args.start if args.start is not None else random.SystemRandom().randrange(10 ** 6, 10 ** 9)
    if args.work is None:
        args.work = '/tmp/vorncc-soak-%d' % start
    if args.failures is None:
        args.failures = os.path.join(args.work, 'failures')
    settings = fuzzrun.settings_from(args)

    programs = range(start, start + args.programs)
    mutants = range(start, start + args.mutants)
    if args.programs:
        print('differential seeds %d-%d' % (programs[0], programs[-1]))
    if args.mutants:
        print('mutant seeds %d-%d' % (mutants[0], mutants[-1]))
    print('failures go to %s' % settings['failures'], flush=True)
    # Interleaved, so a long run shows both modes early.
    items = []
    for k in range(max(args.programs, args.mutants)):
        if k < args.programs:
            items.append(('diff', programs[k], settings))
        if k < args.mutants:
            items.append(('mutant', mutants[k], settings))

    def report(outcome):
        if not outcome.ok:
            print(outcome.line(), flush=True)

    outcomes = fuzzrun.run_many(items, args.jobs, report, progress=1000)
    for mode, label in (('diff', 'differential'), ('mutant', 'mutation')):
        done = [o for o in outcomes if o.mode == mode]
        if done:
            print('%s: %d run, %d failed' % (label, len(done), sum(not o.ok for o in done)))
    return fuzzrun.summarize(outcomes)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
