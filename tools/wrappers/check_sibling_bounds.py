#!/usr/bin/env python3
"""Checks that the overloads of one Qt method carry the same long-text bounds.

Usage: check_sibling_bounds.py --typelib ZiZazovuVaru.jsonl --guards member_guards.tsv

The long-text bounds are the words of the guards' long-texts section
(wrappers/guards/TextGuards.h: a search's comparisons, a text's length, a
replacement's or an arg's result). A bound belongs to the first argument its
statement reads (a rule's own argument, `{name}`, an exception line's a0,
a1, ...), or to the instance where a rule guards the instance. Where one
overload of a method has such a bound on an argument, every sibling taking
an argument of the same kind at the same place carries the same words: a
text is one kind whatever its class (a QString, a byte array, a narrow
text), so are a character and a pattern; a number is of its name's kind (a
size is no first index). A bound on the instance holds for every sibling.
Exit status 0 when each does; else each sibling that lacks a word is printed.
"""
import argparse
import collections
import json
import os
import re
import sys

import check_guard_index
import member_bodies

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
TEXT_GUARDS = os.path.join(ROOT, 'wrappers', 'guards', 'TextGuards.h')

TEXTS = {'QString', 'QByteArray', 'QLatin1String', 'QStringRef', 'QStringView'}
CHARACTERS = {'char', 'uchar', 'unsigned char', 'signed char', 'QChar', 'QLatin1Char', 'QChar::SpecialCharacter'}
PATTERNS = {'QRegExp', 'QRegularExpression'}

Param = collections.namedtuple('Param', 'place name type')
Guard = collections.namedtuple('Guard', 'place guard')


# Words of the section that bound nothing themselves: a test, and the bytes a
# bound reckons with.
NOT_BOUNDS = {'TimeHoldsApplication', 'AsBytes'}


def bound_words(header=TEXT_GUARDS):
    """The words the long-texts section indexes that bound a figure."""
    words = set()
    with open(header, encoding='utf-8') as f:
        for line in f:
            if re.match(r'^//:\s{2,}[A-Z]', line):
                words |= set(check_guard_index.calls(line[3:].strip()))
    return words - NOT_BOUNDS


def kind(qt_type, name):
    """An argument's kind: text, character, pattern, number:<name>, or its class."""
    t, ref, _ = member_bodies.base_type(qt_type)
    if t in TEXTS or (ref == '*' and t in CHARACTERS):
        return 'text'
    if t in CHARACTERS:
        return 'character'
    if t in PATTERNS:
        return 'pattern'
    if t in member_bodies.PLAIN:
        return 'number:' + (name or '').lower()
    return t


def words_of(statement, words):
    return {w for w in re.findall(r'\b([A-Z]\w*)\s*(?:<[^<>()]*>)?\(', statement) if w in words}


def bounds(params, guards, words):
    """[(key, words)] of one member: key (place, kind) of the first argument a
    bounding statement reads, ('instance',) for the instance's."""
    by_place = {p.place: p for p in params}
    by_name = {p.name: p.place for p in params if p.name}
    out = []
    for g in guards:
        found = words_of(g.guard, words)
        if not found:
            continue
        if g.place < 0:
            out.append((('instance',), found))
            continue
        read = {g.place} if '@' in g.guard else set()
        read |= {by_name[n] for n in re.findall(r'\{(\w+)\}', g.guard) if n in by_name}
        read |= {int(a) for a in re.findall(r'\ba(\d+)\b', g.guard) if int(a) in by_place}
        first = by_place[min(read) if read else g.place]
        out.append(((first.place, kind(first.type, first.name)), found))
    return out


def missing(siblings, words):
    """siblings: {member: ([Param], [Guard])} of one method -> [(member, its
    bound's argument, sibling, the words it lacks)]."""
    keys, carried, bounded = {}, {}, {}
    for member, (params, guards) in siblings.items():
        keys[member] = {(p.place, kind(p.type, p.name)) for p in params} | {('instance',)}
        carried[member] = set().union(*(words_of(g.guard, words) for g in guards)) if guards else set()
        bounded[member] = bounds(params, guards, words)
    out = []
    for member in siblings:
        for key, found in bounded[member]:
            for other in siblings:
                if other != member and key in keys[other] and not found <= carried[other]:
                    out.append((member, key, other, sorted(found - carried[other])))
    return out


def read_methods(typelib):
    """(class, Qt member name) -> {member: [Param]}, from the type library's data."""
    methods = collections.defaultdict(dict)
    with open(typelib, encoding='utf-8') as f:
        for line in f:
            m = json.loads(line)
            if m.get('kind') != 'method':
                continue
            sig = member_bodies.parse_signature(m.get('qt_member'))
            if sig is None:
                continue
            _, name, types, _ = sig
            methods[(m['interface'][len('Iwrp_'):], name.split('::')[-1])][m['name']] = types
    return methods


def read_guards(tsv):
    """member -> ({place: name}, [Guard]) from the guard table's records."""
    names, guards = collections.defaultdict(dict), collections.defaultdict(list)
    with open(tsv, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#'):
                continue
            member, place, name, _, _, guard, _ = line.rstrip('\n').split('\t')
            if int(place) >= 0:
                names[member][int(place)] = name
            if guard:
                guards[member].append(Guard(int(place), guard))
    return names, guards


def faults(typelib, tsv, words=None):
    words = words or bound_words()
    names, guards = read_guards(tsv)
    out = []
    for (cls, method), members in sorted(read_methods(typelib).items()):
        if len(members) < 2:
            continue
        siblings = {m: ([Param(i, names[m].get(i), t) for i, t in enumerate(types)], guards[m])
                    for m, types in members.items()}
        out += [(cls, method) + f for f in missing(siblings, words)]
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--typelib', required=True)
    ap.add_argument('--guards', required=True, help='member_guards.tsv beside the generated sources')
    a = ap.parse_args()
    found = faults(a.typelib, a.guards)
    for cls, method, member, key, other, lacking in found:
        print('%s::%s: %s bounds its %s with %s; %s lacks it' %
              (cls, method, member, 'instance' if key == ('instance',) else 'argument %d (%s)' % key,
               ', '.join(lacking), other))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
