#!/usr/bin/env python3
"""Checks the index of guard words against their declarations.

Usage: check_guard_index.py [wrappers/guards/Guards.h] [--words OUT]

Each guard word's contract is its index line (`//:`) in the header of its
section, above its declaration; the top of Guards.h lists the kernel's words
with the header of each. Every word an index line names first (its calls) is
declared in that header, and every function a section header declares is named
by one of its index lines. Exit status 0 when both hold; else each fault is printed.
With --words, the words the index names first are written to OUT as C string
literals, one a line (the words test has a row for each).
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')


def code(text):
    return re.sub(r'//[^\n]*', '', text)


def declared(text):
    """The functions a header declares or defines at namespace scope."""
    names = set()
    for line in code(text).split('\n'):
        if not line or line[0] in ' }#' or line.startswith(('template', 'class ', 'struct ', 'using ', 'namespace')):
            continue
        line = re.sub(r'^(\[\[\w+\]\]\s*|__attribute__\(\(.*?\)\)\s*)', '', line)
        if re.match(r'(inline\s+)?(static\s+)?constexpr\s+[\w:]+\s+k\w+\s*=', line):
            continue
        m = re.match(r'[^(=]*?\b([A-Za-z_]\w*)\s*\(', line)
        if m and m.group(1) not in ('static_assert', 'decltype'):
            names.add(m.group(1))
    return names


def calls(entry):
    """The words an index line names first: `Word(...)`, `Word(...), Other(...)`."""
    out, at = [], 0
    while True:
        m = re.match(r'\s*([A-Za-z]\w*)(?:<\w+>)?\(', entry[at:])
        if not m:
            return out
        out.append(m.group(1))
        depth, i = 0, at + m.end() - 1
        for i in range(at + m.end() - 1, len(entry)):
            depth += {'(': 1, ')': -1}.get(entry[i], 0)
            if depth == 0:
                break
        at = i + 1
        if not entry[at:].startswith(','):
            return out
        at += 1


def faults_of(guards_h):
    folder = os.path.dirname(guards_h)
    with open(guards_h, encoding='utf-8') as f:
        top_text = f.read()
    faults = []
    # The kernel's words: each declared in the header its line names.
    for line in top_text.split('\n'):
        if not line.startswith('//'):
            break
        m = re.match(r'//   (.*?)\s{2,}(\w+\.h): ', line)
        if not m:
            continue
        header = os.path.join(folder, '..', 'kernel', m.group(2))
        text = open(header, encoding='utf-8').read() if os.path.exists(header) else ''
        for word in calls(m.group(1)):
            if not re.search(r'\b%s\s*[(<]' % word, code(text)):
                faults.append('%s: %s is indexed as %s\'s, which does not declare it' % (guards_h, word, m.group(2)))
    sections = re.findall(r'#include "(\w+)\.h"', top_text)
    if not sections:
        faults.append('%s: includes no section header' % guards_h)
    for name in sections:
        path = os.path.join(folder, name + '.h')
        with open(path, encoding='utf-8') as f:
            text = f.read()
        entries = [l[3:] for l in text.split('\n') if l.startswith('//:')]
        own = declared(text)
        indexed = set()
        for entry in entries:
            indexed |= set(re.findall(r'\b[A-Za-z]\w*\b', entry))
            if entry.startswith('   ') and not entry.startswith('    '):
                for word in calls(entry):
                    if word not in own:
                        faults.append('%s: %s is indexed here but not declared here' % (path, word))
        for word in sorted(own - indexed):
            faults.append('%s: %s is declared here but indexed nowhere (a `//:` line above it)' % (path, word))
    return faults


def words_of(guards_h):
    """The words the index names first, in its order, each once."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from guard_index import index_lines
    out = []
    for line in index_lines(guards_h):
        entry = line[2:]
        if entry.startswith('   ') and not entry.startswith('    '):
            for word in calls(entry):
                if word not in out:
                    out.append(word)
    return out


def main():
    args = sys.argv[1:]
    out = None
    if '--words' in args:
        at = args.index('--words')
        out = args[at + 1]
        del args[at:at + 2]
    guards_h = args[0] if args else os.path.join(ROOT, 'wrappers', 'guards', 'Guards.h')
    if out:
        text = ''.join('"%s",\n' % w for w in words_of(guards_h))
        old = open(out, encoding='utf-8').read() if os.path.exists(out) else None
        if text != old:
            with open(out, 'w', encoding='utf-8') as f:
                f.write(text)
        return 0
    faults = faults_of(guards_h)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
