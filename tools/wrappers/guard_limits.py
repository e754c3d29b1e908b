#!/usr/bin/env python3
"""Writes wrappers/guards/GUARD_LIMITS.md: the limits the guards refuse calls past.

Usage: guard_limits.py [--guards wrappers/guards] [--rules wrappers/guards/guards.rules]
                       --out wrappers/guards/GUARD_LIMITS.md [--check]

Made from the guards' own constants (each `inline constexpr ... kName = ...;`
of the section headers Guards.h includes, with the comment above it) and the
first comment of each section of the rules. --check compares instead of
writing: exit status 1 while the file is not current.
"""
import argparse
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
CONSTANT = re.compile(r'^inline constexpr (?:qint64|double) (k\w+) = (.*);$')


def sections(guards):
    """(title, header path) for each section header Guards.h includes, in order."""
    out = []
    with open(os.path.join(guards, 'Guards.h'), encoding='utf-8') as f:
        for line in f:
            m = re.match(r'#include "(\w+Guards)\.h"', line)
            if not m:
                continue
            path = os.path.join(guards, m.group(1) + '.h')
            with open(path, encoding='utf-8') as h:
                first = h.readline()
            title = re.match(r'// Guards, ([^:]+):', first)
            out.append((title.group(1) if title else m.group(1), path))
    return out


def value(expr, known):
    py = expr.replace('qint64(', '(').replace('double(', '(').replace('INT_MAX', '2147483647').replace('/', '//')
    return int(eval(py, {}, dict(known)))  # noqa: S307 (the guards' own constant expressions)


def shown(n):
    if n > 0 and n & (n - 1) == 0 and n >= 1024:
        return '2^%d (%s)' % (n.bit_length() - 1, format(n, ','))
    if n > 1024 and (n + 1) & n == 0:
        return '2^%d - 1 (%s)' % (n.bit_length(), format(n, ','))
    return format(n, ',')


def constants(path, known):
    """(name, value, what) of each constant of a section header."""
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    out = []
    for i, line in enumerate(lines):
        m = CONSTANT.match(line)
        if not m:
            continue
        name, expr = m.groups()
        known[name] = value(expr, known)
        # The comment above it (constants declared together share one).
        j = i - 1
        while j >= 0 and CONSTANT.match(lines[j]):
            j -= 1
        comment = []
        while j >= 0 and lines[j].startswith('//'):
            comment.insert(0, lines[j][2:].strip())
            j -= 1
        what = ' '.join(comment).replace('|', '\\|')
        out.append((name, known[name], what))
    return out


def rule_sections(path):
    """(title, first comment) of each section of the rules."""
    out = []
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for i, line in enumerate(lines):
        m = re.match(r'# ---- (.*?) -+$', line)
        if not m:
            continue
        text = []
        for follow in lines[i + 1:]:
            if not follow.startswith('#') or follow.startswith('# ----') or not follow[1:].strip():
                break
            text.append(follow[1:].strip())
        out.append((m.group(1), ' '.join(text)))
    return out


def document(guards, rules):
    rel = lambda p: os.path.relpath(p, ROOT).replace(os.sep, '/')  # noqa: E731
    out = ['# Guard limits', '',
           'What a call may make Qt do before the guards refuse it (`E_INVALIDARG`). Made by',
           '`tools/wrappers/guard_limits.py` from the constants of the guards (`%s/`) and' % rel(guards),
           'the sections of the rules (`%s`); the test `guard_limits_doc` fails while' % rel(rules),
           'this file is not current:', '',
           '    python3 tools/wrappers/guard_limits.py --out wrappers/guards/GUARD_LIMITS.md', '',
           '## Limits, by section of the guards', '']
    known = {}
    for title, path in sections(guards):
        rows = constants(path, known)
        if not rows:
            continue
        out += ['### %s (`%s`)' % (title, os.path.basename(path)), '', '| limit | value | what it bounds |',
                '| --- | --- | --- |']
        out += ['| `%s` | %s | %s |' % (name, shown(v), what) for name, v, what in rows]
        out.append('')
    out += ['## What the rules guard, by section', '',
            'Each section of the rules gives the kinds of parameter below their guards '
            '(the words of `wrappers/guards/Guards.h`, which apply the limits above).', '']
    for title, text in rule_sections(rules):
        out += ['- **%s**: %s' % (title, text) if text else '- **%s**' % title]
    return '\n'.join(out) + '\n'


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--guards', default=os.path.join(ROOT, 'wrappers', 'guards'))
    ap.add_argument('--rules', default=os.path.join(ROOT, 'wrappers', 'guards', 'guards.rules'))
    ap.add_argument('--out', required=True)
    ap.add_argument('--check', action='store_true', help='compare with --out instead of writing it')
    a = ap.parse_args()
    text = document(os.path.abspath(a.guards), os.path.abspath(a.rules))
    if a.check:
        try:
            with open(a.out, encoding='utf-8') as f:
                current = f.read() == text
        except OSError:
            current = False
        if not current:
            print('%s is not current: python3 tools/wrappers/guard_limits.py --out %s' % (a.out, a.out))
            return 1
        return 0
    with open(a.out, 'w', encoding='utf-8') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
