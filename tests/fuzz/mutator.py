#!/usr/bin/env python3
"""Damages valid Vorn programs, to check that vorncc survives anything.

One seed picks a generated program (vorngen.py) and one to three mutations.
Most mutations are small and leave a program that is nearly valid, so the
input gets past the scanner and the parser often enough to reach the
analyser and the back end; a few build inputs that are huge or very deep.

Usage: mutator.py SEED [--out FILE]
"""

import argparse
import random
import re
import sys

import vorngen

# Tokens for damaging, not for judging: an unterminated literal or comment
# is one token up to where it stops, so nothing is scanned twice.
TOKEN = re.compile(rb'''
    (?P<space>[ \t\n]+)
  | (?P<comment>\#\{(?:[^}]|\}[^\#])*(?:\}\#)?|\#[^\n]*)
  | (?P<string>"(?:[^"\\\n]|\\.)*"?)
  | (?P<char>'(?:[^'\\\n]|\\.)?'?)
  | (?P<number>[0-9]+\.[0-9]+|[0-9]+)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<op>\+=|-=|\+\+|--|<=|>=|==|!=|&&|\|\||[-+*/(){}\[\];,=<>!])
  | (?P<other>.)
''', re.X | re.S)

TYPES = [b'int', b'double', b'boolean', b'character', b'string', b'void']
KEYWORDS = TYPES + [b'if', b'else', b'elseif', b'while', b'for', b'break', b'continue', b'return',
                    b'print', b'exit', b'true', b'false']
OPERATORS = [b'+', b'-', b'*', b'/', b'==', b'!=', b'<', b'>', b'<=', b'>=', b'&&', b'||', b'!',
             b'=', b'+=', b'-=', b'++', b'--', b'(', b')', b'{', b'}', b'[', b']', b';', b',']
# Names the back end gives a meaning of its own, names of the compiler's
# temporaries and blocks, and names of the runtime and the C library.
TRICKY_NAMES = [b'param', b'goto', b'arg', b'call', b'B1', b'B12', b'B', b'_t0', b'_t1', b'inttostring',
                b'chartoint', b'main', b'vorn_print', b'vorn_concat', b'rax', b'L', b'exit_', b'Int']
GARBAGE = [b'$', b'@', b'&', b'|', b'`', b'~', b'%', b'^', b'?', b':', b'.', b'\\', b'\r', b'\x00',
           b'\xff', b'\x80', b'\x01', b'"', b"'", b'#{', b'}#', b'"unterminated', b"'ab'", b'3.', b'.5',
           b'1e5', b'0x10']


class Tokens:
    def __init__(self, data):
        self.items = [(m.lastgroup, m.group()) for m in TOKEN.finditer(data)]

    def positions(self, *kinds):
        return [i for i, (kind, _) in enumerate(self.items) if kind in kinds]

    def text(self):
        return b''.join(text for _, text in self.items)


class Mutator:
    def __init__(self, seed, data):
        self.rng = random.Random(seed * 7919 + 17)
        self.tokens = Tokens(data)
        self.done = []

    def pick(self, items):
        return self.rng.choice(items)

    def significant(self):
        return [i for i, (kind, _) in enumerate(self.tokens.items) if kind not in ('space', 'comment')]

    def replace(self, index, text, kind=None):
        old_kind, _ = self.tokens.items[index]
        self.tokens.items[index] = (kind or old_kind, text)

    # -- small damage --

    def delete_token(self):
        if not self.significant():
            return self.insert_garbage()
        i = self.pick(self.significant())
        self.tokens.items[i] = ('space', b' ')

    def duplicate_token(self):
        if not self.significant():
            return self.insert_garbage()
        i = self.pick(self.significant())
        kind, text = self.tokens.items[i]
        self.tokens.items.insert(i, ('space', b' '))
        self.tokens.items.insert(i, (kind, text))

    def swap_tokens(self):
        places = self.significant()
        if len(places) < 2:
            return self.insert_garbage()
        k = self.rng.randrange(len(places) - 1)
        a, b = places[k], places[k + 1]
        items = self.tokens.items
        items[a], items[b] = items[b], items[a]

    def swap_type(self):
        places = [i for i in self.tokens.positions('name') if self.tokens.items[i][1] in TYPES]
        if not places:
            return self.delete_token()
        i = self.pick(places)
        self.replace(i, self.pick([t for t in TYPES if t != self.tokens.items[i][1]]))

    def rename(self):
        """Undeclared names, names of other functions' variables, function
        names used as variables, and the back end's own words."""
        places = [i for i in self.tokens.positions('name') if self.tokens.items[i][1] not in KEYWORDS]
        if not places:
            return self.delete_token()
        names = sorted({self.tokens.items[i][1] for i in places})
        i = self.pick(places)
        choice = self.rng.random()
        if choice < 0.3:
            name = b'undeclared%d' % self.rng.randint(0, 99)
        elif choice < 0.6:
            name = self.pick(names)
        else:
            name = self.pick(TRICKY_NAMES)
        if self.rng.random() < 0.5:
            # rename every occurrence: a consistent program with an odd name
            old = self.tokens.items[i][1]
            for j in places:
                if self.tokens.items[j][1] == old:
                    self.replace(j, name)
        else:
            self.replace(i, name)

    def replace_operator(self):
        places = self.tokens.positions('op')
        if not places:
            return self.delete_token()
        self.replace(self.pick(places), self.pick(OPERATORS))

    def change_literal(self):
        """Another literal of the same kind: usually still valid, so the
        program reaches the back end with values it was not made for."""
        places = self.tokens.positions('number', 'char', 'string')
        if not places:
            return self.replace_operator()
        i = self.pick(places)
        kind, text = self.tokens.items[i]
        if kind == 'number' and b'.' in text:
            text = self.pick([b'0.0', b'1.5', b'0.1', b'1000000.0', b'3.0'])
        elif kind == 'number':
            text = self.pick([b'0', b'1', b'2', b'7', b'2147483647', b'100'])
        elif kind == 'char':
            text = self.pick([b"''", b"'\\0'", b"'\\\\'", b"'\"'", b"'\\''", b"'\xff'", b"'z'"])
        else:
            text = self.pick([b'""', b'"\\""', b'" + "', b'"a\\tb\\n"', b'"goto B1"', b'"\xc3\xa9"'])
        self.replace(i, text)

    def same_class_operator(self):
        classes = [[b'+', b'-', b'*', b'/'], [b'==', b'!=', b'<', b'>', b'<=', b'>='], [b'&&', b'||'],
                   [b'+=', b'-='], [b'++', b'--']]
        places = [i for i in self.tokens.positions('op') if any(self.tokens.items[i][1] in c for c in classes)]
        if not places:
            return self.replace_operator()
        i = self.pick(places)
        group = [c for c in classes if self.tokens.items[i][1] in c][0]
        self.replace(i, self.pick(group))

    def replace_keyword(self):
        places = [i for i in self.tokens.positions('name') if self.tokens.items[i][1] in KEYWORDS]
        if not places:
            return self.delete_token()
        self.replace(self.pick(places), self.pick(KEYWORDS))

    def out_of_range_literal(self):
        places = self.tokens.positions('number')
        if not places:
            return self.insert_garbage()
        i = self.pick(places)
        if b'.' in self.tokens.items[i][1]:
            text = self.pick([b'1' + b'0' * self.rng.randint(300, 400) + b'.0',
                              b'0.' + b'0' * self.rng.randint(320, 400) + b'1',
                              b'179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792.0',
                              b'4.9406564584124654e-324', b'0.0', b'00000000000000000000001.5',
                              b'2.2250738585072014' + b'9' * 300])
        else:
            text = self.pick([b'2147483648', b'2147483647', b'4294967295', b'4294967296',
                              b'9223372036854775807', b'9223372036854775808', b'18446744073709551616',
                              b'99999999999999999999999999999999', b'0', b'1' * self.rng.randint(40, 2000),
                              b'100000000', b'000000000000000000000000000000042'])
        self.replace(i, text)

    def insert_garbage(self):
        i = self.rng.randrange(len(self.tokens.items) + 1)
        self.tokens.items.insert(i, ('other', self.pick(GARBAGE)))

    def insert_word(self):
        i = self.rng.randrange(len(self.tokens.items) + 1)
        word = self.pick(KEYWORDS + OPERATORS + TRICKY_NAMES)
        self.tokens.items.insert(i, ('space', b' '))
        self.tokens.items.insert(i, ('name', word))

    def insert_statement(self):
        """A statement that is grammatical but out of place: a break
        outside a loop, a misplaced return, an expression statement."""
        places = [i for i, (kind, text) in enumerate(self.tokens.items) if text in (b';', b'{', b'}')]
        if not places:
            return self.insert_word()
        statement = self.pick([b' break; ', b' continue; ', b' return; ', b' return 1; ', b' (x1); ',
                               b' exit(1, 2); ', b' exit(true); ', b' print(); ', b' int q = 1, q = 2; ',
                               b' f(); ', b' main(); ', b' int a[0]; ', b' int a[3] = {1, 2, 3, 4}; ',
                               b' x = y = 1; ', b' for (i; i < 3; i++) {} ', b' (1 + 2)++; ',
                               b' void v = 1; ', b' string s = "a" - "b"; ', b' double d = -true; '])
        self.tokens.items.insert(self.pick(places) + 1, ('other', statement))

    def duplicate_line(self):
        lines = self.tokens.text().split(b'\n')
        k = self.rng.randrange(len(lines))
        lines.insert(k, lines[k])
        self.tokens = Tokens(b'\n'.join(lines))

    def swap_lines(self):
        lines = self.tokens.text().split(b'\n')
        if len(lines) < 3:
            return self.duplicate_line()
        a, b = self.rng.randrange(len(lines)), self.rng.randrange(len(lines))
        lines[a], lines[b] = lines[b], lines[a]
        self.tokens = Tokens(b'\n'.join(lines))

    def truncate(self):
        data = self.tokens.text()
        self.tokens = Tokens(data[:self.rng.randrange(len(data) + 1)])

    # -- big inputs --

    def deep_parentheses(self):
        places = self.tokens.positions('name', 'number', 'string', 'char')
        if not places:
            return self.insert_garbage()
        i = self.pick(places)
        depth = self.pick([100, 1000, 3000, 5000, 20000])
        kind, text = self.tokens.items[i]
        self.replace(i, b'(' * depth + text + b')' * depth)

    def deep_blocks(self):
        places = [i for i, (_, text) in enumerate(self.tokens.items) if text == b'{']
        if not places:
            return self.insert_garbage()
        depth = self.pick([100, 1000, 5000, 20000])
        shape = self.rng.random()
        if shape < 0.4:
            body = b'{' * depth + b'}' * depth
        elif shape < 0.7:
            body = b'if (true) {' * depth + b'}' * depth
        else:
            body = b'while (false) {' * depth + b'}' * depth
        self.tokens.items.insert(self.pick(places) + 1, ('other', body))

    def long_chain(self):
        """Long operator chains: a very deep left-leaning tree that the
        parser builds with a shallow stack, or a deep unary tower."""
        places = [i for i, (_, text) in enumerate(self.tokens.items) if text in (b';', b'{')]
        if not places:
            return self.insert_garbage()
        count = self.pick([1000, 10000, 50000, 200000])
        shape = self.rng.random()
        if shape < 0.5:
            op = self.pick([b' + ', b' * ', b' - ', b' && ', b' < ', b' == '])
            statement = b' int chain = 1' + op.join([b'1'] * count)[1:] + b'; '
        elif shape < 0.7:
            statement = b' print(' + b', '.join([b'"x"'] * min(count, 20000)) + b'); '
        elif shape < 0.85:
            statement = b' int chain = ' + b'- ' * min(count, 20000) + b'1; '
        else:
            statement = b' if (true) {}' + b' elseif (false) {}' * min(count, 20000) + b' '
        self.tokens.items.insert(self.pick(places) + 1, ('other', statement))

    def long_text(self):
        places = [i for i, (_, text) in enumerate(self.tokens.items) if text in (b';', b'{')]
        if not places:
            return self.insert_garbage()
        size = self.pick([10000, 100000, 1000000])
        shape = self.rng.random()
        if shape < 0.35:
            statement = b' print("' + (b'ab \\" \\\\ ' * (size // 10)) + b'"); '
        elif shape < 0.55:
            name = b'n' + b'x' * size
            statement = b' int ' + name + b' = 1; print(' + name + b'); '
        elif shape < 0.7:
            statement = b' # ' + b'c' * size + b'\n'
        elif shape < 0.85:
            statement = b' print(1);' * (size // 10)
        else:
            statement = b' string s = "' + b'y' * size + b'" + "' + b'z' * 10 + b'"; print(s); '
        self.tokens.items.insert(self.pick(places) + 1, ('other', statement))

    SMALL = ['delete_token', 'duplicate_token', 'swap_tokens', 'swap_type', 'rename', 'rename',
             'replace_operator', 'replace_keyword', 'out_of_range_literal', 'insert_garbage',
             'insert_word', 'insert_statement', 'insert_statement', 'duplicate_line', 'swap_lines',
             'truncate', 'change_literal', 'change_literal', 'same_class_operator', 'same_class_operator',
             'duplicate_line', 'swap_lines']
    BIG = ['deep_parentheses', 'deep_blocks', 'long_chain', 'long_text']

    def run(self, big_share):
        for _ in range(self.pick([1, 1, 1, 2, 3])):
            big = self.rng.random() < big_share
            name = self.pick(self.BIG if big else self.SMALL)
            getattr(self, name)()
            self.done.append(name)
        return self.tokens.text()


def mutate(seed, big_share=0.08):
    """(mutated source, the valid program it came from, mutation names)."""
    base, _ = vorngen.generate(seed)
    m = Mutator(seed, base)
    return m.run(big_share), base, m.done


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('seed', type=int)
    parser.add_argument('--out', help='write the damaged program here (default: stdout)')
    parser.add_argument('--big-share', type=float, default=0.08,
                        help='share of mutations that build huge or very deep inputs')
    args = parser.parse_args(argv)
    data, _, done = mutate(args.seed, args.big_share)
    if args.out:
        with open(args.out, 'wb') as f:
            f.write(data)
        print(' '.join(done))
    else:
        sys.stdout.buffer.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
