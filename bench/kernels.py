#!/usr/bin/env python3
"""Run time of compiled Vorn kernels against their C twins.

  bench/kernels.py --vorncc build/vorncc [--runs 5] [--kernel fib] [--mode NAME=COMMAND]

Every kernel bench/kernels/<name>.vn has a twin <name>.c that computes the
same thing the same way. Each kernel is built once per mode, the builds must
print the same output, and then the executables run alternately --runs
times, so that a change in the machine's load hits every mode alike. The
table gives each mode's median time and its ratio to the baseline modes,
and its last line the geometric mean of each ratio over the kernels.

With --instructions each executable runs once under callgrind instead, and
the table counts the instructions it executes: a figure that a loaded
machine does not move (though it weighs a division like an addition).

A mode is a name and a build command; {source} is the kernel's .vn or .c
file (by the command's first word: a vorncc builds the .vn), {output} the
executable, {vorncc} the compiler given, {twin} the directory of
vorn_twin.h (the helpers a twin uses for Vorn's semantics). Add a mode
with --mode, for one `--mode 'gcc -O1=gcc -O1 -I {twin} {source} -o {output}'`, or in MODES below.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KERNELS = os.path.join(HERE, 'kernels')
TWIN = os.path.join(os.path.dirname(HERE), 'tests', 'programs')

# (name, command); a command whose first word is {vorncc} or a vorncc
# executable builds the .vn file, any other the .c file.
MODES = [
    ('vorncc', '{vorncc} {source} -o {output}'),
    ('vorncc -O', '{vorncc} -O {source} -o {output}'),
    ('gcc -O0', 'gcc -O0 -I {twin} {source} -o {output}'),
    ('gcc -O2', 'gcc -O2 -I {twin} {source} -o {output}'),
]
# The modes every other one is compared with.
BASELINES = ['gcc -O0', 'gcc -O2']


def kernels(only):
    names = sorted(f[:-3] for f in os.listdir(KERNELS) if f.endswith('.vn'))
    return [n for n in names if not only or n in only]


def build(mode_command, kernel, vorncc, work, mode_index):
    first = mode_command.split()[0]
    vorn = first == '{vorncc}' or os.path.basename(first).startswith('vorncc')
    source = os.path.join(KERNELS, kernel + ('.vn' if vorn else '.c'))
    output = os.path.join(work, '%s-%d' % (kernel, mode_index))
    command = mode_command.format(vorncc=vorncc, source=source, output=output,
                                  twin=TWIN).split()
    done = subprocess.run(command, capture_output=True, text=True, cwd=work)
    if done.returncode != 0:
        sys.exit('building %s failed: %s\n%s' % (kernel, ' '.join(command), done.stderr))
    return output


def run_once(executable):
    start = time.perf_counter()
    done = subprocess.run([executable], capture_output=True)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit('%s ended with status %d' % (executable, done.returncode))
    return seconds, done.stdout


def count_once(executable):
    """(instructions executed, output) of one run under callgrind."""
    done = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null',
                           executable], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit('%s ended with status %d under callgrind' % (executable, done.returncode))
    collected = re.search(r'Collected : (\d+)', done.stderr)
    if not collected:
        sys.exit('callgrind reported no count for %s:\n%s' % (executable, done.stderr))
    return int(collected.group(1)), done.stdout.encode()


def measure(kernel, modes, args, work):
    executables = [build(command, kernel, args.vorncc, work, i) for i, (_, command) in enumerate(modes)]
    if args.instructions:
        counted = [count_once(executable) for executable in executables]
        if len(set(output for _, output in counted)) != 1:
            sys.exit('%s: the modes print different output' % kernel)
        return [count for count, _ in counted]
    times = [[] for _ in modes]
    outputs = [None for _ in modes]
    for _ in range(args.runs):
        for i, executable in enumerate(executables):
            seconds, output = run_once(executable)
            times[i].append(seconds)
            outputs[i] = output
    if len(set(outputs)) != 1:
        sys.exit('%s: the modes print different output: %r' % (kernel, outputs))
    return [statistics.median(t) for t in times]


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--vorncc', required=True)
    parser.add_argument('--runs', type=int, default=5, help='runs of each executable (default 5)')
    parser.add_argument('--kernel', action='append', help='only this kernel (repeatable)')
    parser.add_argument('--mode', action='append', default=[], metavar='NAME=COMMAND',
                        help='one more mode to build and time')
    parser.add_argument('--instructions', action='store_true',
                        help='count instructions under callgrind (one run each) instead of timing')
    args = parser.parse_args(argv)
    args.vorncc = os.path.abspath(args.vorncc)
    modes = MODES + [tuple(m.split('=', 1)) for m in args.mode]
    baselines = [i for i, (name, _) in enumerate(modes) if name in BASELINES]
    unit = 'Minstr' if args.instructions else 's'
    header = ['kernel'] + ['%s (%s)' % (name, unit) for name, _ in modes]
    header += ['%s / %s' % (name, modes[b][0]) for name, _ in modes for b in baselines
               if name not in BASELINES]
    print('  '.join('%-16s' % h for h in header))
    ratios = []
    with tempfile.TemporaryDirectory(prefix='vorn-kernels-') as work:
        for kernel in kernels(args.kernel):
            medians = measure(kernel, modes, args, work)
            ratios.append([medians[i] / medians[b] for i, (name, _) in enumerate(modes)
                           for b in baselines if name not in BASELINES])
            shown = [m / 1e6 for m in medians] if args.instructions else medians
            row = [kernel] + ['%.3f' % m for m in shown] + ['%.2f' % r for r in ratios[-1]]
            print('  '.join('%-16s' % c for c in row), flush=True)
    if ratios:
        means = [statistics.geometric_mean(column) for column in zip(*ratios)]
        row = ['geometric mean'] + ['' for _ in modes] + ['%.2f' % m for m in means]
        print('  '.join('%-16s' % c for c in row))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
