#!/usr/bin/env python3
"""Tells how a run of the fuzz target fell on the four code modes (plain, -O,
-g, -O -g): inputs and compile time from the workers' logs, corpus entries,
the coverage each mode's corpus entries reach on their own (a replay, which
also checks an older corpus on a newer build), and the failing inputs. -W is not a code mode; its share of the inputs is given apart.

  mode_report.py build-fuzz [--logs DIR] [--corpus DIR] [--crashes DIR] [--no-coverage]
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from fuzz_input import MODES

CODE_MODES = {mode: ' '.join(MODES[mode]) or 'plain' for mode in range(4)}
TALLY = re.compile(r'^vorn_fuzz mode (.+): (\d+) inputs, ([0-9.]+) s$', re.M)
DONE = re.compile(r'^Done (\d+) runs in (\d+) second', re.M)
COVERAGE = re.compile(r'INITED cov: (\d+) ft: (\d+)')
FAILURE_PREFIXES = ('crash-', 'leak-', 'timeout-', 'oom-')


def read_logs(logs):
    """Per code mode [inputs, seconds], the -W inputs, and the jobs' runs and seconds."""
    names = {' '.join(flags) or 'plain': mode for mode, flags in MODES.items()}
    tallies = {mode: [0, 0.0] for mode in CODE_MODES}
    warned, runs, seconds, jobs = 0, 0, 0, 0
    for log in sorted(logs.glob('fuzz-*.log')):
        text = log.read_text(errors='replace')
        for name, inputs, spent in TALLY.findall(text):
            mode = names[name]
            tallies[mode & 3][0] += int(inputs)
            tallies[mode & 3][1] += float(spent)
            if mode & 4:
                warned += int(inputs)
        for done_runs, done_seconds in DONE.findall(text):
            jobs += 1
            runs += int(done_runs)
            seconds += int(done_seconds)
    return tallies, warned, runs, seconds, jobs


def by_code_mode(directory, names=None):
    """The files of a directory by the code mode of their first byte."""
    files = {mode: [] for mode in CODE_MODES}
    if directory and directory.is_dir():
        for path in sorted(directory.iterdir()):
            if names and not path.name.startswith(names):
                continue
            data = path.read_bytes()
            if data:
                files[data[0] & 3].append(path)
    return files


def coverage(target, paths):
    """The edges and features the inputs reach, replayed without mutation,
    and the end of the target's log if an input failed on the replay (the
    corpus of an older build replayed on a newer one)."""
    if not paths:
        return 0, 0, ''
    with tempfile.TemporaryDirectory(prefix='vorn-mode-corpus-') as scratch:
        for path in paths:
            shutil.copy(path, scratch)
        done = subprocess.run([str(target), '-runs=0', scratch], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, errors='replace', cwd=scratch)
    found = COVERAGE.findall(done.stderr)
    edges, features = map(int, found[-1]) if found else (0, 0)
    failed = '\n'.join(done.stderr.splitlines()[-40:]) if done.returncode else ''
    return edges, features, failed


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('build', type=pathlib.Path)
    parser.add_argument('--logs', type=pathlib.Path, help='default: BUILD/logs')
    parser.add_argument('--corpus', type=pathlib.Path, help='default: BUILD/corpus')
    parser.add_argument('--crashes', type=pathlib.Path, help='default: BUILD/crashes')
    parser.add_argument('--no-coverage', action='store_true', help='skip replaying the corpus')
    args = parser.parse_args(argv)
    args.build = args.build.resolve()
    logs = args.logs or args.build / 'logs'
    corpus = by_code_mode(args.corpus or args.build / 'corpus')
    failures = by_code_mode(args.crashes or args.build / 'crashes', FAILURE_PREFIXES)
    tallies, warned, runs, seconds, jobs = read_logs(logs)
    total = sum(inputs for inputs, _ in tallies.values()) or 1
    print('%d jobs, %d runs, %d s (%.2f CPU-hours)' % (jobs, runs, seconds, seconds / 3600))
    print('%-6s %10s %6s %10s %7s %7s %8s %9s' % ('mode', 'inputs', 'share', 'compile s', 'corpus', 'edges',
                                                   'features', 'failures'))
    replay_failures = []
    for mode, name in CODE_MODES.items():
        inputs, spent = tallies[mode]
        edges, features, failed = (0, 0, '') if args.no_coverage else coverage(args.build / 'vorn_fuzz',
                                                                                corpus[mode])
        if failed:
            replay_failures.append('replaying the %s corpus failed:\n%s' % (name, failed))
        print('%-6s %10d %5.1f%% %10.1f %7d %7d %8d %9d' % (name, inputs, 100 * inputs / total, spent,
                                                           len(corpus[mode]), edges, features,
                                                           len(failures[mode])))
    print('-W on %.1f%% of the inputs' % (100 * warned / total))
    for mode in CODE_MODES:
        for path in failures[mode]:
            print('failure (%s): %s' % (CODE_MODES[mode], path))
    for failure in replay_failures:
        print(failure)
    return 1 if replay_failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
