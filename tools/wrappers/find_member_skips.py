#!/usr/bin/env python3
"""Finds the made member bodies that Qt 5 cannot compile and lists them in
wrappers/classes/members.skip, so that the build keeps their default body.

find_member_skips.py --build build/test [--jobs 4]

Needs a configured build tree (compile_commands.json). Repeats until every
generated unit compiles: first the class types (a class whose C++ type does
not compile is listed as 'class <Class>', a Qt 5 typedef of another listed
class as 'alias <Class>'), then each unit's members, by the
line of the error. Keeps the skips listed before.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SKIP = os.path.join(ROOT, 'wrappers', 'classes', 'members.skip')


def regenerate(build):
    subprocess.run(['cmake', '--build', build, '--target', 'kvqt_wrappers_generated'], check=True,
                   stdout=subprocess.DEVNULL)


def command_for(build, name):
    with open(os.path.join(build, 'compile_commands.json')) as f:
        for entry in json.load(f):
            if entry['file'].endswith(name):
                args = shlex.split(entry['command'])
                break
        else:
            raise SystemExit('no compile command for %s' % name)
    while args and os.path.basename(args[0]).startswith('ccache'):
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-o', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if a in ('-c', '-MD', '-MMD') or a == entry['file'] or a.endswith('.cpp'):
            continue
        if a.endswith('cmake_pch.hxx') or a == '-Winvalid-pch':
            continue
        out.append(a)
    if out and out[-1] == '-include':
        out.pop()
    cleaned = []
    i = 0
    while i < len(out):
        if out[i] == '-include' and i + 1 < len(out) and 'cmake_pch' in out[i + 1]:
            i += 2
            continue
        cleaned.append(out[i])
        i += 1
    return cleaned + ['-fsyntax-only', '-w'], entry['directory']


def error_lines(text, filename):
    """Lines of filename that an error (or the instantiation behind one) points at."""
    lines = set()
    blocks = re.split(r'\n(?=In file included|[^\s].*: In (?:instantiation|function|member|lambda|static))', text)
    pat = re.compile(re.escape(filename) + r':(\d+)(?::\d+)?:')
    for block in blocks:
        if 'error' not in block:
            continue
        for m in pat.finditer(block):
            lines.add(int(m.group(1)))
    return lines


def read_skips():
    if not os.path.exists(SKIP):
        return []
    with open(SKIP) as f:
        return [l.rstrip('\n') for l in f if l.strip() and not l.startswith('#')]


def write_skips(entries):
    head = ['# Made member bodies that do not compile against Qt 5 (their class or a',
            '# type they use is missing or private, an overload is ambiguous, ...):',
            '# they keep the default body. Made by tools/wrappers/find_member_skips.py.']
    with open(SKIP, 'w') as f:
        f.write('\n'.join(head + sorted(set(entries))) + '\n')


def compile_unit(cmd, cwd, source):
    p = subprocess.run(cmd + [source], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return p.returncode, p.stdout


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build', required=True)
    ap.add_argument('--jobs', type=int, default=4)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    gen = os.path.join(build, 'wrappers', 'generated')
    cmd, cwd = command_for(build, 'wrappers_00.cpp')

    # The class types.
    probe = os.path.join(gen, 'types_probe.cpp')
    for _ in range(20):
        regenerate(build)
        with open(probe, 'w') as f:
            f.write('#include "wrapper_types.h"\n')
        rc, out = compile_unit(cmd, cwd, probe)
        if rc == 0:
            break
        inc = os.path.join(gen, 'include', 'wrapper_types.inc')
        bad = error_lines(out, 'wrapper_types.inc')
        with open(inc) as f:
            text = f.read().split('\n')
        new = ['class ' + re.match(r'KV_WRAPPER_\w+\(\d+, (\w+),', text[n - 1]).group(1) for n in bad]
        # A Qt 5 typedef of another class (QStyleOptionTabV2): the later one only names the type.
        for same in sorted(set(re.findall(r'redefinition of .struct kvqt::members::WrapperClass<(\w+)>', out))):
            rows = [re.match(r'KV_WRAPPER_TYPE\(\d+, (\w+), (\w+)\)', l) for l in text]
            rows = [m.group(1) for m in rows if m and re.fullmatch(re.escape(same) + r'(V\d+)?', m.group(2))]
            if len(rows) > 1:
                new.append('alias ' + rows[-1])
        if not new:
            sys.stdout.write(out[-4000:])
            raise SystemExit('the class types fail outside wrapper_types.inc')
        print('classes skipped:', ' '.join(new))
        write_skips(read_skips() + new)
    os.unlink(probe)

    # The members, unit by unit.
    for round_ in range(10):
        regenerate(build)
        units = sorted(f for f in os.listdir(gen) if re.match(r'wrappers_\d+\.cpp$', f))
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            results = list(pool.map(lambda u: (u, compile_unit(cmd, cwd, os.path.join(gen, u))), units))
        new = []
        for unit, (rc, out) in results:
            if rc == 0:
                continue
            with open(os.path.join(gen, unit)) as f:
                text = f.read().split('\n')
            bad = error_lines(out, unit)
            names = []
            for n in bad:
                m = re.match(r'HRESULT STDMETHODCALLTYPE wrp_\w+::(\w+)\(', text[n - 1])
                if m:
                    names.append(m.group(1))
            if not names:
                sys.stdout.write(out[-6000:])
                raise SystemExit('%s fails outside its member bodies' % unit)
            new += names
        if not new:
            print('every unit compiles')
            return 0
        print('round %d: %d members skipped' % (round_, len(new)))
        write_skips(read_skips() + new)
    raise SystemExit('still failing after 10 rounds')


if __name__ == '__main__':
    sys.exit(main())
