#!/usr/bin/env python3
"""Random Vorn programs with C twins that must print the same bytes.

One seed gives one program: a handful of functions with parameters and
results, every value type, every operator the analyser accepts, casts, arrays,
branches, bounded loops, bounded recursion, calls and prints. The same tree is
written twice: as Vorn source, and as a C program that computes the same thing
with the generated code's semantics spelled out (64-bit wrapping integers,
truncating division, characters as 64-bit values, comparisons that follow
ucomisd on NaN, 0.0 - x for a negated double, left-to-right evaluation of every
call).

Some shapes are there for the optimiser and the register allocator:
literal-only subtrees (some wrap at 64 bits, divide by -1 or take a
remainder), loops over values they never write (with divisions and element
reads that would fail, kept from running by a guard or by a loop of no trip),
branches a constant condition rules out, locals read after a call,
expression trees deeper than the registers, functions with more live locals
than registers, self-recursion by a tail call or accumulating on the way back
(thousands of levels at most), and array walks whose loop bound is or is not
the index's range.

Programs are valid and terminate by construction:
- loop counters are read-only inside their loops, and every loop has a small
  trip count;
- recursion goes through a depth parameter that shrinks on every self-call;
- other calls only go to functions of a higher rank, so the call graph is a
  DAG, and an estimated execution cost keeps the whole run small;
- an array index is an in-range literal, a loop counter whose range is known,
  or an index variable that is only ever written through a clamp to its bound;
- integer divisors are positive literals, divisors guarded by an expression
  that turns 0 and -1 into other values, or calls of a helper that checks
  for 0;
- a stored string expression mentions at most one string variable, so strings
  grow linearly, never doubling in a loop.

Usage: vorngen.py SEED [--vorn FILE] [--c FILE]
"""

import argparse
import random
import sys

INT, DBL, BOOL, CHR, STR, VOID = 'int', 'double', 'boolean', 'character', 'string', 'void'
VALUE_TYPES = (INT, DBL, BOOL, CHR, STR)
C_TYPES = {INT: 'int64_t', DBL: 'double', BOOL: 'int64_t', CHR: 'int64_t',
           STR: 'const char *', VOID: 'void'}
COMPARISONS = ('==', '!=', '<', '>', '<=', '>=')
PRECEDENCE = {'||': 1, '&&': 2, '==': 3, '!=': 3, '<': 4, '>': 4, '<=': 4, '>=': 4,
              '+': 5, '-': 5, '*': 6, '/': 6}
UNARY_PRECEDENCE = 7
ATOM_PRECEDENCE = 8

# The twin's runtime is the shared header: formatting, wrapping arithmetic,
# ucomisd-style double comparisons, index checks and exit.
TWIN_PRINT = 'twin_print'
TWIN_CONCAT = 'twin_concat'
TWIN_TO_STRING = {INT: 'twin_int', DBL: 'twin_double', BOOL: 'twin_bool', CHR: 'twin_char'}
CASTS = ((DBL, INT), (CHR, INT), (INT, CHR), (STR, INT), (STR, DBL), (STR, BOOL), (STR, CHR))

C_PRELUDE = '#include <stdint.h>\n#include "vorn_twin.h"\n'
DOUBLE_COMPARISON = {'==': 'twin_deq', '!=': 'twin_dne', '<': 'twin_dlt', '<=': 'twin_dle',
                     '>': 'twin_dgt', '>=': 'twin_dge'}
INTEGER_ARITHMETIC = {'+': 'twin_add', '-': 'twin_sub', '*': 'twin_mul', '/': 'twin_div'}

# Helpers every program carries: integer and character division that can
# never trap, whatever the divisor (the most negative value over -1 wraps).
HELPERS_VORN = '''int safediv(int a, int b) {
    if (b == 0) {
        return a;
    }
    return a / b;
}

character safedivc(character a, character b) {
    int bi = (int) b;
    if (bi == 0) {
        return a;
    }
    return a / b;
}
'''
HELPERS_C = '''static int64_t u_safediv(int64_t a, int64_t b) {
    if (b == 0) return a;
    return twin_div(a, b);
}

static int64_t u_safedivc(int64_t a, int64_t b) {
    if (b == 0) return a;
    return twin_div(a, b);
}
'''


# ---- expressions ----

class Expr:
    paren = False
    precedence = ATOM_PRECEDENCE

    def level(self):
        return ATOM_PRECEDENCE if self.paren else self.precedence


class Lit(Expr):
    def __init__(self, t, text, c_text):
        self.t, self.text, self.c_text = t, text, c_text


class Ref(Expr):
    def __init__(self, var):
        self.t, self.name = var.t, var.name


class Elem(Expr):
    """array[index]; the index is a name or an integer literal's text."""
    def __init__(self, array, index, index_is_name):
        self.t, self.array, self.index, self.index_is_name = array.t, array.name, index, index_is_name
        self.size = array.size


class Unary(Expr):
    precedence = UNARY_PRECEDENCE

    def __init__(self, op, operand):
        self.t, self.op, self.operand = operand.t, op, operand


class Binary(Expr):
    def __init__(self, op, left, right, t):
        self.op, self.left, self.right, self.t = op, left, right, t
        self.precedence = PRECEDENCE[op]


class Call(Expr):
    def __init__(self, function, args):
        self.t, self.function, self.args = function.ret, function, args


class Cast:
    """Only ever the whole initialiser of a scalar declaration."""
    def __init__(self, target, operand):
        self.t, self.source, self.operand = target, operand.t, operand


# ---- statements ----

class Decl:
    def __init__(self, t, declarators):
        self.t, self.declarators = t, declarators      # [(name, Expr or Cast)]


class ArrayDecl:
    def __init__(self, t, name, size, size_name, values, ghost):
        self.t, self.name, self.size, self.size_name = t, name, size, size_name
        self.values = values                            # list of Expr or None
        self.ghost = ghost                              # (name, literal) after the array, or None


class Assign:
    def __init__(self, target, value, op='=', wrapped=False):
        self.target, self.value, self.op, self.wrapped = target, value, op, wrapped


class Step:
    """++ or -- on a place, in one of the six spellings the grammar takes."""
    def __init__(self, op, target, style):
        self.op, self.target, self.style = op, target, style


class CallStmt:
    def __init__(self, call):
        self.call = call


class Print:
    def __init__(self, args):
        self.args = args


class Exit:
    def __init__(self, value):
        self.value = value


class Return:
    def __init__(self, value):
        self.value = value


class If:
    def __init__(self, branches, otherwise):
        self.branches, self.otherwise = branches, otherwise   # [(cond, body)], body or None


class While:
    def __init__(self, cond, body):
        self.cond, self.body = cond, body


class For:
    def __init__(self, init, cond, update, body):
        self.init, self.cond, self.update, self.body = init, cond, update, body


class Break:
    pass


class Continue:
    pass


class Block:
    def __init__(self, body):
        self.body = body


class Comment:
    def __init__(self, text, block):
        self.text, self.block = text, block


# ---- program model ----

class Var:
    """kind: scalar, param, array, index (clamped to [0, bound)), counter
    (loop variable with a known range inside its loop), depth (recursion)."""
    def __init__(self, name, t, kind, size=0, bound=0, low=0, high=-1):
        self.name, self.t, self.kind = name, t, kind
        self.size, self.bound, self.low, self.high = size, bound, low, high
        self.writable = kind in ('scalar', 'param')
        self.frozen = False             # an array no statement may write, while a loop runs

    def scalar(self):
        return self.kind != 'array'


class Function:
    def __init__(self, name, ret, params, rank):
        self.name, self.ret, self.params, self.rank = name, ret, params, rank
        self.depth_param = None
        self.max_depth = 0
        self.self_calls = 0
        self.base_cost = 1
        self.fixed_cost = None          # linear recursion: its cost hardly grows with depth
        self.body = []

    def cost(self, depth):
        if self.fixed_cost is not None:
            return self.fixed_cost
        if self.depth_param is None:
            return self.base_cost
        return self.base_cost * sum(self.self_calls ** level for level in range(depth + 1))


SAFEDIV = Function('safediv', INT, [('a', INT), ('b', INT)], 10 ** 6)
SAFEDIVC = Function('safedivc', CHR, [('a', CHR), ('b', CHR)], 10 ** 6)


class Context:
    """Generation state inside one function."""
    def __init__(self, function, budget):
        self.function = function
        self.scopes = [[]]
        self.loops = 0
        self.nest = 0
        self.mult = 1
        self.cost = 0
        self.budget = budget
        self.allow_self = True
        self.allow_calls = True
        self.many_locals = 0

    def visible(self):
        return [v for scope in self.scopes for v in scope]

    def add(self, var):
        self.scopes[-1].append(var)
        return var


# Functions may bear the names of C library and start-up symbols: they are the
# program's own and must not replace the ones the runtime uses.
LIBRARY_NAMES = ('strlen', 'puts', 'fputs', 'malloc', 'memcpy', 'abort', 'write', 'free', 'printf',
                 'snprintf', 'fflush', 'strtod', 'atoi', 'signal', 'sigaction', 'memset', '_start', '_init',
                 '_fini', 'stdout', 'stderr')


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.counter = 0
        self.functions = []
        self.used_library_names = set()

    # -- small helpers --

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, items):
        return self.rng.choice(items)

    def weighted(self, options):
        """options: [(weight, value)] with weight > 0."""
        total = sum(w for w, _ in options)
        x = self.rng.random() * total
        for w, value in options:
            x -= w
            if x < 0:
                return value
        return options[-1][1]

    def fresh(self, stem):
        self.counter += 1
        if self.chance(0.03):
            stem = stem + '_' + 'x' * self.rng.randint(20, 80)
        elif self.chance(0.03):
            stem = stem.capitalize() + '_'
        return '%s%d' % (stem, self.counter)

    def variable_name(self, stems):
        """Now and then a name that only looks like one of the lowering's
        temporaries (those, _t and digits, are reserved)."""
        if self.chance(0.02):
            self.counter += 1
            return self.pick(['_t%dx', '_T%d', '_t_%d', '__t%d', 't%d']) % self.counter
        return self.fresh(self.pick(stems))

    def function_name(self):
        free = [n for n in LIBRARY_NAMES if n not in self.used_library_names]
        if free and self.chance(0.05):
            name = self.pick(free)
            self.used_library_names.add(name)
            return name
        return self.fresh(self.pick(['f', 'fn', 'calc', 'step', 'mix', 'walk']))

    # -- literals --

    def int_lit(self, value=None):
        if value is None:
            value = self.weighted([(6, self.rng.randint(0, 9)), (3, self.rng.randint(10, 1000)),
                                   (1, self.pick([2147483647, 1000000007, 65536, 4294967, 123456789,
                                                  2147483646, 99999, 1 << 30]))])
        text = str(value)
        if value < 100 and self.chance(0.03):
            text = '00' + text
        return Lit(INT, text, 'INT64_C(%d)' % value)

    def double_lit(self):
        shapes = [
            lambda: '%d.%s' % (self.rng.randint(0, 20), self.pick(['0', '5', '25', '125', '75'])),
            lambda: '%d.%d' % (self.rng.randint(0, 999), self.rng.randint(0, 999)),
            lambda: self.pick(['0.1', '0.2', '0.3', '1.1', '2.675', '0.7', '3.3', '1.0', '2.0',
                               '100.0', '0.5', '10.0']),
            lambda: '0.' + '0' * self.rng.randint(3, 12) + str(self.rng.randint(1, 99999)),
            lambda: str(self.rng.randint(1, 9)) + '0' * self.rng.randint(10, 25) + '.0',
            lambda: self.pick(['3.14159265358979323846', '2.718281828459045', '1.4142135623730951',
                               '123456789012345678.5', '0.30000000000000004', '9007199254740993.0',
                               '1234567.1234567', '99999999999999999999.125']),
        ]
        text = self.pick(shapes)()
        return Lit(DBL, text, text)

    def char_lit(self, code=None):
        if code is None:
            code = self.weighted([(8, self.rng.randint(97, 122)), (3, self.rng.randint(32, 126)),
                                  (2, self.pick([10, 9, 13, 39, 34, 92, 8, 12])),
                                  (1, self.rng.randint(128, 255)), (1, self.rng.randint(1, 31))])
        escapes = {10: r'\n', 9: r'\t', 13: r'\r', 39: r"\'", 92: r'\\', 8: r'\b', 12: r'\f', 0: r'\0'}
        if code in escapes and (code in (10, 39, 92, 0) or self.chance(0.7)):
            body = escapes[code]
        elif code in (ord('n'), ord('t'), ord('r'), ord('b'), ord('f'), ord('0')):
            body = chr(code)
        elif 97 <= code <= 122 and self.chance(0.1):
            body = '\\' + chr(code)     # an escape that means the letter itself
        else:
            body = chr(code)
        return Lit(CHR, "'" + body + "'", 'INT64_C(%d)' % code)

    def string_value(self):
        pieces = [
            lambda: self.pick(['', 'a', 'x = ', 'total: ', ', ', 'end', 'Vorn', ' ', '|']),
            lambda: self.pick([' + ', ' - ', ' * ', ' / ', ' = ', ' == ', ' && ', ' || ', ' < ',
                               'goto B1', 'call f, 2', 'if x goto B3', 'return', 'arg ',
                               'param int x', 'a[0]', 'inttostring 5', '_t0', 'B12', '#', '#{ x }#']),
            lambda: self.pick(['"', "'", '\\', '\n', '\t', '\r', 'tab\there', 'say "hi"', "it's",
                               'back\\slash', '\\n']),
            lambda: ''.join(chr(self.rng.randint(32, 126)) for _ in range(self.rng.randint(1, 12))),
            lambda: self.pick(['\u00e9t\u00e9', '\xff', '\x01', '\x7f', 'caf\u00e9']),
            lambda: self.pick(['%d', '%s', '%n', '%%', '100%', '%x%p', '%.3f']),
        ]
        if self.chance(0.002):
            return ('<' + 'long' * self.rng.randint(1000, 50000) + '>').encode()
        if self.chance(0.01):
            pieces.append(lambda: 'cut\x00here')
        text = ''.join(self.pick(pieces)() for _ in range(self.rng.randint(1, 3)))
        return text.encode('utf-8')

    def string_lit(self):
        data = self.string_value()
        out = []
        for byte in data:
            ch = chr(byte)
            if ch == '"':
                out.append('\\"')
            elif ch == '\\':
                out.append('\\\\')
            elif ch == '\n':
                out.append('\\n')
            elif ch == '\t':
                out.append('\\t' if self.chance(0.7) else '\t')
            elif ch == '\r':
                out.append('\\r')
            elif ch == '\x00':
                out.append('\\0')
            elif ch == "'" and self.chance(0.5):
                out.append("\\'")
            elif ch in 'acdeghijklmopqsuvwxyz' and self.chance(0.05):
                out.append('\\' + ch)
            else:
                out.append(ch)
        vorn = '"' + ''.join(out) + '"'
        c_text = '"' + ''.join('\\%03o' % b if (b < 32 or b > 126 or chr(b) in '"\\?') else chr(b)
                               for b in data) + '"'
        return Lit(STR, vorn, c_text)

    def special_low(self):
        """INT64_MIN, as (-2147483647 - 1) * 65536 * 65536."""
        low = Binary('*', Binary('*', Binary('-', Unary('-', self.int_lit(2147483647)), self.int_lit(1), INT),
                                 self.int_lit(65536), INT), self.int_lit(65536), INT)
        low.left.left.paren = True
        low.paren = True
        return low

    def special(self, t):
        """Values at the edges: INT64_MIN and INT64_MAX, NaN, infinities,
        negative zero, the character 0."""
        if t == INT:
            low = self.special_low()
            choice = self.rng.randint(0, 2)
            if choice == 0:
                return low
            if choice == 1:
                return Binary('-', low, self.int_lit(1), INT)       # wraps to INT64_MAX
            return Unary('-', self.int_lit(1))
        if t == DBL:
            zero, one = (lambda: Lit(DBL, '0.0', '0.0')), (lambda: Lit(DBL, '1.0', '1.0'))
            return self.pick([Binary('/', zero(), zero(), DBL), Binary('/', one(), zero(), DBL),
                              Binary('/', Unary('-', one()), zero(), DBL), Binary('*', zero(), Unary('-', one()), DBL)])
        if t == CHR:
            return Lit(CHR, self.pick(["''", "'\\0'"]), 'INT64_C(0)')
        return self.literal(t)

    def literal(self, t):
        if t == INT:
            return self.int_lit()
        if t == DBL:
            return self.double_lit()
        if t == CHR:
            return self.char_lit()
        if t == STR:
            return self.string_lit()
        value = self.chance(0.5)
        return Lit(BOOL, 'true' if value else 'false', '1' if value else '0')

    # -- places and names --

    def readable(self, ctx, t):
        return [v for v in ctx.visible() if v.t == t and v.scalar()]

    def writable(self, ctx, t):
        return [v for v in ctx.visible() if v.t == t and v.writable]

    def arrays(self, ctx, t):
        return [v for v in ctx.visible() if v.t == t and v.kind == 'array']

    def index_for(self, ctx, array):
        """An index that is in range for the array whenever it is evaluated;
        very rarely any int variable, which the runtime's check must catch
        exactly where the twin's does."""
        if self.chance(0.002):
            wild = [v.name for v in ctx.visible() if v.t == INT and v.scalar()]
            if wild:
                return self.pick(wild), True
        names = [v.name for v in ctx.visible()
                 if (v.kind == 'index' and v.bound <= array.size)
                 or (v.kind == 'counter' and v.t == INT and v.low >= 0 and v.high < array.size)]
        if names and self.chance(0.7):
            return self.pick(names), True
        return str(self.rng.randint(0, array.size - 1)), False

    def element(self, ctx, array):
        index, is_name = self.index_for(ctx, array)
        return Elem(array, index, is_name)

    def place(self, ctx, types):
        """A writable variable or an array element of one of the types."""
        options = [(3, Ref(v)) for v in ctx.visible() if v.t in types and v.writable]
        options += [(2, self.element(ctx, a)) for a in ctx.visible()
                    if a.kind == 'array' and a.t in types and not a.frozen]
        return self.weighted(options) if options else None

    # -- expressions --

    def leaf(self, ctx, t, strings):
        options = [(3, 'literal'), (0.3, 'special')]
        names = self.readable(ctx, t)
        arrays = self.arrays(ctx, t)
        if t == STR and strings[0] <= 0:
            names, arrays = [], []
        if names:
            options.append((6, 'name'))
        if arrays:
            options.append((3, 'element'))
        choice = self.weighted(options)
        if choice == 'name':
            strings[0] -= t == STR
            return Ref(self.pick(names))
        if choice == 'element':
            strings[0] -= t == STR
            return self.element(ctx, self.pick(arrays))
        if choice == 'special':
            e = self.special(t)
            if isinstance(e, Binary):
                e.paren = True
            return e
        return self.literal(t)

    def expr(self, ctx, t, depth, strings=None):
        """strings: how many string variables the expression may still name."""
        if strings is None:
            strings = [1]
        if depth >= 2 and self.chance(0.01):
            depth = 6
        if depth <= 0 or self.chance(0.25):
            e = self.leaf(ctx, t, strings)
        else:
            e = self.compound_expr(ctx, t, depth - 1, strings)
        if e.precedence < ATOM_PRECEDENCE and self.chance(0.1):
            e.paren = True
        return e

    def compound_expr(self, ctx, t, depth, strings):
        options = [(2, 'leaf')]
        if t in (INT, DBL, CHR):
            options += [(6, 'arith'), (2, 'neg')]
        if t == INT:
            options += [(3, 'compare'), (2, 'logic'), (1, 'not'), (2, 'div')]
        if t == DBL:
            options += [(2, 'div')]
        if t == CHR:
            options += [(2, 'compare'), (1, 'div')]
        if t == BOOL:
            options += [(3, 'compare'), (3, 'dcompare'), (3, 'logic'), (2, 'not')]
        if t == STR:
            options += [(5, 'concat')]
        if self.callees(ctx, t):
            options += [(3, 'call')]
        options += [(1, 'constant')]
        choice = self.weighted(options)
        if choice == 'arith':
            op = self.pick(('+', '-', '*'))
            return Binary(op, self.expr(ctx, t, depth, strings), self.expr(ctx, t, depth, strings), t)
        if choice == 'neg':
            return Unary(self.pick(('-', '-', '+')), self.expr(ctx, t, depth, strings))
        if choice == 'not':
            return Unary('!', self.expr(ctx, t, depth, strings))
        if choice == 'compare':
            operands = t                       # int, character and boolean comparisons keep the type
            return Binary(self.pick(COMPARISONS), self.expr(ctx, operands, depth),
                          self.expr(ctx, operands, depth), t)
        if choice == 'dcompare':
            return Binary(self.pick(COMPARISONS), self.expr(ctx, DBL, depth),
                          self.expr(ctx, DBL, depth), BOOL)
        if choice == 'logic':
            return Binary(self.pick(('&&', '||')), self.expr(ctx, t, depth),
                          self.expr(ctx, t, depth), t)
        if choice == 'div':
            return self.division(ctx, t, depth)
        if choice == 'concat':
            return Binary('+', self.expr(ctx, STR, depth, strings),
                          self.expr(ctx, STR, depth, strings), STR)
        if choice == 'call':
            call = self.call(ctx, t, strings, depth)
            if call is not None:
                return call
        if choice == 'constant':
            return self.constant(t, self.rng.randint(1, 3))
        return self.leaf(ctx, t, strings)

    # -- literal-only subtrees: what constant folding must get exactly right --

    def wrapping_int(self):
        """Products and sums of literals beyond 64 bits, and the edges."""
        big = lambda: self.int_lit(self.pick([2147483647, 2147483646, 1 << 30, 1000000007, 65536]))
        shape = self.rng.randint(0, 3)
        if shape == 0:
            return Binary('*', Binary('*', big(), big(), INT), big(), INT)
        if shape == 1:
            return Binary('+', Binary('*', big(), big(), INT), Binary('*', big(), big(), INT), INT)
        if shape == 2:
            return self.special_low()
        return Binary('-', self.special_low(), self.int_lit(self.rng.randint(1, 9)), INT)

    def constant(self, t, depth):
        if t == INT:
            return self.constant_int(depth)
        if t == BOOL:
            return self.constant_bool(depth)
        if t == DBL:
            if depth <= 0 or self.chance(0.3):
                return self.double_lit() if self.chance(0.8) else Unary('-', self.double_lit())
            return Binary(self.pick(('+', '-', '*', '/')), self.constant(DBL, depth - 1),
                          self.constant(DBL, depth - 1), DBL)
        if t == CHR:
            if depth <= 0 or self.chance(0.3):
                return self.char_lit()
            if self.chance(0.3):
                return Binary('/', self.constant(CHR, depth - 1),
                              self.char_lit(self.rng.randint(1, 126)), CHR)
            return Binary(self.pick(('+', '-', '*', '<', '==')), self.constant(CHR, depth - 1),
                          self.constant(CHR, depth - 1), CHR)
        if depth <= 0 or self.chance(0.4):
            return self.string_lit()
        return Binary('+', self.constant(STR, depth - 1), self.constant(STR, depth - 1), STR)

    def constant_int(self, depth):
        if depth <= 0 or self.chance(0.2):
            return self.weighted([(5, self.int_lit), (1, self.wrapping_int),
                                  (1, lambda: Unary('-', self.int_lit()))])()
        left = self.constant_int(depth - 1)
        shape = self.weighted([(4, 'arith'), (2, 'div'), (1, 'minus_one'), (1, 'modulo'), (1, 'compare')])
        if shape == 'arith':
            return Binary(self.pick(('+', '-', '*')), left, self.constant_int(depth - 1), INT)
        if shape == 'compare':
            return Binary(self.pick(COMPARISONS), left, self.constant_int(depth - 1), INT)
        if shape == 'minus_one':
            return Binary('/', left, Unary('-', self.int_lit(1)), INT)
        divisor = self.int_lit(self.rng.randint(1, 100) if self.chance(0.8)
                               else self.pick([2147483647, 65536]))
        if self.chance(0.2):
            divisor = Unary('-', divisor)
        if shape == 'div':
            return Binary('/', left, divisor, INT)
        # a - a / b * b, the remainder as a Vorn program writes it
        quotient = Binary('/', left, divisor, INT)
        quotient.paren = True
        return Binary('-', self.clone(left), Binary('*', quotient, self.clone(divisor), INT), INT)

    def constant_bool(self, depth):
        if depth <= 0 or self.chance(0.3):
            return self.literal(BOOL)
        shape = self.rng.randint(0, 3)
        if shape == 0:
            return Unary('!', self.constant_bool(depth - 1))
        if shape == 1:
            return Binary(self.pick(('&&', '||')), self.constant_bool(depth - 1),
                          self.constant_bool(depth - 1), BOOL)
        if shape == 2:
            return Binary(self.pick(COMPARISONS), self.constant_bool(depth - 1),
                          self.constant_bool(depth - 1), BOOL)
        return Binary(self.pick(COMPARISONS), self.constant(DBL, depth - 1),
                      self.constant(DBL, depth - 1), BOOL)

    def division(self, ctx, t, depth):
        left = self.expr(ctx, t, depth)
        if t == DBL:
            return Binary('/', left, self.expr(ctx, DBL, depth), DBL)
        if t == CHR:
            if self.chance(0.5):
                return Binary('/', left, self.char_lit(self.rng.randint(1, 126)), CHR)
            return Call(SAFEDIVC, [left, self.expr(ctx, CHR, depth)])
        if self.chance(0.003):
            # A fault on purpose (both sides end with the runtime's message),
            # or the one quotient that wraps.
            if self.chance(0.5):
                return Binary('/', left, Binary('-', self.clone(left), self.clone(left), INT), INT)
            return Binary('/', self.special_low(), Unary('-', self.int_lit(1)), INT)
        shape = self.rng.randint(0, 2)
        if shape == 0:
            return Binary('/', left, self.int_lit(self.rng.randint(1, 12)), INT)
        if shape == 1:
            return Call(SAFEDIV, [left, self.expr(ctx, INT, depth)])
        # d + (d == 0) * 2 + (d == -1) * 4 is never 0 or -1, and is d otherwise.
        # The divisor is evaluated three times: no self-call in it, or the
        # recursion would branch beyond its cost bound.
        saved, ctx.allow_self = ctx.allow_self, False
        divisor = self.expr(ctx, INT, min(depth, 1))
        ctx.allow_self = saved
        d = lambda: self.clone(divisor)
        zero = Binary('==', d(), self.int_lit(0), INT)
        zero.paren = True
        minus = Binary('==', d(), Unary('-', self.int_lit(1)), INT)
        minus.paren = True
        guarded = Binary('+', Binary('+', d(), Binary('*', zero, self.int_lit(2), INT), INT),
                         Binary('*', minus, self.int_lit(4), INT), INT)
        guarded.paren = True
        return Binary('/', left, guarded, INT)

    def clone(self, e):
        """A copy of an expression; identical evaluation, separate node."""
        if isinstance(e, Binary):
            c = Binary(e.op, self.clone(e.left), self.clone(e.right), e.t)
        elif isinstance(e, Unary):
            c = Unary(e.op, self.clone(e.operand))
        elif isinstance(e, Call):
            c = Call(e.function, [self.clone(a) for a in e.args])
        else:
            return e
        c.paren = e.paren
        return c

    # -- calls --

    def callees(self, ctx, t):
        if not ctx.allow_calls:
            return []
        me = ctx.function
        found = [f for f in self.functions if f.ret == t and f.rank > me.rank
                 and ctx.cost + ctx.mult * f.cost(f.max_depth) <= ctx.budget]
        if (me.ret == t and me.depth_param is not None and ctx.allow_self and ctx.mult == 1
                and me.self_calls < (2 if me.max_depth <= 4 else 1)):
            found.append(me)
        return found

    def call(self, ctx, t, strings=None, depth=2):
        options = self.callees(ctx, t)
        if not options:
            return None
        f = self.pick(options)
        args = []
        if f.depth_param is not None:
            if f is ctx.function:
                f.self_calls += 1
                args.append(Binary('-', Ref(ctx.function.depth_var), self.int_lit(self.pick([1, 1, 2])), INT))
            else:
                levels = self.rng.randint(0, f.max_depth)
                args.append(self.int_lit(levels))
                ctx.cost += ctx.mult * f.cost(levels)
        elif f is not ctx.function:
            ctx.cost += ctx.mult * f.cost(0)
        budget = strings if strings is not None else [1]
        for _, pt in f.params[len(args):]:
            args.append(self.expr(ctx, pt, self.rng.randint(0, depth), budget if pt == STR else None))
        return Call(f, args)

    # -- conditions --

    def condition(self, ctx):
        t = self.weighted([(5, INT), (4, BOOL), (1, CHR), (0.3, STR)])
        if t == STR:
            return self.expr(ctx, STR, 1)       # a string is a pointer, never null: always true
        if t == BOOL and self.chance(0.5):
            return Binary(self.pick(COMPARISONS), self.expr(ctx, DBL, 1), self.expr(ctx, DBL, 1), BOOL)
        if self.chance(0.6):
            return Binary(self.pick(COMPARISONS), self.expr(ctx, t, 1), self.expr(ctx, t, 1), t)
        e = self.expr(ctx, t, 2)
        if self.chance(0.2):
            e = Unary('!', e) if t != CHR else e
        return e

    # -- statements --

    def block(self, ctx, count):
        ctx.scopes.append([])
        ctx.nest += 1
        body = []
        for _ in range(count):
            if ctx.cost >= ctx.budget:
                break
            body.extend(self.statement(ctx))
        ctx.nest -= 1
        ctx.scopes.pop()
        return body

    def statement(self, ctx):
        """One statement, or a few that belong together."""
        ctx.cost += ctx.mult
        options = [(6, self.declaration), (5, self.assignment), (3, self.compound_assignment),
                   (3, self.step), (5, self.print_statement), (1, self.comment)]
        if ctx.nest < 4:
            options += [(4, self.if_statement), (1, self.block_statement), (1, self.array_declaration)]
        if ctx.nest < 4 and ctx.loops < 3 and ctx.mult <= 16:
            options += [(4, self.loop)]
        if self.callees(ctx, VOID):
            options += [(3, self.call_statement)]
        if ctx.loops > 0:
            options += [(2, self.break_or_continue)]
        if [v for v in ctx.visible() if v.kind == 'index']:
            options += [(2, self.clamp)]
        options += [(1, self.early_return), (0.08, self.exit_statement)]
        options += [(1.5, self.dead_branch), (1, self.live_across_call), (0.7, self.deep_expression),
                    (0.03, self.unread_fault)]
        if ctx.nest <= 1 and ctx.mult <= 4 and ctx.many_locals < 2:
            options += [(0.3, self.many_locals)]
        return self.weighted(options)(ctx)

    def declaration(self, ctx):
        t = self.pick(VALUE_TYPES)
        declarators = []
        for _ in range(self.weighted([(8, 1), (2, 2), (1, 3)])):
            init = self.cast(ctx, t) if self.chance(0.2) else None
            if init is None:
                init = self.expr(ctx, t, self.rng.randint(0, 3))
            var = Var(self.variable_name(['v', 'val', 'acc', 'tmp', 'x', 'sum', 'res', 'n']), t, 'scalar')
            declarators.append((var.name, init))
            ctx.add(var)
        return [Decl(t, declarators)]

    def cast(self, ctx, target):
        pairs = [p for p in CASTS if p[0] == target]
        if not pairs:
            return None
        _, source = self.pick(pairs)
        names = self.readable(ctx, source)
        if names and (source == BOOL or self.chance(0.5)):
            return Cast(target, Ref(self.pick(names)))
        if source == BOOL:
            return None
        return Cast(target, self.literal(source))

    def array_declaration(self, ctx):
        t = self.pick(VALUE_TYPES)
        size = self.rng.randint(1, 6) if self.chance(0.85) else self.rng.randint(7, 40)
        out = []
        size_name = None
        if self.chance(0.25):
            size_var = ctx.add(Var(self.fresh('len'), INT, 'scalar'))
            out.append(Decl(INT, [(size_var.name, self.int_lit(size))]))
            size_name = size_var.name
        name = self.fresh(self.pick(['a', 'arr', 'tab', 'buf']))
        array = Var(name, t, 'array', size=size)
        ghost = None
        if self.chance(0.05):
            ghost = (self.fresh('ghost'), self.literal(t))
        fill = self.rng.random() if size <= 6 else 0.9
        if fill < 0.65:
            values = [self.expr(ctx, t, self.rng.randint(0, 2)) for _ in range(size)]
            out.append(ArrayDecl(t, name, size, size_name, values, ghost))
            ctx.add(array)
            return out
        given = self.rng.randint(0, size) if fill < 0.8 else 0
        values = [self.expr(ctx, t, 1) for _ in range(given)] or None
        out.append(ArrayDecl(t, name, size, size_name, values, ghost))
        # Elements the list leaves out are written before the array becomes
        # readable: nothing ever reads an unwritten element.
        if given == 0 and self.chance(0.7):
            out.append(self.fill_loop(ctx, array))
        else:
            for i in range(given, size):
                out.append(Assign(Elem(array, str(i), False), self.expr(ctx, t, 1)))
        ctx.add(array)
        return out

    def fill_loop(self, ctx, array):
        counter = Var(self.fresh('z'), INT, 'counter', low=0, high=array.size - 1)
        ctx.scopes.append([counter])
        saved = ctx.mult
        ctx.mult *= array.size
        ctx.cost += ctx.mult
        value = self.expr(ctx, array.t, 2)
        ctx.mult = saved
        ctx.scopes.pop()
        init = Decl(INT, [(counter.name, self.int_lit(0))])
        cond = Binary('<', Ref(counter), self.int_lit(array.size), INT)
        update = Step('++', Ref(counter), 'post')
        return For(init, cond, update, [Assign(Elem(array, counter.name, True), value)])

    def assignment(self, ctx):
        target = self.place(ctx, VALUE_TYPES)
        if target is None:
            return self.declaration(ctx)
        strings = [1]
        return [Assign(target, self.expr(ctx, target.t, self.rng.randint(0, 3), strings),
                       wrapped=self.chance(0.05))]

    def compound_assignment(self, ctx):
        op = self.pick(('+=', '-='))
        target = self.place(ctx, (INT, DBL, CHR, STR) if op == '+=' else (INT, DBL, CHR))
        if target is None:
            return self.declaration(ctx)
        strings = [0]                     # the target itself is the one string allowed
        return [Assign(target, self.expr(ctx, target.t, self.rng.randint(0, 2), strings), op,
                       wrapped=self.chance(0.05))]

    def step(self, ctx):
        target = self.place(ctx, (INT, DBL, CHR))
        if target is None:
            return self.declaration(ctx)
        style = self.pick(('post', 'post', 'pre', 'paren_post', 'paren_pre', 'wrapped_post', 'wrapped_pre'))
        return [Step(self.pick(('++', '--')), target, style)]

    def print_statement(self, ctx):
        args = []
        for _ in range(self.weighted([(5, 1), (4, 2), (2, 3), (1, 5)])):
            t = self.pick(VALUE_TYPES)
            args.append(self.expr(ctx, t, self.rng.randint(0, 3), [3]))
        return [Print(args)]

    def call_statement(self, ctx):
        call = self.call(ctx, VOID)
        return [CallStmt(call)] if call is not None else self.print_statement(ctx)

    def comment(self, ctx):
        if self.chance(0.5):
            return [Comment(self.pick(['a note', 'x = 1; print(x);', '#{ not a block', 'é ü', '']), False)]
        return [Comment(self.pick(['spans\nlines', '}} still inside\n', 'print("no");\n}}}']), True)]

    def block_statement(self, ctx):
        return [Block(self.block(ctx, self.rng.randint(0, 3)))]

    def if_statement(self, ctx):
        branches = []
        for _ in range(self.weighted([(6, 1), (3, 2), (1, 4)])):
            branches.append((self.condition(ctx), self.block(ctx, self.rng.randint(0, 4))))
        otherwise = self.block(ctx, self.rng.randint(0, 3)) if self.chance(0.5) else None
        return [If(branches, otherwise)]

    def early_return(self, ctx):
        ret = ctx.function.ret
        value = None if ret == VOID else self.expr(ctx, ret, 2)
        if ctx.nest == 0 or self.chance(0.8):
            return [If([(self.condition(ctx), [Return(value)])], None)]
        return [Return(value)]

    def exit_statement(self, ctx):
        value = None
        if self.chance(0.8):
            value = self.expr(ctx, INT, 1)
        if self.chance(0.7):
            return [If([(self.condition(ctx), [Exit(value)])], None)]
        return [Exit(value)]

    def break_or_continue(self, ctx):
        jump = Break() if self.chance(0.5) else Continue()
        if self.chance(0.85):
            return [If([(self.condition(ctx), [jump])], None)]
        return [jump]

    def clamp(self, ctx):
        """k = e; then fold k into [0, bound): every array access through k
        stays in range."""
        k = self.pick([v for v in ctx.visible() if v.kind == 'index'])
        return self.clamp_statements(ctx, k, self.expr(ctx, INT, 2))

    # -- what the optimiser and the register allocator transform --

    def never(self):
        """A condition that is false whatever the state: a literal or literals only."""
        return self.pick([
            lambda: Lit(BOOL, 'false', '0'),
            lambda: Lit(INT, '0', 'INT64_C(0)'),
            lambda: Binary('<', self.int_lit(1), self.int_lit(0), INT),
            lambda: Binary('==', self.int_lit(2), self.int_lit(3), INT),
            lambda: Unary('!', Lit(BOOL, 'true', '1')),
            lambda: Binary('&&', Lit(BOOL, 'true', '1'), Lit(BOOL, 'false', '0'), BOOL),
            lambda: Binary('>', self.char_lit(97), self.char_lit(98), CHR),
            lambda: Binary('>', self.int_lit(1), Binary('*', self.int_lit(2), self.int_lit(3), INT), INT),
        ])()

    def always(self):
        return self.pick([
            lambda: Lit(BOOL, 'true', '1'),
            lambda: Lit(INT, '1', 'INT64_C(1)'),
            lambda: Binary('<', self.int_lit(0), self.int_lit(1), INT),
            lambda: Unary('!', Lit(BOOL, 'false', '0')),
            lambda: Binary('||', Lit(BOOL, 'false', '0'), Lit(BOOL, 'true', '1'), BOOL),
            lambda: Binary('!=', Binary('+', self.int_lit(2), self.int_lit(2), INT), self.int_lit(5), INT),
        ])()

    def dead_code(self, ctx):
        """What must never run: a division by zero, an exit, or any statements."""
        trap = self.pick([
            lambda: Print([Binary('/', self.int_lit(), self.int_lit(0), INT)]),
            lambda: Exit(self.int_lit(self.rng.randint(2, 9))),
            lambda: Print([self.string_lit()]),
        ])()
        body = self.block(ctx, self.rng.randint(0, 2))
        return body + [trap] if self.chance(0.5) else [trap] + body

    def dead_branch(self, ctx):
        """Branches that a constant condition rules out: `if (false)`, `if (1 < 0)`,
        the else of `if (true)`, `while (false)`, and code after a return that a
        constant condition guards."""
        shape = self.weighted([(4, 'if'), (2, 'if_else'), (2, 'else'), (1, 'while'), (1, 'elseif')]
                              + ([(0.3, 'return')] if ctx.function.name != 'main' else []))
        if shape == 'if':
            return [If([(self.never(), self.dead_code(ctx))], None)]
        if shape == 'if_else':
            return [If([(self.never(), self.dead_code(ctx))], self.block(ctx, self.rng.randint(1, 2)))]
        if shape == 'else':
            return [If([(self.always(), self.block(ctx, self.rng.randint(1, 2)))], self.dead_code(ctx))]
        if shape == 'while':
            return [While(self.never(), self.dead_code(ctx))]
        if shape == 'elseif':
            return [If([(self.condition(ctx), self.block(ctx, 1)), (self.never(), self.dead_code(ctx))],
                       self.block(ctx, 1) if self.chance(0.5) else None)]
        ret = ctx.function.ret
        value = None if ret == VOID else self.expr(ctx, ret, 2)
        return [If([(self.always(), [Return(value)])], None)] + self.dead_code(ctx)

    def unread_fault(self, ctx):
        """A result nothing reads, whose computation fails: the division by a
        variable holding zero, or the element read out of range, must still
        stop the program."""
        out = []
        arrays = [a for a in ctx.visible() if a.kind == 'array']
        if arrays and self.chance(0.5):
            array = self.pick(arrays)
            index = Var(self.fresh('far'), INT, 'scalar')
            out.append(Decl(INT, [(index.name, self.int_lit(array.size + self.rng.randint(0, 9)))]))
            value = Elem(array, index.name, True)
        else:
            zero = Var(self.fresh('zero'), INT, 'scalar')
            out.append(Decl(INT, [(zero.name, self.int_lit(0))]))
            value = Binary('/', self.expr(ctx, INT, 1), Ref(zero), INT)
        out.append(Decl(value.t, [(self.fresh('unread'), value)]))
        return out

    def live_across_call(self, ctx):
        """Locals written before a call and read after it."""
        types = [t for t in (INT, DBL, BOOL, CHR, STR, VOID) if self.callees(ctx, t)]
        if not types:
            return self.deep_expression(ctx)
        out, lives = [], []
        for _ in range(self.rng.randint(1, 6)):
            t = self.pick((INT, INT, DBL, DBL, BOOL, CHR, STR))
            var = Var(self.variable_name(['live', 'kept', 'held']), t, 'scalar')
            out.append(Decl(t, [(var.name, self.expr(ctx, t, 1))]))
            lives.append(ctx.add(var))
        t = self.pick(types)
        call = self.call(ctx, t)
        if call is None:
            return out
        if t == VOID:
            out.append(CallStmt(call))
        else:
            result = Var(self.fresh('got'), t, 'scalar')
            out.append(Decl(t, [(result.name, call)]))
            lives.append(ctx.add(result))
        numbers = [v for v in lives if v.t in (INT, DBL)]
        if len(numbers) >= 2 and self.chance(0.5):
            target = self.pick(numbers)
            same = [v for v in numbers if v.t == target.t]
            total = Ref(same[0])
            for v in same[1:]:
                total = Binary(self.pick(('+', '-', '*')), total, Ref(v), target.t)
            out.append(Assign(Ref(target), total))
        out.append(Print([Ref(v) for v in lives]))
        return out

    def operands(self, ctx, t, count):
        """Names and elements to combine, literals where there are too few."""
        names = [(3, lambda v=v: Ref(v)) for v in self.readable(ctx, t)]
        names += [(2, lambda a=a: self.element(ctx, a)) for a in self.arrays(ctx, t)]
        names.append((1, lambda: self.literal(t)))
        return [self.weighted(names)() for _ in range(count)]

    def deep_expression(self, ctx):
        """A tree too deep for the registers: leaning right, every left operand
        waits for the rest, or balanced, with wide levels."""
        t = self.pick((INT, INT, DBL))
        leaves = self.operands(ctx, t, self.rng.randint(10, 26))
        ops = ('+', '-', '*') if t == INT else ('+', '-', '*', '/')
        if self.chance(0.6):
            e = leaves[-1]
            for leaf in reversed(leaves[:-1]):
                e = Binary(self.pick(ops), leaf, e, t)
        else:
            level = leaves
            while len(level) > 1:
                pairs = [Binary(self.pick(ops), level[i], level[i + 1], t)
                         for i in range(0, len(level) - 1, 2)]
                level = pairs + ([level[-1]] if len(level) % 2 else [])
            e = level[0]
        var = ctx.add(Var(self.fresh('deep'), t, 'scalar'))
        return [Decl(t, [(var.name, e)]), Print([Ref(var)])]

    def many_locals(self, ctx):
        """More live scalars than there are registers: all declared, updated,
        and read at the end."""
        ctx.many_locals += 1
        out, made = [], []
        for _ in range(self.rng.randint(16, 32)):
            t = self.pick((INT, INT, INT, DBL, DBL, BOOL, CHR))
            value = self.expr(ctx, t, 1)
            var = Var(self.variable_name(['m', 'loc', 'r']), t, 'scalar')
            out.append(Decl(t, [(var.name, value)]))
            made.append(ctx.add(var))
        numbers = [v for v in made if v.t in (INT, DBL)]
        for _ in range(self.rng.randint(2, 8)):
            target = self.pick(numbers)
            same = [v for v in numbers if v.t == target.t]
            out.append(Assign(Ref(target), Binary(self.pick(('+', '-', '*')), Ref(self.pick(same)),
                                                  Ref(self.pick(same)), target.t)))
        if self.chance(0.5):
            call = self.call(ctx, VOID) if self.callees(ctx, VOID) else None
            if call is not None:
                out.append(CallStmt(call))
        ctx.cost += ctx.mult * len(out)
        out.append(Print([Ref(v) for v in made]))
        return out

    def clamp_statements(self, ctx, k, value):
        b = lambda: self.int_lit(k.bound)
        ref = lambda: Ref(k)
        quotient = Binary('/', ref(), b(), INT)
        quotient.paren = True
        fold = Binary('-', ref(), Binary('*', quotient, b(), INT), INT)
        negative = Binary('<', ref(), self.int_lit(0), INT)
        return [Assign(ref(), value), Assign(ref(), fold),
                If([(negative, [Assign(ref(), Binary('+', ref(), b(), INT))])], None)]

    # -- loops --

    def loop(self, ctx):
        trips = self.weighted([(1, 0), (4, 1), (6, 2), (6, 3), (3, 4), (1, 6)])
        shape = self.pick(['up', 'up', 'down', 'step', 'reuse', 'while_up', 'while_down',
                           'forever', 'while_true', 'empty_init', 'char', 'double', 'while_and',
                           'walk', 'call_header', 'invariant', 'invariant', 'walk_bound',
                           'walk_down', 'walk_guarded'])
        return getattr(self, 'loop_' + shape)(ctx, trips)

    def loop_walk(self, ctx, trips):
        """for (i = 0; i < size; i++) over a whole array."""
        arrays = [a for a in ctx.visible() if a.kind == 'array' and ctx.mult * a.size <= 64
                  and not a.frozen]
        if not arrays:
            return self.loop_up(ctx, trips)
        array = self.pick(arrays)
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=array.size - 1)
        ctx.scopes.append([i])
        ctx.loops += 1
        saved = ctx.mult
        ctx.mult *= array.size
        target = Elem(array, i.name, True)
        body = [Assign(target, self.expr(ctx, array.t, 2)) if array.t != BOOL or self.chance(0.5)
                else Print([Elem(array, i.name, True)])]
        body += self.block(ctx, self.rng.randint(0, 1))
        ctx.mult = saved
        ctx.loops -= 1
        ctx.scopes.pop()
        cond = Binary('<', Ref(i), self.int_lit(array.size), INT)
        return [For(Decl(INT, [(i.name, self.int_lit(0))]), cond, self.counter_update(i, '++'), body)]

    def loop_call_header(self, ctx, trips):
        """A void call as the for loop's initialisation or update."""
        calls = self.callees(ctx, VOID)
        if not calls:
            return self.loop_while_up(ctx, trips)
        w, decl = self.while_counter(ctx, 0)
        w.low, w.high = 1, trips
        saved = ctx.mult
        ctx.mult *= max(trips, 1)
        call = self.call(ctx, VOID, None, 1)
        ctx.mult = saved
        body = self.loop_body(ctx, trips, None, [self.counter_update(w, '++')])
        self.release(w)
        cond = Binary('<', Ref(w), self.int_lit(trips), INT)
        if call is None:
            return [decl, While(cond, body)]
        if self.chance(0.5):
            return [decl, For(CallStmt(call), cond, None, body)]
        return [decl, For(None, cond, CallStmt(call), body)]

    def loop_body(self, ctx, trips, counter, head=()):
        ctx.scopes.append([counter] if counter is not None else [])
        ctx.loops += 1
        saved = ctx.mult
        ctx.mult = ctx.mult * max(trips, 1)
        body = list(head) + self.block(ctx, self.rng.randint(1, 4))
        ctx.mult = saved
        ctx.loops -= 1
        ctx.scopes.pop()
        return body

    def counter_update(self, counter, op):
        if op == '++':
            return self.pick([Step('++', Ref(counter), 'post'), Step('++', Ref(counter), 'pre'),
                              Step('++', Ref(counter), 'paren_post'),
                              Assign(Ref(counter), self.int_lit(1), '+='),
                              Assign(Ref(counter), Binary('+', Ref(counter), self.int_lit(1), INT))])
        return self.pick([Step('--', Ref(counter), 'post'), Step('--', Ref(counter), 'pre'),
                          Assign(Ref(counter), self.int_lit(1), '-=')])

    def loop_up(self, ctx, trips):
        start = self.pick([0, 0, 0, 1, 2])
        i = Var(self.fresh('i'), INT, 'counter', low=start, high=start + trips - 1)
        cond = Binary(self.pick(['<', '<']), Ref(i), self.int_lit(start + trips), INT)
        if self.chance(0.3):
            cond = Binary('<=', Ref(i), self.int_lit(start + trips - 1), INT) if start + trips >= 1 else cond
        body = self.loop_body(ctx, trips, i)
        multi = [(i.name, self.int_lit(start))]
        if self.chance(0.15):
            multi.append((self.fresh('j'), self.int_lit(self.rng.randint(0, 9))))
        return [For(Decl(INT, multi), cond, self.counter_update(i, '++'), body)]

    def loop_down(self, ctx, trips):
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=trips - 1)
        cond = Binary('>=', Ref(i), self.int_lit(0), INT)
        body = self.loop_body(ctx, trips, i)
        return [For(Decl(INT, [(i.name, self.int_lit(max(trips - 1, 0)) if trips else
                                Unary('-', self.int_lit(1)))]), cond, self.counter_update(i, '--'), body)]

    def loop_step(self, ctx, trips):
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=2 * trips - 2)
        cond = Binary('<', Ref(i), self.int_lit(2 * trips), INT)
        update = Assign(Ref(i), self.int_lit(2), '+=')
        body = self.loop_body(ctx, trips, i)
        return [For(Decl(INT, [(i.name, self.int_lit(0))]), cond, update, body)]

    def loop_reuse(self, ctx, trips):
        """for (v = 0; ...) over an existing variable, read-only while the loop runs."""
        options = [v for v in self.writable(ctx, INT) if v.kind == 'scalar']
        if not options:
            return self.loop_up(ctx, trips)
        v = self.pick(options)
        saved = (v.kind, v.writable, v.low, v.high)
        v.kind, v.writable, v.low, v.high = 'counter', False, 0, trips - 1
        cond = Binary('<', Ref(v), self.int_lit(trips), INT)
        body = self.loop_body(ctx, trips, None)
        v.kind, v.writable, v.low, v.high = saved
        return [For(Assign(Ref(v), self.int_lit(0)), cond, self.counter_update(v, '++'), body)]

    def while_counter(self, ctx, start):
        w = Var(self.fresh('w'), INT, 'scalar')
        decl = Decl(INT, [(w.name, self.int_lit(start))])
        ctx.add(w)
        w.kind, w.writable = 'counter', False
        return w, decl

    def release(self, w):
        w.kind, w.writable = 'scalar', True

    def loop_while_up(self, ctx, trips):
        w, decl = self.while_counter(ctx, 0)
        w.low, w.high = 1, trips
        body = self.loop_body(ctx, trips, None, [self.counter_update(w, '++')])
        self.release(w)
        return [decl, While(Binary('<', Ref(w), self.int_lit(trips), INT), body)]

    def loop_while_down(self, ctx, trips):
        w, decl = self.while_counter(ctx, trips)
        w.low, w.high = 0, trips - 1
        body = self.loop_body(ctx, trips, None, [self.counter_update(w, '--')])
        self.release(w)
        return [decl, While(Binary('>', Ref(w), self.int_lit(0), INT), body)]

    def loop_while_and(self, ctx, trips):
        w, decl = self.while_counter(ctx, 0)
        w.low, w.high = 1, trips
        extra = self.expr(ctx, INT, 1)
        cond = Binary(self.pick(['&&', '&&', '||']), Binary('<', Ref(w), self.int_lit(trips), INT),
                      extra, INT)
        if cond.op == '||':
            # keep it bounded: (w < n || e) && w < n + 2
            cond = Binary('&&', Binary('||', cond.left, extra, INT),
                          Binary('<', Ref(w), self.int_lit(trips + 2), INT), INT)
            cond.left.paren = True
            trips += 2
            w.high = trips
        body = self.loop_body(ctx, trips, None, [self.counter_update(w, '++')])
        self.release(w)
        return [decl, While(cond, body)]

    def loop_forever(self, ctx, trips):
        w, decl = self.while_counter(ctx, 0)
        w.low, w.high = 1, trips
        stop = If([(Binary('>=', Ref(w), self.int_lit(trips), INT), [Break()])], None)
        body = self.loop_body(ctx, trips, None, [stop, self.counter_update(w, '++')])
        self.release(w)
        return [decl, For(None, None, None, body)]

    def loop_while_true(self, ctx, trips):
        w, decl = self.while_counter(ctx, 0)
        w.low, w.high = 1, trips
        stop = If([(Binary('>', Ref(w), self.int_lit(trips), INT), [Break()])], None)
        body = self.loop_body(ctx, trips, None, [self.counter_update(w, '++'), stop])
        w.high = trips                  # the break runs before anything reads w == trips + 1
        self.release(w)
        return [decl, While(Lit(BOOL, 'true', '1'), body)]

    def loop_empty_init(self, ctx, trips):
        w, decl = self.while_counter(ctx, 0)
        w.low, w.high = 0, trips - 1
        body = self.loop_body(ctx, trips, None)
        self.release(w)
        return [decl, For(None, Binary('<', Ref(w), self.int_lit(trips), INT),
                          self.counter_update(w, '++'), body)]

    def loop_char(self, ctx, trips):
        c = Var(self.fresh('ch'), CHR, 'counter')
        first = self.rng.randint(97, 110)
        cond = Binary('<', Ref(c), self.char_lit(first + trips), CHR)
        body = self.loop_body(ctx, trips, c)
        return [For(Decl(CHR, [(c.name, self.char_lit(first))]), cond, Step('++', Ref(c), 'post'), body)]

    def loop_double(self, ctx, trips):
        d = Var(self.fresh('dx'), DBL, 'counter')
        cond = Binary('<', Ref(d), Lit(DBL, '%d.25' % trips, '%d.25' % trips), BOOL)
        update = Assign(Ref(d), Lit(DBL, '1.0', '1.0'), '+=') if self.chance(0.5) else Step('++', Ref(d), 'post')
        body = self.loop_body(ctx, trips, d)
        return [For(Decl(DBL, [(d.name, Lit(DBL, '0.25', '0.25'))]), cond, update, body)]

    def freeze(self, ctx):
        """Scalars and arrays that the loop about to be made never writes."""
        scalars = [v for v in ctx.visible() if v.writable and v.t in (INT, DBL, BOOL, CHR)]
        scalars = self.rng.sample(scalars, min(len(scalars), self.rng.randint(1, 4)))
        arrays = [a for a in ctx.visible() if a.kind == 'array' and not a.frozen
                  and a.t in (INT, DBL, BOOL, CHR)]
        for v in scalars:
            v.writable = False
        for a in arrays:
            a.frozen = True
        return scalars, arrays

    def thaw(self, scalars, arrays):
        for v in scalars:
            v.writable = True
        for a in arrays:
            a.frozen = False

    def invariant_expr(self, ctx, t, scalars, arrays, extra=()):
        """An expression over what the loop never writes, with no call."""
        saved = ctx.scopes, ctx.allow_calls
        ctx.scopes, ctx.allow_calls = [list(scalars) + list(arrays) + list(extra)], False
        e = self.expr(ctx, t, self.rng.randint(1, 3))
        ctx.scopes, ctx.allow_calls = saved
        return e

    def loop_invariant(self, ctx, trips):
        """A loop computing values that do not change from trip to trip: over
        variables and elements it never writes, and divisions and element
        reads that would fail, kept from running by a guard or by a loop that
        runs no trip at all."""
        if self.chance(0.3):
            trips = 0
        out = []
        divisor = Var(self.fresh('dv'), INT, 'scalar')
        out.append(Decl(INT, [(divisor.name, self.int_lit(self.pick([0, 0, 1, 3, 7])) if self.chance(0.8)
                               else Unary('-', self.int_lit(1)))]))
        ctx.add(divisor)
        arrays_here = [a for a in ctx.visible() if a.kind == 'array']
        if not arrays_here and self.chance(0.7):
            array = Var(self.fresh('arr'), INT, 'array', size=self.rng.randint(1, 4))
            out.append(ArrayDecl(INT, array.name, array.size, None,
                                 [self.int_lit() for _ in range(array.size)], None))
            arrays_here = [ctx.add(array)]
        far = None
        if arrays_here:
            array = self.pick(arrays_here)
            far = Var(self.fresh('far'), INT, 'scalar')
            out.append(Decl(INT, [(far.name, self.int_lit(array.size + self.rng.randint(0, 50)))]))
            ctx.add(far)
        scalars, arrays = self.freeze(ctx)
        sums = []
        for t in self.rng.sample((INT, DBL, CHR, BOOL), self.rng.randint(1, 2)):
            acc = Var(self.fresh('inv'), t, 'scalar')
            out.append(Decl(t, [(acc.name, self.literal(t))]))
            sums.append(ctx.add(acc))
        for v in (divisor, far):
            if v is not None:
                v.writable = False
        fixed = [v for v in (divisor,) if v is not None]
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=trips - 1)
        ctx.scopes.append([i])
        ctx.loops += 1
        saved = ctx.mult
        ctx.mult *= max(trips, 1)
        head = []
        for acc in sums:
            value = self.invariant_expr(ctx, acc.t, scalars, arrays, fixed)
            if acc.t in (INT, DBL, CHR) and self.chance(0.6):
                head.append(Assign(Ref(acc), value, '+='))
            else:
                head.append(Assign(Ref(acc), value))
        numerator = self.invariant_expr(ctx, INT, scalars, arrays)
        target = Var(self.fresh('q'), INT, 'scalar')
        guarded = [Decl(INT, [(target.name, Binary('/', numerator, Ref(divisor), INT))]),
                   Print([Ref(target)])]
        guard = self.pick([Binary('!=', Ref(divisor), self.int_lit(0), INT),
                           Binary('>', Ref(divisor), self.int_lit(0), INT)])
        head.append(If([(guard, guarded)], None))
        if trips == 0:
            # Nothing here runs: moved out of the loop, it would fail.
            head.append(Print([Binary('/', self.clone(numerator), Ref(divisor), INT)]))
            if far is not None:
                head.append(Print([Elem(array, far.name, True)]))
        elif far is not None:
            # Runs only on a trip that never comes.
            head.append(If([(Binary('>', Ref(i), self.int_lit(trips), INT),
                             [Print([Elem(array, far.name, True)])])], None))
        rest = self.block(ctx, self.rng.randint(0, 2))
        body = head + rest if self.chance(0.5) else rest + head
        ctx.mult = saved
        ctx.loops -= 1
        ctx.scopes.pop()
        self.thaw(scalars, arrays)
        for v in (divisor, far):
            if v is not None:
                v.writable = True
        cond = Binary('<', Ref(i), self.int_lit(trips), INT)
        out.append(For(Decl(INT, [(i.name, self.int_lit(0))]), cond, self.counter_update(i, '++'), body))
        out.append(Print([Ref(acc) for acc in sums]))
        return out

    def walkable(self, ctx, limit=64):
        return [a for a in ctx.visible() if a.kind == 'array' and ctx.mult * a.size <= limit
                and not a.frozen]

    def walk_body(self, ctx, array, i, trips, extra_guard=None):
        ctx.scopes.append([i] if extra_guard is None else [])
        ctx.loops += 1
        saved = ctx.mult
        ctx.mult *= max(trips, 1)
        access = [Assign(Elem(array, i.name, True), self.expr(ctx, array.t, 2))
                  if self.chance(0.7) else Print([Elem(array, i.name, True)])]
        if extra_guard is not None:
            access = [If([(extra_guard, access)], None)]
        body = access + self.block(ctx, self.rng.randint(0, 1))
        ctx.mult = saved
        ctx.loops -= 1
        ctx.scopes.pop()
        return body

    def loop_walk_bound(self, ctx, trips):
        """for (i = 0; i < n; i++) a[i], with n a variable that holds the length."""
        arrays = self.walkable(ctx)
        if not arrays:
            return self.loop_up(ctx, trips)
        array = self.pick(arrays)
        n = Var(self.fresh('len'), INT, 'scalar')
        decl = Decl(INT, [(n.name, self.int_lit(array.size))])
        ctx.add(n)
        n.writable = False
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=array.size - 1)
        body = self.walk_body(ctx, array, i, array.size)
        n.writable = True
        cond = Binary('<', Ref(i), Ref(n), INT)
        return [decl, For(Decl(INT, [(i.name, self.int_lit(0))]), cond, self.counter_update(i, '++'), body)]

    def loop_walk_down(self, ctx, trips):
        """for (i = size - 1; i >= 0; i--) a[i]"""
        arrays = self.walkable(ctx)
        if not arrays:
            return self.loop_down(ctx, trips)
        array = self.pick(arrays)
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=array.size - 1)
        body = self.walk_body(ctx, array, i, array.size)
        cond = Binary('>=', Ref(i), self.int_lit(0), INT)
        return [For(Decl(INT, [(i.name, self.int_lit(array.size - 1))]), cond,
                    self.counter_update(i, '--'), body)]

    def loop_walk_guarded(self, ctx, trips):
        """A loop that runs past the array's end, the access guarded: the loop's
        bound says nothing about the index's range."""
        arrays = self.walkable(ctx, 48)
        if not arrays:
            return self.loop_up(ctx, trips)
        array = self.pick(arrays)
        over = self.rng.randint(1, 3)
        i = Var(self.fresh('i'), INT, 'counter', low=0, high=array.size + over - 1)
        guard = Binary('<', Ref(i), self.int_lit(array.size), INT)
        body = self.walk_body(ctx, array, i, array.size + over, guard)
        cond = Binary('<', Ref(i), self.int_lit(array.size + over), INT)
        return [For(Decl(INT, [(i.name, self.int_lit(0))]), cond, self.counter_update(i, '++'), body)]

    # -- functions and program --

    def signature(self, rank):
        ret = self.weighted([(3, INT), (2, DBL), (1, BOOL), (1, CHR), (2, STR), (3, VOID)])
        if self.chance(0.06):
            types = [self.pick((INT, BOOL, CHR, STR)) for _ in range(6)] + [DBL] * 8
            self.rng.shuffle(types)
        else:
            types = [self.pick(VALUE_TYPES) for _ in range(self.weighted([(2, 0), (4, 1), (4, 2), (3, 3), (1, 5)]))]
        f = Function(self.function_name(), ret, [], rank)
        if self.chance(0.3) and types.count(DBL) < 8 and len([t for t in types if t != DBL]) < 6:
            f.depth_param = self.fresh('depth')
            f.max_depth = self.rng.randint(1, 6)
            f.params.append((f.depth_param, INT))
        for t in types:
            f.params.append((self.fresh('p'), t))
        return f

    def body(self, f, budget):
        ctx = Context(f, budget)
        for name, t in f.params:
            kind = 'depth' if name == f.depth_param else 'param'
            var = ctx.add(Var(name, t, kind))
            if kind == 'depth':
                f.depth_var = var
        body = []
        if f.depth_param is not None:
            ctx.allow_self = False
            base = None if f.ret == VOID else self.expr(ctx, f.ret, 1)
            ctx.allow_self = True
            body.append(If([(Binary('<=', Ref(f.depth_var), self.int_lit(0), INT), [Return(base)])], None))
        for _ in range(self.weighted([(3, 0), (3, 1), (1, 2)])):
            k = ctx.add(Var(self.fresh('k'), INT, 'index', bound=self.rng.randint(1, 3)))
            body.append(Decl(INT, [(k.name, self.int_lit(0))]))
        for _ in range(self.rng.randint(2, 10 if f.name == 'main' else 7)):
            if ctx.cost >= ctx.budget:
                break
            body.extend(self.statement(ctx))
        if f.ret != VOID:
            body.append(Return(self.expr(ctx, f.ret, 3)))
        f.body = body
        f.base_cost = max(ctx.cost, 1)

    def recursive_function(self, rank):
        """f(n, ...) calling itself once a level until n is 0: by a tail call,
        `return f(n - 1, ...)`, its arguments new values or other parameters
        (swapped among themselves), or accumulating on the way back,
        `return e + f(n - 1, ...)`. Its depth is the caller's literal."""
        tail = self.chance(0.5)
        t = self.pick((INT, INT, DBL, STR)) if tail else self.pick((INT, INT, DBL))
        f = Function(self.fresh('tail' if tail else 'accum'), t, [], rank)
        ctx = Context(f, 0)
        ctx.allow_calls = False
        n = ctx.add(Var(self.fresh('n'), INT, 'depth'))
        f.depth_param, f.depth_var = n.name, n
        params = [Var(self.fresh('p'), t, 'param')]
        # Now and then every argument register (calls take six integers or
        # pointers and eight doubles at most): a tail call rewrites them all.
        if self.chance(0.8):
            extra = [self.pick((INT, INT, DBL)) for _ in range(self.rng.randint(0, 3))]
        else:
            extra = [INT] * (5 if t == DBL else 4) + [DBL] * (7 if t == DBL else 8)
            self.rng.shuffle(extra)
        params += [Var(self.fresh('p'), pt, 'param') for pt in extra]
        f.params = [(n.name, INT)] + [(p.name, p.t) for p in params]
        for p in params:
            ctx.add(p)
        if tail:
            f.max_depth = 200 if t == STR else self.pick([5, 100, 2000, 5000])
        else:
            f.max_depth = self.pick([5, 50, 300])
        f.self_calls, f.fixed_cost = 1, 20
        body = [If([(Binary('<=', Ref(n), self.int_lit(0), INT), [Return(self.expr(ctx, t, 1))])], None)]
        if self.chance(0.5):
            local = Var(self.fresh('v'), self.pick((INT, DBL)), 'scalar')
            body.append(Decl(local.t, [(local.name, self.expr(ctx, local.t, 2))]))
            ctx.add(local)
        if self.chance(0.4):
            p = self.pick(params)
            body.append(Assign(Ref(p), self.expr(ctx, p.t, 1)))
        args = [Binary('-', Ref(n), self.int_lit(1), INT)]
        for p in params:
            same = [q for q in params if q.t == p.t]
            args.append(Ref(self.pick(same)) if self.chance(0.4) else self.expr(ctx, p.t, 2))
        call = Call(f, args)
        if tail:
            body.append(Return(call))
        else:
            other = self.expr(ctx, t, 1)
            op = self.pick(('+', '+', '-', '*'))
            combined = Binary(op, other, call, t) if self.chance(0.6) else Binary(op, call, other, t)
            body.append(Return(combined))
        f.body = body
        return f

    def program(self):
        count = self.rng.randint(1, 5)
        signed = [self.signature(rank) for rank in range(1, count + 1)]
        recursive = [self.recursive_function(10 ** 5 + k)
                     for k in range(self.weighted([(3, 0), (3, 1), (2, 2)]))]
        self.functions = signed + recursive
        main = Function('main', VOID, [], 0)
        # Callees first, so that every call knows what it costs.
        for f in reversed(signed):
            self.body(f, 400)
        self.functions.append(main)
        self.body(main, 3000)
        # Each recursion once at its deepest, whatever else calls it.
        for f in recursive:
            args = [self.int_lit(f.max_depth)] + [self.literal(pt) for _, pt in f.params[1:]]
            main.body.insert(0, Print([Call(f, args)]))
        self.functions.append(SAFEDIV)
        self.functions.append(SAFEDIVC)
        order = [f for f in self.functions if f not in (SAFEDIV, SAFEDIVC)]
        self.rng.shuffle(order)
        return order


# ---- Vorn text ----

class VornWriter:
    """Writes the tree as Vorn source; compact leaves out the spaces
    around binary operators wherever no longer token can form."""
    def __init__(self, compact):
        self.compact = compact

    def expr(self, e):
        text = self.bare(e)
        return '(' + text + ')' if e.paren else text

    def bare(self, e):
        if isinstance(e, Lit):
            return e.text
        if isinstance(e, Ref):
            return e.name
        if isinstance(e, Elem):
            return '%s[%s]' % (e.array, e.index)
        if isinstance(e, Call):
            return '%s(%s)' % (e.function.name, ', '.join(self.expr(a) for a in e.args))
        if isinstance(e, Unary):
            inner = self.expr(e.operand)
            # A call is an expression, not a primary: "-f(x)" does not parse.
            if e.operand.level() < UNARY_PRECEDENCE or (isinstance(e.operand, Call) and not e.operand.paren):
                inner = '(' + inner + ')'
            if inner[0] in '+-' and e.op in '+-':
                inner = ' ' + inner             # "- -x", never the token "--"
            return e.op + inner
        if isinstance(e, Binary):
            left, right = self.expr(e.left), self.expr(e.right)
            if e.left.level() < e.precedence:
                left = '(' + left + ')'
            if e.right.level() <= e.precedence:
                right = '(' + right + ')'
            # Without spaces where no longer token can form: a-b, but a - -b.
            if self.compact and right[0] not in '+-=!<>&|' and left[-1] not in '+-=!<>&|':
                return '%s%s%s' % (left, e.op, right)
            return '%s %s %s' % (left, e.op, right)
        raise TypeError(e)

    def place(self, target):
        return self.bare(target)

    def simple(self, s):
        """Statements that may stand in a for header (no semicolon)."""
        if isinstance(s, Decl):
            parts = []
            for name, init in s.declarators:
                if isinstance(init, Cast):
                    parts.append('%s = (%s) %s' % (name, init.t, self.expr(init.operand)))
                else:
                    parts.append('%s = %s' % (name, self.expr(init)))
            return '%s %s' % (s.t, ', '.join(parts))
        if isinstance(s, Assign):
            text = '%s %s %s' % (self.place(s.target), s.op, self.expr(s.value))
            return '(' + text + ')' if s.wrapped else text
        if isinstance(s, Step):
            place = self.place(s.target)
            return {'post': '{p}{o}', 'pre': '{o}{p}', 'paren_post': '({p}){o}', 'paren_pre': '{o}({p})',
                    'wrapped_post': '({p}{o})', 'wrapped_pre': '({o}{p})'}[s.style].format(p=place, o=s.op)
        if isinstance(s, CallStmt):
            return self.expr(s.call)
        raise TypeError(s)

    def statements(self, body, indent, out):
        for s in body:
            self.statement(s, indent, out)

    def block(self, body, indent, out, head):
        out.append('    ' * indent + head + '{')
        self.statements(body, indent + 1, out)
        out.append('    ' * indent + '}')

    def statement(self, s, indent, out):
        pad = '    ' * indent
        if isinstance(s, (Decl, Assign, Step, CallStmt)):
            out.append(pad + self.simple(s) + ';')
        elif isinstance(s, ArrayDecl):
            size = s.size_name or str(s.size)
            text = '%s %s[%s]' % (s.t, s.name, size)
            if s.values:
                text += ' = {' + ', '.join(self.expr(v) for v in s.values) + '}'
            if s.ghost:
                text += ', %s = %s' % (s.ghost[0], self.expr(s.ghost[1]))
            out.append(pad + text + ';')
        elif isinstance(s, Print):
            out.append(pad + 'print(%s);' % ', '.join(self.expr(a) for a in s.args))
        elif isinstance(s, Exit):
            out.append(pad + 'exit(%s);' % ('' if s.value is None else self.expr(s.value)))
        elif isinstance(s, Return):
            out.append(pad + ('return;' if s.value is None else 'return %s;' % self.expr(s.value)))
        elif isinstance(s, Break):
            out.append(pad + 'break;')
        elif isinstance(s, Continue):
            out.append(pad + 'continue;')
        elif isinstance(s, Block):
            self.block(s.body, indent, out, '')
        elif isinstance(s, Comment):
            if s.block:
                out.append(pad + '#{ ' + s.text + ' }#')
            else:
                out.append(pad + '# ' + s.text)
        elif isinstance(s, If):
            for k, (cond, body) in enumerate(s.branches):
                head = ('if (%s) ' if k == 0 else 'elseif (%s) ') % self.expr(cond)
                if k == 0:
                    out.append(pad + head + '{')
                else:
                    out[-1] += ' ' + head + '{'
                self.statements(body, indent + 1, out)
                out.append(pad + '}')
            if s.otherwise is not None:
                out[-1] += ' else {'
                self.statements(s.otherwise, indent + 1, out)
                out.append(pad + '}')
        elif isinstance(s, While):
            self.block(s.body, indent, out, 'while (%s) ' % self.expr(s.cond))
        elif isinstance(s, For):
            init = '' if s.init is None else self.simple(s.init)
            cond = '' if s.cond is None else self.expr(s.cond)
            update = '' if s.update is None else self.simple(s.update)
            self.block(s.body, indent, out, 'for (%s; %s; %s) ' % (init, cond, update))
        else:
            raise TypeError(s)


def vorn_program(functions, seed, compact):
    writer = VornWriter(compact)
    out = ['# Generated program, seed %d.' % seed]
    for f in functions:
        out.append('')
        params = ', '.join('%s %s' % (t, name) for name, t in f.params)
        writer.block(f.body, 0, out, '%s %s(%s) ' % (f.ret, f.name, params))
    out.append('')
    return '\n'.join(out) + HELPERS_VORN


# ---- the C twin ----

class CWriter:
    """Writes one function. Every call is hoisted into a temporary in
    evaluation order, so C's unspecified operand order never shows."""
    def __init__(self):
        self.temps = 0
        self.labels = 0
        self.loops = []                   # per loop: how 'continue' is written

    def temp(self):
        self.temps += 1
        return 'tmp%d' % self.temps

    def expr(self, e, pre):
        if isinstance(e, Lit):
            return e.c_text
        if isinstance(e, Ref):
            return 'u_' + e.name
        if isinstance(e, Elem):
            if e.index_is_name:
                # Checked like the generated code checks it, so a slip of
                # the generator shows as the same runtime error on both sides.
                return 'u_%s[twin_index(u_%s, %d)]' % (e.array, e.index, e.size)
            return 'u_%s[%s]' % (e.array, e.index)
        if isinstance(e, Call):
            args = self.in_order(e.args, pre)
            t = self.temp()
            pre.append('%s %s = u_%s(%s);' % (C_TYPES[e.t], t, e.function.name, ', '.join(args)))
            return t
        if isinstance(e, Unary):
            o = self.expr(e.operand, pre)
            if e.op == '+':
                return '(%s)' % o
            if e.op == '!':
                return 'twin_not(%s)' % o
            return ('twin_dneg(%s)' if e.t == DBL else 'twin_neg(%s)') % o
        if isinstance(e, Binary):
            left, right = self.in_order([e.left, e.right], pre)
            operands = e.left.t
            if e.op in COMPARISONS:
                if operands == DBL:
                    return '%s(%s, %s)' % (DOUBLE_COMPARISON[e.op], left, right)
                return '((int64_t)(%s %s %s))' % (left, e.op, right)
            if e.op == '&&':
                return 'twin_and(%s, %s)' % (left, right)
            if e.op == '||':
                return 'twin_or(%s, %s)' % (left, right)
            if operands == STR:
                return '%s(%s, %s)' % (TWIN_CONCAT, left, right)
            if operands == DBL:
                return '(%s %s %s)' % (left, e.op, right)
            return '%s(%s, %s)' % (INTEGER_ARITHMETIC[e.op], left, right)
        if isinstance(e, Cast):
            o = self.expr(e.operand, pre)
            if e.t == STR:
                return '%s(%s)' % (TWIN_TO_STRING[e.source], o)
            if e.t == DBL:
                return '((double)%s)' % o
            return o
        raise TypeError(e)

    def in_order(self, exprs, pre):
        """The C texts of exprs, evaluated left to right as Vorn does. A call
        is hoisted into `pre`, so the values to its left are computed into
        temporaries ahead of it: a division that traps, or an index out of
        range, must stop the program before the call prints anything."""
        texts = []
        for e in exprs:
            mark = len(pre)
            text = self.expr(e, pre)
            if len(pre) > mark:
                held = []
                for i, (earlier, t) in enumerate(texts):
                    temp = self.temp()
                    held.append('%s %s = %s;' % (C_TYPES[t], temp, earlier))
                    texts[i] = (temp, t)
                pre[mark:mark] = held
            texts.append((text, e.t))
        return [text for text, _ in texts]

    def place(self, target):
        return self.expr(target, [])

    def simple(self, s, pad, out):
        """Declarations, assignments, steps and call statements."""
        pre = []
        if isinstance(s, Decl):
            for name, init in s.declarators:
                pre = []
                value = self.expr(init, pre)
                out.extend(pad + line for line in pre)
                out.append(pad + '%s u_%s = %s;' % (C_TYPES[s.t], name, value))
            return
        if isinstance(s, CallStmt):
            args = [self.expr(a, pre) for a in s.call.args]
            out.extend(pad + line for line in pre)
            out.append(pad + 'u_%s(%s);' % (s.call.function.name, ', '.join(args)))
            return
        if isinstance(s, Step):
            place = self.place(s.target)
            op = '+' if s.op == '++' else '-'
            value = self.update(s.target.t, op, place, 'INT64_C(1)' if s.target.t != DBL else '1.0')
            out.append(pad + '%s = %s;' % (place, value))
            return
        if isinstance(s, Assign):
            place = self.place(s.target)
            value = self.expr(s.value, pre)
            out.extend(pad + line for line in pre)
            if s.op != '=':
                value = self.update(s.target.t, s.op[0], place, value)
            out.append(pad + '%s = %s;' % (place, value))
            return
        raise TypeError(s)

    def update(self, t, op, place, value):
        if t == STR:
            return '%s(%s, %s)' % (TWIN_CONCAT, place, value)
        if t == DBL:
            return '(%s %s %s)' % (place, op, value)
        return '%s(%s, %s)' % (INTEGER_ARITHMETIC[op], place, value)

    def statements(self, body, indent, out):
        for s in body:
            self.statement(s, indent, out)

    def statement(self, s, indent, out):
        pad = '    ' * indent
        if isinstance(s, (Decl, Assign, Step, CallStmt)):
            self.simple(s, pad, out)
        elif isinstance(s, ArrayDecl):
            out.append(pad + '%s u_%s[%d];' % (C_TYPES[s.t], s.name, s.size))
            for i, v in enumerate(s.values or []):
                pre = []
                value = self.expr(v, pre)
                out.extend(pad + line for line in pre)
                out.append(pad + 'u_%s[%d] = %s;' % (s.name, i, value))
        elif isinstance(s, Print):
            pre = []
            parts = []
            for a, v in zip(s.args, self.in_order(s.args, pre)):
                parts.append(v if a.t == STR else '%s(%s)' % (TWIN_TO_STRING[a.t], v))
            text = parts[0]
            for p in parts[1:]:
                text = '%s(%s, %s)' % (TWIN_CONCAT, text, p)
            out.extend(pad + line for line in pre)
            out.append(pad + '%s(%s);' % (TWIN_PRINT, text))
        elif isinstance(s, Exit):
            pre = []
            value = '0' if s.value is None else self.expr(s.value, pre)
            out.extend(pad + line for line in pre)
            out.append(pad + 'twin_exit(%s);' % value)
        elif isinstance(s, Return):
            if s.value is None:
                out.append(pad + 'return;')
            else:
                pre = []
                value = self.expr(s.value, pre)
                out.extend(pad + line for line in pre)
                out.append(pad + 'return %s;' % value)
        elif isinstance(s, Break):
            out.append(pad + 'break;')
        elif isinstance(s, Continue):
            out.append(pad + self.loops[-1])
        elif isinstance(s, Block):
            out.append(pad + '{')
            self.statements(s.body, indent + 1, out)
            out.append(pad + '}')
        elif isinstance(s, Comment):
            pass
        elif isinstance(s, If):
            self.if_chain(s.branches, s.otherwise, indent, out)
        elif isinstance(s, While):
            out.append(pad + 'for (;;) {')
            self.test(s.cond, indent + 1, out)
            self.loops.append('continue;')
            self.statements(s.body, indent + 1, out)
            self.loops.pop()
            out.append(pad + '}')
        elif isinstance(s, For):
            self.for_loop(s, indent, out)
        else:
            raise TypeError(s)

    def test(self, cond, indent, out):
        """The loop's condition, evaluated afresh on every trip."""
        if cond is None:
            return
        pad = '    ' * indent
        pre = []
        value = self.expr(cond, pre)
        out.extend(pad + line for line in pre)
        out.append(pad + 'if (!(%s)) break;' % value)

    def for_loop(self, s, indent, out):
        pad = '    ' * indent
        self.labels += 1
        label = 'next%d' % self.labels
        out.append(pad + '{')
        if s.init is not None:
            self.simple(s.init, pad + '    ', out)
        out.append(pad + '    for (;;) {')
        self.test(s.cond, indent + 2, out)
        self.loops.append('goto %s;' % label)
        self.statements(s.body, indent + 2, out)
        self.loops.pop()
        out.append(pad + '    %s: ;' % label)
        if s.update is not None:
            self.simple(s.update, pad + '        ', out)
        out.append(pad + '    }')
        out.append(pad + '}')

    def if_chain(self, branches, otherwise, indent, out):
        pad = '    ' * indent
        cond, body = branches[0]
        pre = []
        value = self.expr(cond, pre)
        out.extend(pad + line for line in pre)
        out.append(pad + 'if (%s) {' % value)
        self.statements(body, indent + 1, out)
        rest = branches[1:]
        if rest or otherwise is not None:
            out.append(pad + '} else {')
            if rest:
                self.if_chain(rest, otherwise, indent + 1, out)
            else:
                self.statements(otherwise, indent + 1, out)
        out.append(pad + '}')


def c_signature(f):
    params = ', '.join('%s u_%s' % (C_TYPES[t], name) for name, t in f.params) or 'void'
    return 'static %s u_%s(%s)' % (C_TYPES[f.ret], f.name, params)


def c_program(functions, seed):
    out = ['/* C twin of the generated program, seed %d. */' % seed, C_PRELUDE.rstrip('\n'), '']
    for f in functions:
        out.append(c_signature(f) + ';')
    out.append('static int64_t u_safediv(int64_t a, int64_t b);')
    out.append('static int64_t u_safedivc(int64_t a, int64_t b);')
    for f in functions:
        out.append('')
        out.append(c_signature(f) + ' {')
        CWriter().statements(f.body, 1, out)
        out.append('}')
    out.append('')
    out.append(HELPERS_C)
    out.append('int main(void) {\n    u_main();\n    return 0;\n}')
    return '\n'.join(out) + '\n'


def generate(seed):
    """(Vorn source as bytes, C source as text) for one seed."""
    generator = Generator(seed)
    functions = generator.program()
    compact = generator.chance(0.2)
    # Literals are built byte by byte, one character per byte.
    return vorn_program(functions, seed, compact).encode('latin-1'), c_program(functions, seed)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('seed', type=int)
    parser.add_argument('--vorn', help='write the Vorn program here (default: stdout)')
    parser.add_argument('--c', help='write the C twin here')
    args = parser.parse_args(argv)
    vorn, c = generate(args.seed)
    if args.vorn:
        with open(args.vorn, 'wb') as f:
            f.write(vorn)
    else:
        sys.stdout.buffer.write(vorn)
    if args.c:
        with open(args.c, 'w') as f:
            f.write(c)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
