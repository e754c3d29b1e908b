#!/usr/bin/env python3
"""Checks that the member kernel stands on its own below the guards and the classes.

Usage: check_kernel_alone.py --kernel OBJ;OBJ... --above OBJ-OR-ARCHIVE;... [--nm NM]
                             [--rooms DIR DIR ...]

Links: every name the kernel's objects use and do not define themselves must
not be defined (strongly) only by the rooms above it (the guards' objects,
the classes' archive): a kernel name defined above the kernel fails, as a
link of the kernel alone would. Includes (--rooms, lowest first): no source
of a room includes a header that only a room above it has. Exit status 0 when
both hold; otherwise each fault is printed.
"""
import argparse
import os
import re
import subprocess
import sys

STRONG = set('TDBRG')


def symbols(paths, nm):
    """(defined strongly, undefined) names of the objects or archives."""
    defined, undefined = set(), set()
    for path in paths:
        out = subprocess.run([nm, '-P', path], check=True,
                             capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split()
            if len(parts) < 2 or parts[0].endswith(':'):
                continue
            name, kind = parts[0], parts[1]
            if kind == 'U':
                undefined.add(name)
            elif kind in STRONG:
                defined.add(name)
    return defined, undefined


def demangled(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True)
    return out.stdout.splitlines() if out.returncode == 0 else list(names)


def files(room, ends):
    return sorted(os.path.join(d, f) for d, _, names in os.walk(room) for f in names if f.endswith(ends))


def include_faults(rooms):
    faults = []
    headers = [{os.path.basename(f) for f in files(r, '.h')} for r in rooms]
    for level, room in enumerate(rooms):
        below = set().union(*headers[:level + 1])
        above = set().union(*headers[level + 1:]) - below
        for path in files(room, ('.h', '.cpp')):
            with open(path, encoding='utf-8') as f:
                for no, line in enumerate(f, 1):
                    m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
                    if m and os.path.basename(m.group(1)) in above:
                        faults.append('%s:%d: includes %s, a header of a room above it' % (path, no, m.group(1)))
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--kernel', required=True, help="the kernel's objects, separated by ';'")
    ap.add_argument('--above', required=True, help="the objects and archives above it, separated by ';'")
    ap.add_argument('--nm', default='nm')
    ap.add_argument('--rooms', nargs='*', default=[], help='room folders, lowest first')
    a = ap.parse_args()
    # Objects and archives only: a target's objects include its precompiled header.
    kernel = [p for p in a.kernel.split(';') if p.endswith('.o')]
    above = [p for p in a.above.split(';') if p.endswith(('.o', '.a'))]
    k_defined, k_undefined = symbols(kernel, a.nm)
    a_defined, _ = symbols(above, a.nm)
    upward = sorted((k_undefined - k_defined) & (a_defined - k_defined))
    faults = ['the kernel uses %s, defined only above it' % n for n in demangled(upward)]
    faults += include_faults(a.rooms)
    for fault in faults:
        print(fault)
    if not kernel:
        faults.append('no kernel objects')
        print('no kernel objects')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
