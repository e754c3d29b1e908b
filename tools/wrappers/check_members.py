#!/usr/bin/env python3
"""Checks every member body, made or written by hand, against the data.

check_members.py --typelib ZiZazovuVaru.jsonl --generated DIR --sources DIR

For each body in DIR/wrappers_NN.cpp and in the families' sources under
--sources (KV_MEMBER): the type name a copy or object result hands to
CreateWrapper is the one the data records, and the body is static (Static)
exactly where the recorded Qt member is static. Prints each disagreement and
exits 1 when there is one.
"""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'typelib'))
from typelib_data import Library  # noqa: E402

MADE = re.compile(r'^HRESULT STDMETHODCALLTYPE wrp_\w+::(\w+)\([^)]*\) \{ return (.*); \}$')
HAND = re.compile(r'^KV_MEMBER\(wrp_\w+, (\w+),[^)]*\) \{ return (.*); \}$')
RESULT = re.compile(r'\b(Copy|Object)\(r, u"((?:[^"\\]|\\.)*)"\)')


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
    # A member whose instance is never read may be made either way.
    static = (None if 'the instance is not read' in qt or 'own instance is not used' in qt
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
        for line in open(path, encoding='utf-8'):
            mm = HAND.match(line.strip())
            if mm:
                bodies[mm.group(1)] = (mm.group(2), path)

    faults = 0
    for name, (body, path) in sorted(bodies.items()):
        m = data.get(name)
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
        if body.startswith(('Static(', 'GuiStatic(', 'Call<')) and static is not None and is_static != static:
            print('%s: %s is %s, the data: %s' % (path, name, 'static' if is_static else 'an instance member',
                                                   m['qt_member']))
            faults += 1
    print('%d member bodies checked, %d disagreements' % (len(bodies), faults))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
