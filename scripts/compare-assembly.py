#!/usr/bin/env python3
"""Records what one vorncc writes for a set of programs, or compares two records.

  scripts/compare-assembly.py record --vorncc OLD/vorncc --out /tmp/before
  scripts/compare-assembly.py record --vorncc build/vorncc --out /tmp/after
  scripts/compare-assembly.py compare /tmp/before /tmp/after [--ignore-frame-zeroing]

--flags passes further options to every compile (one mode per record:
--flags=-O, --flags="-O -g"); --dumps records every dump the compiler
writes as well (--ast-dump, --ast-semantic-dump, --ir-dump, --cfg-dump).

A record holds, per program, the assembly (--asm-dump), the messages and the
exit status. The programs are every .vn under tests/ and examples/, a
fixed-seed batch of generated and of damaged programs (tests/fuzz/), and
any extra assembly files given with --extra NAME=FILE (the code generator
benchmark's program, for one: bench/benchProgramAssembly).

--ignore-frame-zeroing leaves out of the comparison only the code that
clears frame slots after the prologue and the zero result written before a
function's epilogue: the two places where a back end that zeroes only what
can be read first may legitimately differ.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'fuzz'))

import mutator    # noqa: E402
import vorngen    # noqa: E402

COMPILE_TIMEOUT = 300


def corpus(generated, damaged):
    """(name, source bytes) of every program of the comparison."""
    programs = []
    for top in ('tests', 'examples'):
        for directory, _, files in sorted(os.walk(os.path.join(ROOT, top))):
            for name in sorted(files):
                if name.endswith('.vn'):
                    path = os.path.join(directory, name)
                    with open(path, 'rb') as f:
                        programs.append((os.path.relpath(path, ROOT), f.read()))
    for seed in range(1, generated + 1):
        programs.append(('generated-%d' % seed, vorngen.generate(seed)[0]))
    for seed in range(1, damaged + 1):
        programs.append(('damaged-%d' % seed, mutator.mutate(seed, 0.03)[0]))
    return programs


DUMP_OPTIONS = ['--ast-dump', '--ast-semantic-dump', '--ir-dump', '--cfg-dump']
DUMP_FILES = ['prog.ast.json', 'prog.semantic.json', 'prog.ir', 'prog.dot']


def record_one(vorncc, flags, dumps, name, source):
    """The assembly (and with dumps, every dump), messages and status of one
    compile, as one text."""
    with tempfile.TemporaryDirectory(prefix='vorncc-compare-') as work:
        with open(os.path.join(work, 'prog.vn'), 'wb') as f:
            f.write(source)
        try:
            command = [vorncc, 'prog.vn', '-o', 'prog', '--asm-dump'] + flags
            if dumps:
                command += DUMP_OPTIONS
            done = subprocess.run(command, cwd=work,
                                  capture_output=True, timeout=COMPILE_TIMEOUT)
            status = str(done.returncode)
            stdout, stderr = done.stdout, done.stderr
        except subprocess.TimeoutExpired:
            status, stdout, stderr = 'timeout', b'', b''
        assembly = b''
        if os.path.exists(os.path.join(work, 'prog.s')):
            with open(os.path.join(work, 'prog.s'), 'rb') as f:
                assembly = f.read()
        written = b''
        for dump in DUMP_FILES if dumps else []:
            path = os.path.join(work, dump)
            if os.path.exists(path):
                with open(path, 'rb') as f:
                    written += b'--- %s\n%s' % (dump.encode(), f.read())
    # -g names the compile's directory, which is a new one every time.
    text = b'status %s\n--- stdout\n%s--- stderr\n%s--- assembly\n%s%s' % (
        status.encode(), stdout, stderr, assembly, written)
    return name, text.replace(os.fsencode(work), b'<work>')


def file_name(name):
    return name.replace('/', '__') + '.txt'


def record(args):
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    vorncc = os.path.abspath(args.vorncc)
    programs = corpus(args.generated, args.damaged)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        flags = args.flags.split()
        for name, text in pool.map(lambda p: record_one(vorncc, flags, args.dumps, *p), programs):
            with open(os.path.join(args.out, file_name(name)), 'wb') as f:
                f.write(text)
    for extra in args.extra:
        name, path = extra.split('=', 1)
        shutil.copyfile(path, os.path.join(args.out, file_name('extra-' + name)))
    print('recorded %d programs in %s' % (len(programs) + len(args.extra), args.out))
    return 0


# The lines a prologue may use to clear slots, and the result zeroing that
# stands right before a function's return label.
CLEARING_LINE = re.compile(rb'\t(movq %rsp, %r10|leaq -?\d+\(%rbp\), %r10|movq \$\d+, %r11|'
                           rb'movq \$0, \(%r10\)|addq \$8, %r10|decq %r11|jnz \.L\S+_clear\d*|'
                           rb'movq \$0, -?\d+\(%rbp\))$|\.L\S+_clear\d*:$')
FALL_OFF = [b'\txorl %eax, %eax', b'\tpxor %xmm0, %xmm0']
RETURN_LABEL = re.compile(rb'\.L\S+_return:$')


def without_frame_zeroing(text):
    lines = text.split(b'\n')
    kept = []
    after_prologue = False
    for line in lines:
        if after_prologue and CLEARING_LINE.match(line):
            continue
        after_prologue = line.startswith(b'\tsubq $') and line.endswith(b', %rsp')
        if RETURN_LABEL.match(line) and kept[-2:] == FALL_OFF:
            del kept[-2:]
        kept.append(line)
    return b'\n'.join(kept)


def compare(args):
    before = set(os.listdir(args.before))
    after = set(os.listdir(args.after))
    problems = ['only in %s: %s' % (args.before, n) for n in sorted(before - after)]
    problems += ['only in %s: %s' % (args.after, n) for n in sorted(after - before)]
    differing = 0
    for name in sorted(before & after):
        with open(os.path.join(args.before, name), 'rb') as f:
            old = f.read()
        with open(os.path.join(args.after, name), 'rb') as f:
            new = f.read()
        if args.ignore_frame_zeroing:
            old, new = without_frame_zeroing(old), without_frame_zeroing(new)
        if old != new:
            differing += 1
            problems.append('differs: %s' % name)
    for line in problems[:args.show]:
        print(line)
    print('%d compared, %d differ' % (len(before & after), differing))
    return 1 if problems else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    commands = parser.add_subparsers(dest='command', required=True)
    rec = commands.add_parser('record')
    rec.add_argument('--vorncc', required=True)
    rec.add_argument('--out', required=True)
    rec.add_argument('--generated', type=int, default=400, help='generated programs, seeds 1..N')
    rec.add_argument('--damaged', type=int, default=400, help='damaged programs, seeds 1..N')
    rec.add_argument('--extra', action='append', default=[], metavar='NAME=FILE')
    rec.add_argument('--flags', default='', help='further vorncc options, e.g. --flags="-O -g"')
    rec.add_argument('--dumps', action='store_true', help='record every dump as well')
    rec.add_argument('--jobs', type=int, default=min(os.cpu_count() or 2, 8))
    cmp = commands.add_parser('compare')
    cmp.add_argument('before')
    cmp.add_argument('after')
    cmp.add_argument('--ignore-frame-zeroing', action='store_true')
    cmp.add_argument('--show', type=int, default=40, help='differences listed at most')
    args = parser.parse_args(argv)
    return record(args) if args.command == 'record' else compare(args)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
