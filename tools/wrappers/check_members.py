#!/usr/bin/env python3
"""Checks every member body, made or written by hand, against the data.

check_members.py --typelib ZiZazovuVaru.jsonl --generated DIR --sources DIR

For each body in DIR/wrappers_NN.cpp and in the families' sources under
--sources (KV_MEMBER): the type name a copy or object result hands to
CreateWrapper is the one the data records, and the body is static (Static)
exactly where the recorded Qt member is static. Prints each disagreement and
exits 1 when there is one.

A hand body may span lines: it runs from the brace after KV_MEMBER(...) to
its matching brace, and is read with its line breaks and indentation taken
out. Bodies of the form { return <call>; } are checked; others (and
KV_MEMBER inside macro definitions, whose class is a macro argument) are not.
"""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'typelib'))
from typelib_data import Library  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_wrappers import FURTHER_MEMBERS  # noqa: E402

MADE = re.compile(r'^HRESULT STDMETHODCALLTYPE wrp_\w+::(\w+)\([^)]*\) \{ return (.*); \}$')
HAND_HEAD = re.compile(r'^[ \t]*KV_MEMBER\(\s*wrp_\w+,\s*(\w+),[^)]*\)\s*\{', re.M)
RETURN = re.compile(r'^\{ return (.*); \}$', re.S)
RESULT = re.compile(r'\b(Copy|Object)\(r, u"((?:[^"\\]|\\.)*)"\)')


def closing_brace(text, at):
    """The index of the brace that closes the one at text[at], past string and
    character literals and comments; -1 when there is none."""
    depth, i, n = 0, at, len(text)
    while i < n:
        c = text[i]
        if c in '"\'':
            i += 1
            while i < n and text[i] != c:
                i += 2 if text[i] == '\\' else 1
        elif text.startswith('//', i):
            i = text.find('\n', i)
            if i < 0:
                return -1
        elif text.startswith('/*', i):
            i = text.find('*/', i)
            if i < 0:
                return -1
            i += 1
        elif c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return -1


def one_line(body):
    """A body as it reads on one line: line breaks and indentation taken out."""
    body = re.sub(r'\s*\n\s*', ' ', body)
    return re.sub(r'\(\s+', '(', re.sub(r'\s+\)', ')', body))


def hand_bodies(text):
    """(member, returned call) for each KV_MEMBER body of the form { return ...; }."""
    for mm in HAND_HEAD.finditer(text):
        start = mm.end() - 1
        end = closing_brace(text, start)
        if end < 0:
            continue
        found = RETURN.match(one_line(text[start:end + 1]))
        if found:
            yield mm.group(1), found.group(1)


def expected(m):
    """(result kind, type name or None, static: True, False or None for either) from the data."""
    res = m['result'] or ''
    kind, name = None, None
    mm = re.match(r'^(copy|pointer) "(.*)"$', res)
    if mm:
        kind, name = ('Copy' if mm.group(1) == 'copy' else 'Object'), mm.group(2)
    mm = re.match(r'^declared (.*)$', res)
    if mm:
        t = mm.group(1).strip()
        if t.endswith('*'):
            kind, name = 'Object', re.sub(r'^const\s+', '', t[:-1].strip())
        else:
            kind, name = 'Copy', re.sub(r'^const\s+|\s*&$', '', t)
    qt = m['qt_member'] or ''
    # A member whose instance is never read may be made either way (as may
    # qt_check_for_QOBJECT_macro, a compile-time check).
    unread = ('the instance is not read', 'own instance is not used', 'does not use the instance')
    static = (None if any(u in qt for u in unread) or qt.startswith('qt_check_for_QOBJECT_macro(')
              else qt.startswith('static ') or ' calls static ' in qt)
    return kind, name, static


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--typelib', required=True)
    ap.add_argument('--generated', required=True)
    ap.add_argument('--sources', required=True)
    a = ap.parse_args()
    data = {m['name']: m for m in Library(a.typelib).methods()}

    bodies = {}
    for path in sorted(glob.glob(os.path.join(a.generated, 'wrappers_*.cpp'))):
        for line in open(path, encoding='utf-8'):
            mm = MADE.match(line.strip())
            if mm and 'KV_UNIMPLEMENTED' not in mm.group(2):
                bodies[mm.group(1)] = (mm.group(2), path)
    for path in sorted(glob.glob(os.path.join(a.sources, '*', '*.cpp'))):
        for name, body in hand_bodies(open(path, encoding='utf-8').read()):
            bodies[name] = (body, path)

    further = {name for _, name, _ in FURTHER_MEMBERS}  # behind the interface: the data has none of them
    faults = 0
    for name, (body, path) in sorted(bodies.items()):
        m = data.get(name)
        if m is None and name in further:
            continue
        if m is None:
            print('%s: %s is not in the data' % (path, name))
            faults += 1
            continue
        kind, type_name, static = expected(m)
        found = RESULT.search(body)
        if kind and not found:
            print('%s: %s hands no %s result (the data: %s)' % (path, name, kind, m['result']))
            faults += 1
        elif found and m['result'] and (found.group(1) != kind or found.group(2) != type_name):
            print('%s: %s hands %s "%s", the data %s' % (path, name, found.group(1), found.group(2), m['result']))
            faults += 1
        is_static = body.startswith(('Static(', 'GuiStatic('))
        if body.startswith(('Static(', 'GuiStatic(', 'Call<', 'GuiCall<')) and static is not None and is_static != static:
            print('%s: %s is %s, the data: %s' % (path, name, 'static' if is_static else 'an instance member',
                                                   m['qt_member']))
            faults += 1
    print('%d member bodies checked, %d disagreements' % (len(bodies), faults))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
