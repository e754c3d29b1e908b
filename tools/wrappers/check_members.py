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

Where each hand body is made: the `hand` line of a family's exception table
(DIR/<family>/*.exceptions) names the family's file that makes the body, by
KV_MEMBER with the member's name or by a line that calls one of the file's
macros. Such a macro line lists the members it makes in `// makes:` comments,
on its own lines or on the comment lines right above it, so that a search for
a member's name finds where its body is made. The check expands the file's
macros as the preprocessor does (parameters, ##, __VA_ARGS__) and holds each
hand line, each file and each `// makes:` list to what is made.
"""
import argparse
import glob
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'typelib'))
from typelib_data import Library  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_wrappers import FURTHER_MEMBERS, read_table  # noqa: E402

MADE = re.compile(r'^HRESULT STDMETHODCALLTYPE wrp_\w+::(\w+)\([^)]*\) \{ return (.*); \}$')
HAND_HEAD = re.compile(r'^[ \t]*KV_MEMBER\(\s*wrp_\w+,\s*(\w+)\s*(?:,[^)]*)?\)\s*\{', re.M)
RETURN = re.compile(r'^\{ return (.*); \}$', re.S)
RESULT = re.compile(r'\b(Copy|Object)\(r, u"((?:[^"\\]|\\.)*)"\)')


def closing_brace(text, at, opening='{', closing='}'):
    """The index of the brace (or parenthesis) that closes the one at text[at],
    past string and character literals and comments; -1 when there is none."""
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
        elif c == opening:
            depth += 1
        elif c == closing:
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


# ---- where each hand body is made

TOKEN = re.compile(r'\w+|##|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'|//[^\n]*|/\*.*?\*/|\S', re.S)
DEFINE = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)((?:\\\n|[^\n])*)', re.M)
MADE_HEAD = re.compile(r'\bKV_MEMBER \( wrp_\w+ , (\w+) [,)]')
MAKES = re.compile(r'//\s*makes:(.*)$')


def tokens(text):
    return [t for t in TOKEN.findall(text.replace('\\\n', ' ')) if not t.startswith(('//', '/*'))]


def macro_definitions(text):
    """name -> (parameters, body tokens) of the function-like macros a file
    defines, and the (start, end) of each definition."""
    defs, spans = {}, []
    for m in DEFINE.finditer(text):
        defs[m.group(1)] = ([p.strip() for p in m.group(2).split(',') if p.strip()], tokens(m.group(3)))
        spans.append((m.start(), m.end()))
    return defs, spans


def call_arguments(toks, at):
    """The argument token lists of the call whose '(' is toks[at], and the index
    past its ')'; None when it does not close."""
    depth, args, cur = 0, [], []
    for i in range(at, len(toks)):
        t = toks[i]
        if t == '(':
            depth += 1
            if depth == 1:
                continue
        elif t == ')':
            depth -= 1
            if depth == 0:
                return args + [cur], i + 1
        elif t == ',' and depth == 1:
            args.append(cur)
            cur = []
            continue
        cur.append(t)
    return None, len(toks)


def expand(toks, defs, busy=()):
    """toks with the calls of defs expanded, their results rescanned; a macro is
    not expanded inside its own expansion."""
    out, i = [], 0
    while i < len(toks):
        t = toks[i]
        args = None
        if t in defs and t not in busy and toks[i + 1:i + 2] == ['(']:
            args, end = call_arguments(toks, i + 1)
        if args is None:
            out.append(t)
            i += 1
            continue
        params, body = defs[t]
        named = {}
        for k, p in enumerate(params):
            if p == '...':
                named['__VA_ARGS__'] = [x for a in args[k:] for x in [','] + a][1:]
            else:
                named[p] = args[k] if k < len(args) else []
        pasted = []
        for b in body:
            for x in named.get(b, [b]):
                if pasted and pasted[-1] == '##':
                    pasted.pop()
                    pasted[-1] += x
                else:
                    pasted.append(x)
        out += expand(pasted, defs, busy + (t,))
        i = end
    return out


def made_places(text):
    """(line, members made, members listed or None) for each place in a
    family's source that makes hand bodies: a KV_MEMBER head (listed None), or
    a line calling the file's macros, with the names its `// makes:` comments list."""
    defs, spans = macro_definitions(text)
    lines = text.split('\n')
    for m in HAND_HEAD.finditer(text):
        yield text.count('\n', 0, m.start()) + 1, [m.group(1)], None
    for m in re.finditer(r'^[ \t]*(\w+)\s*\(', text, re.M):
        if m.group(1) not in defs or any(a <= m.start() < b for a, b in spans):
            continue
        end = closing_brace(text, m.end() - 1, '(', ')')
        if end < 0:
            continue
        made = MADE_HEAD.findall(' '.join(expand(tokens(text[m.start(1):end + 1]), defs)))
        if not made:
            continue
        first, last = text.count('\n', 0, m.start()) + 1, text.count('\n', 0, end) + 1
        listed = []
        above = first - 1
        while above > 0 and MAKES.match(lines[above - 1].strip()):
            above -= 1
        for line in lines[above:last]:
            found = MAKES.search(line)
            if found:
                listed += found.group(1).split()
        yield first, made, listed


def hand_places(sources):
    """member -> [(file, line)] for the hand bodies made in the families'
    sources (DIR/<family>/*.cpp), and the faults of their `// makes:` lists."""
    places, faults = {}, []
    for path in sorted(glob.glob(os.path.join(sources, '*', '*.cpp'))):
        for line, made, listed in made_places(open(path, encoding='utf-8').read()):
            for name in made:
                places.setdefault(name, []).append((path, line))
            if listed is not None and sorted(listed) != sorted(made):
                faults.append('%s:%d: the line makes %s; its "// makes:" comment lists %s'
                              % (path, line, ' '.join(made), ' '.join(listed) or 'none'))
    return places, faults


def hand_faults(sources):
    """Each hand line of the exception tables names the file that makes the
    body, each hand body has its hand line, and no body is made twice."""
    places, faults = hand_places(sources)
    tables = sorted(glob.glob(os.path.join(sources, '*', '*.exceptions')))
    hand = {name: (text, where) for name, (kind, text, where)
            in read_table(tables, ['call', 'hand', 'skip', 'gui']).items() if kind == 'hand'}
    for name, (text, where) in sorted(hand.items()):
        path = os.path.join(os.path.dirname(where.rsplit(':', 1)[0]), text)
        made = [p for p, _ in places.get(name, [])]
        if not text or len(text.split()) != 1:
            faults.append('%s: %s hand names no file of its body (found in %s)'
                          % (where, name, ', '.join(os.path.basename(p) for p in made) or 'none'))
        elif path not in made:
            faults.append('%s: %s is not made in %s (found in %s)'
                          % (where, name, text, ', '.join(os.path.basename(p) for p in made) or 'none'))
    for name, at in sorted(places.items()):
        if name not in hand:
            faults.append('%s:%d: %s is made by hand, with no hand line' % (at[0][0], at[0][1], name))
        if len(at) > 1:
            faults.append('%s: made %d times: %s' % (name, len(at), ', '.join('%s:%d' % p for p in at)))
    return len(hand), faults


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
    hands, placed = hand_faults(a.sources)
    for fault in placed:
        print(fault)
    faults += len(placed)
    print('%d member bodies checked, %d hand lines placed, %d disagreements' % (len(bodies), hands, faults))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
