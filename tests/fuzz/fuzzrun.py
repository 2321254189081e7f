#!/usr/bin/env python3
"""Differential and mutation runs of vorncc.

  fuzzrun.py diff   --vorncc PATH --work DIR --failures DIR --seeds 1-500
  fuzzrun.py mutate --vorncc PATH --work DIR --failures DIR --seeds 1-500

diff: each seed's generated program is compiled with vorncc and its C twin
with gcc; both run under a time limit, and their standard output, standard
error and exit status must be identical. A valid program that vorncc rejects
is a failure too.

mutate: each seed's damaged program is compiled with vorncc, which must not
die by a signal, hang, or print a sanitizer report; it must end with status
0 and an executable that runs, or with status 1 and diagnostics in the
documented formats only.

Every failure is saved under the failures directory with the program, its
twin or base program, the outputs and the command that reproduces it.
"""

import argparse
import multiprocessing
import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import mutator    # noqa: E402
import vorngen    # noqa: E402

DEFAULT_HEADER_DIR = os.path.normpath(os.path.join(HERE, '..', 'programs'))
TWIN_FLAGS = ['-std=gnu11', '-O0', '-fno-fast-math', '-ffp-contract=off', '-w']
OUTPUT_LIMIT = 64 << 20          # bytes a generated program may write before it is stopped
MEMORY_LIMIT = 2 << 30           # address space of a generated program: a runaway loop that
                                 # concatenates forever must hit this, not the machine
SANITIZER_MARKS = (b'AddressSanitizer', b'LeakSanitizer', b'UndefinedBehaviorSanitizer',
                   b'MemorySanitizer', b'ThreadSanitizer', b'runtime error:', b'SUMMARY: ')


# ---- processes ----

class Run:
    def __init__(self, status, out, err, timed_out, seconds):
        self.status, self.out, self.err = status, out, err
        self.timed_out, self.seconds = timed_out, seconds

    def signal(self):
        return -self.status if self.status is not None and self.status < 0 else 0


def limit_program():
    resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_LIMIT, OUTPUT_LIMIT))
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))


def run(command, cwd, timeout, environment=None, limited=False):
    """Runs a command in its own process group, with output to files so that
    a runaway program cannot fill memory; the whole group dies on timeout."""
    out_path = os.path.join(cwd, '.stdout')
    err_path = os.path.join(cwd, '.stderr')
    start = time.monotonic()
    with open(out_path, 'wb') as out, open(err_path, 'wb') as err:
        process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   env=environment, start_new_session=True,
                                   preexec_fn=limit_program if limited else None)
        timed_out = False
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    seconds = time.monotonic() - start
    with open(out_path, 'rb') as f:
        stdout = f.read()
    with open(err_path, 'rb') as f:
        stderr = f.read()
    os.remove(out_path)
    os.remove(err_path)
    return Run(process.returncode, stdout, stderr, timed_out, seconds)


def compiler_environment():
    environment = dict(os.environ)
    environment['ASAN_OPTIONS'] = 'detect_leaks=0:abort_on_error=0'
    environment['UBSAN_OPTIONS'] = 'print_stacktrace=1:halt_on_error=1'
    environment['LC_ALL'] = 'C'
    return environment


def describe(r):
    if r.timed_out:
        return 'timed out after %.1fs' % r.seconds
    if r.signal():
        return 'killed by signal %d' % r.signal()
    return 'status %d' % r.status


# ---- diagnostics in the documented formats ----

NAME = r'[A-Za-z_][A-Za-z0-9_]*'
TYPE = r'(?:int|double|boolean|character|string|void)?'
TOKEN_NAME = r'(?:T_[A-Z_]+|end of file)'
OPERATOR = r'(?:\|\||&&|==|!=|<=|>=|<|>|\+=|-=|\+\+|--|\+|-|\*|/|!)'
SYNTAX_MESSAGES = [
    r'syntax error, unexpected %s(?:, expecting %s(?: or %s){0,3})?' % (TOKEN_NAME, TOKEN_NAME, TOKEN_NAME),
    r'memory exhausted',
    r'Standalone variable or array access\.',
    r'> 1 arguments passed to exit\(\)\.',
    r'Invalid increment/decrement target: expressions like \+\+\(x \+ 1\) or \(x \+ 1\)\+\+ are not allowed\.',
    r'Invalid increment/decrement target: expressions like --\(x \+ 1\) or \(x \+ 1\)-- are not allowed\.',
]
SEMANTIC_MESSAGES = [
    r"The 'main' function must have a return type of 'void'\.",
    r"Array size identifier must be of type 'int'\.",
    r"Array size must be a positive integer\.",
    r"Array size identifier must be a positive integer\.",
    r"Undeclared identifier: '%s'\." % NAME,
    r"Undeclared array: '%s'\." % NAME,
    r"Return type mismatch\. Expected '%s', but got '%s'\." % (TYPE, TYPE),
    r"Non-void function must return a value in function '%s'\." % NAME,
    r"Void function should not return a value in function '%s'\." % NAME,
    r"Function call used as a statement must have void return type\.",
    r"Print statement must have at least one argument\.",
    r"Print argument has unsupported type '%s'\." % TYPE,
    r"Cannot assign value of type '%s' to type '%s'\." % (TYPE, TYPE),
    r"The 'main' function cannot be called\.",
    r"Undeclared function: '%s'\." % NAME,
    r"Argument count mismatch in function call to '%s'\. Expected \d+ arguments, but got \d+\." % NAME,
    r"Argument type mismatch in function call to '%s'\. Expected type: '%s', but got type: '%s'\."
    % (NAME, TYPE, TYPE),
    r"Different types of operands can't be used in the binary operation\. "
    r"Left operand type: '%s', right operand type: '%s'\." % (TYPE, TYPE),
    r"Cannot cast from type '%s' to type '%s'\." % (TYPE, TYPE),
    r"all statements must be inside a function",
    r"Function '%s' already exists\." % NAME,
    r"Function symbol '%s' does not exist for variable '%s'\." % (NAME, NAME),
    r"Symbol '%s' already exists in scope '%s'\." % (NAME, NAME),
    r"Operator '%s' cannot be applied to type '%s'\." % (OPERATOR, TYPE),
    r"Array index must be of type 'int'\.",
    r"Identifier '%s' is not an array\." % NAME,
    r"Array '%s' used without an index\." % NAME,
    r"Function name '%s' used as a variable\." % NAME,
    r"Array index -?\d+ out of bounds for array '%s' of size -?\d+\." % NAME,
    r"Too many initializers for array '%s': size \d+, got \d+\." % NAME,
    r"Exit argument must be of type 'int'\.",
    r"Condition has unsupported type '%s'\." % TYPE,
    r"Name '%s' is reserved for compiler temporaries\." % NAME,
    r"Function name '%s' is reserved for the runtime\." % NAME,
    r"(?:Variable|Parameter|Array) '%s' cannot have type 'void'\." % NAME,
    r"Program has no 'main' function\.",
    r"Function 'main' must not take parameters\.",
]
# Back-end failures that a program accepted by the analyser can reach by the
# documented rules: break/continue outside a loop, expression statements the
# lowering does not take, the register limits of calls, and frames too large
# for 32-bit displacements.
COMPILATION_MESSAGES = [
    r'Internal error: (?:break|continue) outside loop',
    r'Internal error: Unsupported statement node: %s' % NAME,
    r'more than (?:six integer or pointer|eight double) (?:call arguments|parameters) are not implemented',
    r'array has no positive compile-time size: %s' % NAME,
    r'stack frame too large in function %s' % NAME,
]


def compile_all(patterns):
    return re.compile('(?:%s)' % '|'.join(patterns))


LEXICAL = re.compile(r"illegal character '.'|integer literal '[0-9]+' out of range|"
                     r"decimal literal '[0-9]+\.[0-9]+' out of range", re.S)
SYNTAX = compile_all(SYNTAX_MESSAGES)
SEMANTIC = compile_all(SEMANTIC_MESSAGES)
COMPILATION = compile_all(COMPILATION_MESSAGES)


def diagnostic_problem(line, source_name, line_count):
    """None when the line is a diagnostic in a documented form, else why not."""
    text = line.decode('latin-1')
    if text.startswith('Compilation error: '):
        return None if COMPILATION.fullmatch(text[len('Compilation error: '):]) else 'undocumented compilation error'
    m = re.fullmatch(r'(Lexer|Syntax|Semantic) error in %s(?: at line ([0-9]+))?(?:: (.*))?'
                     % re.escape(source_name), text, re.S)
    if not m:
        return 'not a diagnostic line'
    kind, number, message = m.groups()
    if number is not None and not 1 <= int(number) <= line_count + 1:
        return 'line number out of range'
    if kind == 'Lexer':
        ok = message is not None and LEXICAL.fullmatch(message)
    elif kind == 'Syntax':
        ok = message is None or SYNTAX.fullmatch(message)
    else:
        ok = message is not None and SEMANTIC.fullmatch(message)
    return None if ok else 'undocumented %s message' % kind.lower()


# No native failure is legitimate: it would mean the back end wrote assembly
# that does not assemble or link.
def stderr_problems(stderr, source_name, line_count):
    problems = []
    for line in stderr.split(b'\n'):
        if line:
            why = diagnostic_problem(line, source_name, line_count)
            if why:
                problems.append('%s: %r' % (why, line[:300]))
    return problems


def sanitizer_report(stderr):
    return any(mark in stderr for mark in SANITIZER_MARKS)


# ---- saving failures ----

def save_failure(failures, name, files, info):
    directory = os.path.join(failures, name)
    os.makedirs(directory, exist_ok=True)
    for file_name, data in files.items():
        with open(os.path.join(directory, file_name), 'wb') as f:
            f.write(data if isinstance(data, bytes) else data.encode())
    with open(os.path.join(directory, 'info.txt'), 'w') as f:
        f.write(info.rstrip('\n') + '\n')
    return directory


class Outcome:
    def __init__(self, mode, seed, ok, kind='', detail='', saved='', seconds=0.0, note=''):
        self.mode, self.seed, self.ok, self.kind = mode, seed, ok, kind
        self.detail, self.saved, self.seconds, self.note = detail, saved, seconds, note

    def line(self):
        text = '%s seed %d: %s' % (self.mode, self.seed, self.kind)
        if self.detail:
            text += ': ' + self.detail
        if self.saved:
            text += ' (saved in %s)' % self.saved
        return text


# ---- differential mode ----

def differential(seed, settings):
    work = os.path.join(settings['work'], 'diff-%d' % seed)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    vorn, twin = vorngen.generate(seed)
    with open(os.path.join(work, 'prog.vn'), 'wb') as f:
        f.write(vorn)
    with open(os.path.join(work, 'twin.c'), 'w') as f:
        f.write(twin)
    compiled = run([settings['vorncc'], 'prog.vn', '-o', 'prog'] + settings['flags'], work, settings['compile_timeout'],
                   compiler_environment())
    problem = compiler_problem(compiled)
    if not problem and compiled.status != 0:
        problem = 'valid program rejected (%s)' % describe(compiled)
    if problem:
        return diff_failure(seed, settings, work, 'compile', problem, {'vorncc.stdout': compiled.out,
                                                                      'vorncc.stderr': compiled.err})
    built = run(['gcc'] + TWIN_FLAGS + ['-I', settings['header_dir'], 'twin.c', '-o', 'twin', '-lm'], work,
                settings['compile_timeout'])
    if built.status != 0:
        return diff_failure(seed, settings, work, 'twin', 'the C twin does not compile (a generator fault)',
                            {'gcc.stderr': built.err})
    ours = run(['./prog'], work, settings['run_timeout'], limited=True)
    theirs = run(['./twin'], work, settings['run_timeout'], limited=True)
    outputs = {'prog.stdout': ours.out, 'prog.stderr': ours.err, 'twin.stdout': theirs.out,
               'twin.stderr': theirs.err}
    # Runtime errors are compared like any output (a program may end with
    # one on purpose), but for the location that only the Vorn program knows;
    # a twin that hangs or crashes is the generator's fault.
    if theirs.timed_out or theirs.signal():
        return diff_failure(seed, settings, work, 'twin', 'the C twin %s (a generator fault)' % describe(theirs),
                            outputs)
    mismatch = []
    if ours.timed_out or ours.signal():
        mismatch.append('the Vorn program ' + describe(ours))
    elif ours.status != theirs.status:
        mismatch.append('exit status %d, twin %d' % (ours.status, theirs.status))
    if ours.out != theirs.out:
        mismatch.append('stdout differs at byte %d' % first_difference(ours.out, theirs.out))
    located, problem = unlocated_runtime_error(ours.err, 'prog.vn', vorn.count(b'\n') + 1)
    if problem:
        mismatch.append(problem)
    elif located != theirs.err:
        mismatch.append('stderr differs')
    if mismatch:
        return diff_failure(seed, settings, work, 'mismatch', '; '.join(mismatch), outputs)
    shutil.rmtree(work, ignore_errors=True)
    return Outcome('diff', seed, True, seconds=compiled.seconds)


# "Runtime error in prog.vn at line N: what" (N within the program) is
# "Runtime error: what" as the twin prints it. Any other runtime error must
# be one that has no line (stack overflow, out of memory).
LOCATED_RUNTIME_ERROR = re.compile(rb'Runtime error in (.*) at line ([0-9]+): (.*)\n')
UNLOCATED_RUNTIME_ERRORS = (b'Runtime error: stack overflow\n', b'Runtime error: out of memory\n')


def unlocated_runtime_error(stderr, source_name, line_count):
    """The program's stderr with the location of its runtime error taken out,
    and a problem if the error is not in the located form."""
    start = stderr.find(b'Runtime error')
    if start < 0:
        return stderr, ''
    error = stderr[start:]
    m = LOCATED_RUNTIME_ERROR.fullmatch(error)
    if m is None:
        if error in UNLOCATED_RUNTIME_ERRORS:
            return stderr, ''
        return stderr, 'runtime error without its location: %r' % error[:200]
    if m.group(1) != source_name.encode() or not 1 <= int(m.group(2)) <= line_count:
        return stderr, 'runtime error names %r line %s' % (m.group(1), m.group(2).decode())
    return stderr[:start] + b'Runtime error: ' + m.group(3) + b'\n', ''


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def compiler_problem(r):
    if r.timed_out:
        return 'vorncc hangs (%s)' % describe(r)
    if r.signal():
        return 'vorncc crashes (%s)' % describe(r)
    if sanitizer_report(r.err):
        return 'vorncc prints a sanitizer report'
    return ''


def diff_failure(seed, settings, work, kind, detail, outputs):
    files = {}
    for name in ('prog.vn', 'twin.c'):
        with open(os.path.join(work, name), 'rb') as f:
            files[name] = f.read()
    files.update(outputs)
    flags = ' '.join(settings['flags'])
    info = ('differential seed %d: %s\n%s\n\nreproduce:\n  python3 %s diff --vorncc %s --seeds %d --work /tmp/w '
            '--failures /tmp/f%s\n  (or: vorncc prog.vn -o prog%s && ./prog; gcc %s -I %s twin.c -o twin -lm && ./twin)'
            % (seed, kind, detail, os.path.join(HERE, 'fuzzrun.py'), settings['vorncc'], seed,
               " --flags='%s'" % flags if flags else '', ' ' + flags if flags else '',
               ' '.join(TWIN_FLAGS), settings['header_dir']))
    saved = save_failure(settings['failures'], 'diff-%d' % seed, files, info)
    shutil.rmtree(work, ignore_errors=True)
    return Outcome('diff', seed, False, kind, detail, saved)


# ---- mutation mode ----

def mutation(seed, settings):
    work = os.path.join(settings['work'], 'mutant-%d' % seed)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data, base, done = mutator.mutate(seed, settings['big_share'])
    source = 'm%d.vn' % seed
    with open(os.path.join(work, source), 'wb') as f:
        f.write(data)
    compiled = run([settings['vorncc'], source, '-o', 'prog'] + settings['flags'], work, settings['compile_timeout'],
                   compiler_environment())
    problems = []
    crash = compiler_problem(compiled)
    if crash:
        problems.append(crash)
    elif compiled.status == 0:
        problems += executable_problems(work, compiled, settings)
    elif compiled.status == 1:
        found = stderr_problems(compiled.err, source, data.count(b'\n') + 1)
        if not compiled.err.strip():
            found.append('status 1 without any diagnostic')
        problems += found
    else:
        problems.append('vorncc ends with %s' % describe(compiled))
    note = first_diagnostic_kind(compiled)
    if problems:
        info = ('mutant seed %d (%s): %s\nvorncc %s in %.1fs\n\nreproduce:\n  python3 %s %d --big-share %g'
                ' --out %s\n  vorncc %s -o prog%s' % (seed, ' '.join(done), '\n'.join(problems), describe(compiled),
                                                     compiled.seconds, os.path.join(HERE, 'mutator.py'), seed,
                                                     settings['big_share'], source, source,
                                                     ''.join(' ' + f for f in settings['flags'])))
        files = {source: data, 'base.vn': base, 'vorncc.stdout': compiled.out, 'vorncc.stderr': compiled.err}
        saved = save_failure(settings['failures'], 'mutant-%d' % seed, files, info)
        shutil.rmtree(work, ignore_errors=True)
        kind = 'crash' if crash else 'bad outcome'
        return Outcome('mutant', seed, False, kind, problems[0], saved, compiled.seconds, note)
    shutil.rmtree(work, ignore_errors=True)
    return Outcome('mutant', seed, True, seconds=compiled.seconds, note=note)


def executable_problems(work, compiled, settings):
    if not os.access(os.path.join(work, 'prog'), os.X_OK):
        return ['status 0 but no executable']
    if b'Compiled ' not in compiled.out:
        return ['status 0 without the success line']
    if compiled.err.strip():
        return ['status 0 with output on stderr: %r' % compiled.err[:200]]
    # A damaged program may loop forever or write without end; it must not
    # die of a fault the runtime does not report.
    executed = run(['./prog'], work, min(settings['run_timeout'], 3.0), limited=True)
    if not executed.timed_out and executed.signal() and executed.signal() != signal.SIGXFSZ:
        return ['the executable dies by signal %d' % executed.signal()]
    return []


def first_diagnostic_kind(r):
    """A short label of how the compiler ended, for the summary."""
    if r.status == 0:
        return 'compiled'
    first = r.err.split(b'\n', 1)[0].decode('latin-1')
    m = re.match(r'(Lexer error|Syntax error|Semantic error|Compilation error)', first)
    return m.group(1) if m else 'other'


# ---- driving many seeds ----

def parse_seeds(text):
    seeds = []
    for part in text.split(','):
        if '-' in part:
            low, high = part.split('-')
            seeds.extend(range(int(low), int(high) + 1))
        elif part:
            seeds.append(int(part))
    return seeds


def work_item(item):
    mode, seed, settings = item
    try:
        return (differential if mode == 'diff' else mutation)(seed, settings)
    except Exception as error:        # a fault of this harness, reported like any failure
        return Outcome(mode, seed, False, 'harness error', repr(error))


def run_many(items, jobs, report, progress=0):
    """Runs (mode, seed, settings) items in parallel; calls report per
    outcome, and every `progress` outcomes writes a count to stderr."""
    outcomes = []
    with multiprocessing.Pool(jobs) as pool:
        for outcome in pool.imap_unordered(work_item, items):
            outcomes.append(outcome)
            report(outcome)
            if progress and len(outcomes) % progress == 0:
                failed = sum(not o.ok for o in outcomes)
                sys.stderr.write('%d done, %d failed\n' % (len(outcomes), failed))
                sys.stderr.flush()
    return outcomes


def settings_from(args):
    os.makedirs(args.work, exist_ok=True)
    os.makedirs(args.failures, exist_ok=True)
    return {'vorncc': os.path.abspath(args.vorncc), 'work': os.path.abspath(args.work),
            'failures': os.path.abspath(args.failures), 'header_dir': os.path.abspath(args.header_dir),
            'compile_timeout': args.compile_timeout, 'run_timeout': args.run_timeout,
            'big_share': args.big_share, 'flags': shlex.split(args.flags)}


def add_common_arguments(parser, work_required=True):
    parser.add_argument('--vorncc', required=True, help='the compiler under test')
    parser.add_argument('--work', required=work_required, help='scratch directory')
    parser.add_argument('--failures', help='where failing inputs are saved (default: WORK/failures)')
    parser.add_argument('--header-dir', default=DEFAULT_HEADER_DIR, help='directory of vorn_twin.h')
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 2)
    parser.add_argument('--compile-timeout', type=float, default=120.0)
    parser.add_argument('--run-timeout', type=float, default=10.0)
    parser.add_argument('--big-share', type=float, default=0.08,
                        help='share of mutations that build huge or very deep inputs')
    parser.add_argument('--flags', default='', help='extra vorncc options for every compilation, e.g. --flags=-O')


def summarize(outcomes, out=sys.stdout):
    failed = [o for o in outcomes if not o.ok]
    notes = {}
    for o in outcomes:
        if o.mode == 'mutant':
            notes[o.note] = notes.get(o.note, 0) + 1
    if notes:
        out.write('mutants ended as: %s\n' % ', '.join('%s %d' % kv for kv in sorted(notes.items())))
    slow = sorted(outcomes, key=lambda o: -o.seconds)[:3]
    if slow:
        out.write('slowest compiles: %s\n' % ', '.join('%s %d %.1fs' % (o.mode, o.seed, o.seconds) for o in slow))
    out.write('%d passed, %d failed\n' % (len(outcomes) - len(failed), len(failed)))
    return 1 if failed else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('mode', choices=('diff', 'mutate'))
    parser.add_argument('--seeds', required=True, help='seeds, e.g. 1-500 or 3,7,9')
    parser.add_argument('--progress', type=int, default=0, help='report a count every N programs')
    add_common_arguments(parser)
    args = parser.parse_args(argv)
    if args.failures is None:
        args.failures = os.path.join(args.work, 'failures')
    settings = settings_from(args)
    mode = 'diff' if args.mode == 'diff' else 'mutant'
    items = [(mode, seed, settings) for seed in parse_seeds(args.seeds)]

    def report(outcome):
        if not outcome.ok:
            print(outcome.line(), flush=True)

    return summarize(run_many(items, args.jobs, report, args.progress))


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
