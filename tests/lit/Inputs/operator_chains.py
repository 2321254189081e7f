"""Writes a program that prints one long operator chain per line.

Usage: operator_chains.py LENGTH OUT.vn

Every binary chain has LENGTH operands and is left-associative, so its tree
is LENGTH levels deep; the unary towers are as tall as the parser's stack
allows comfortably. Each line starts with the chain's name.
"""
import sys

length = int(sys.argv[1])
TOWER = 4000


def chain(op, first, rest):
    return first + (' ' + op + ' ' + rest) * (length - 1)


CHAINS = [
    ('plus', chain('+', '1', '1')),
    ('minus', chain('-', '1000000', '1')),
    ('times', chain('*', '2', '1')),
    ('divide', chain('/', '1000000', '1')),
    ('and', chain('&&', 'true', 'true')),
    ('or', chain('||', 'false', 'false') + ' || true'),
    ('equal', chain('==', '1', '1')),
    ('less', chain('<', '5', '9')),
    ('compare doubles', chain('==', '0.5 < 1.5', 'true')),
    ('strings', chain('+', 's', '"xy"')),
    ('doubles', chain('+', '0.5', '0.25')),
    ('names', chain('-', 'a', 'b')),
    ('mixed', chain('+', '0', 'a * 2 - a / 3')),
    ('right operand', str(length) + ' == ' + chain('+', '1', '1')),
    ('negations', '- ' * (TOWER + 1) + '7'),
    ('nots', '! ' * TOWER + 'true'),
]

lines = ['string twice(string text) {', '    return text + text;', '}', '',
         'void main() {', '    string s = "a";', '    int a = 3;', '    int b = 1;']
for name, expression in CHAINS:
    lines.append('    print("%s ", %s);' % (name, expression))
lines.append('    print("argument ", twice(%s));' % chain('+', '"z"', '""'))
lines.append('    if (%s) {' % chain('&&', 'a == 3', 'b < a'))
lines.append('        print("condition held");')
lines.append('    }')
lines.append('}')
open(sys.argv[2], 'w').write('\n'.join(lines) + '\n')
