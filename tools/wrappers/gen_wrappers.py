#!/usr/bin/env python3
"""Generates the wrapper classes and the exposer tables of the wrappers plug-in.

gen_wrappers.py --typelib ZiZazovuVaru.jsonl --exposers exposers.jsonl --out DIR
                --chunks N [--exceptions TABLE ...] [--skip LIST]
gen_wrappers.py --typelib ZiZazovuVaru.jsonl [--exceptions ...] --print NAME
                prints the body made for member NAME (or why none is made)
gen_wrappers.py --typelib ZiZazovuVaru.jsonl --exceptions ... --skip ...
                --unmade-doc wrappers/UNMADE_MEMBERS.md [--check]
                writes the list of members left E_NOTIMPL, each under its
                reason, that the README links (--check: only compares, and
                fails when the file is not what the tables make)

Writes into DIR:
  include/wrp_<Class>.h   the declaration of wrapper class wrp_<Class>: the
                          methods of Iwrp_<Class> in library order (slot 7 + k),
                          then any further member of the class
  wrappers_NN.cpp         N sources sharing the 580 classes in wrapper-index
                          order: the body made from the data for every member
                          (member_bodies.py), the default body (E_NOTIMPL)
                          where none is made, nothing for a member written by
                          hand, and each class's level maker
  wrapper_types.h         KV_WRAPPER_TYPE(wrapper index, Class, C++ type) per
                          class whose type Qt 5 has
  unmade_members.txt      per class, the members left E_NOTIMPL and why
  wrapper_levels.inc      KV_LEVEL(wrapper index, Class) per wrapper class
  exposers.inc            KV_EXPOSER(factory index, Class, "type name", Body)
                          per exposer, in factory order
  exposers_NN.cpp         the exposer classes in factory order, shared among
                          --exposer-chunks sources: KV_ATTACH(Body, wrapper
                          index...) per AttachInstance body, then
                          KV_EXPOSER(...) per class
  flags_type_names.inc    KV_FLAGS_TYPE_NAME("type name", factory position)
                          per further name of a flags type (flags_names.py)
  exposer_chains.inc      KV_CHAIN(factory index, "type name", "Class",
                          "level level ...") per exposer, for tests
  wrapper_methods.inc     KV_METHOD(wrapper index, k, "name", DISPID, number
                          of arguments a caller passes) per interface method
  member_guards.md        the guard table: per member, the guard of each
                          parameter (--rules, guard_rules.py)
  member_guards.tsv       the same, one parameter a line, for other tools

An exception table (see member_bodies.py) names, one per line, the members
whose call, body or absence is decided by hand ('#' starts a comment); a name
the classes lack is an error. The skip list names members (or 'class <Class>')
whose made body does not compile against Qt 5.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from exposer_data import Library, load  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'typelib'))
from typelib_data import cpp_type  # noqa: E402
import member_bodies  # noqa: E402
import guard_rules  # noqa: E402
import qt_declarations  # noqa: E402
import flags_names  # noqa: E402

QT_INCLUDE_DEFAULTS = ('/usr/include/x86_64-linux-gnu/qt5', '/usr/include/qt5')

# Virtual members that a wrapper class declares behind its interface's
# methods; no DISPID reaches them. (class, name, parameters)
FURTHER_MEMBERS = [
    ('QImage', 'QImage_setPixel', [('IDispatch*', 'Par0'), ('ULONG', 'Par1')]),
]


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


class Member:
    def __init__(self, name, k, params, further=False):
        self.name, self.k, self.params, self.further = name, k, params, further

    def decl(self):
        return ', '.join('%s %s' % p for p in self.params)

    def types(self):
        return ', '.join(t for t, _ in self.params)

    def named(self):
        """The parameters named p0, p1, ... and r for the result."""
        names = ['r' if n == 'RetPar' else 'p' + n[3:] if n.startswith('Par') else n for _, n in self.params]
        return ', '.join('%s %s' % (t, n) for (t, _), n in zip(self.params, names))


def wrapper_classes(lib):
    classes = []
    for itf in lib.interfaces:
        if not itf['implemented']:
            continue
        cls = itf['name'][len('Iwrp_'):]
        members = [Member(m['name'], m['k'], [(cpp_type(p['type']), p['name']) for p in m['params']])
                   for m in itf['method_list']]
        for c, name, params in FURTHER_MEMBERS:
            if c == cls:
                members.append(Member(name, len(members), params, further=True))
        classes.append((itf['wrapper_index'], cls, members))
    classes.sort()
    if [w for w, _, _ in classes] != list(range(len(classes))):
        raise SystemExit('wrapper indexes are not 0..n-1')
    return classes


def class_header(w, cls, members):
    out = ['// Generated by gen_wrappers.py; do not edit.',
           '#pragma once',
           '',
           '#include <ZiZazovuVaru.h>',
           '#include "SingleExposer.h"',
           '',
           '// Wrapper index %d.' % w,
           'class ATL_NO_VTABLE wrp_%s : public CSingleExposer<Iwrp_%s> {' % (cls, cls),
           'public:',
           '    static constexpr unsigned kWrapperIndex = %d;' % w]
    for m in members:
        if m.further:
            out.append('    // Not in the interface: no DISPID reaches it.')
            out.append('    virtual HRESULT STDMETHODCALLTYPE %s(%s);' % (m.name, m.decl()))
        else:
            out.append('    STDMETHOD(%s)(%s) override;' % (m.name, m.decl()))
    out.append('};')
    return '\n'.join(out) + '\n'


def chunk_source(part, group, bodies):
    out = ['// Generated by gen_wrappers.py; do not edit.',
           '#include "WrapperLevel.h"',
           '#include "UnimplementedMember.h"',
           '#include "MemberKernel.h"',
           '#include "Guards.h"',
           '#include "wrapper_types.h"',
           '',
           '#pragma GCC diagnostic ignored "-Wdeprecated-declarations"',
           'using namespace kvqt::members;']
    for _, cls, _ in group:
        out.append('#include "wrp_%s.h"' % cls)
    for w, cls, members in group:
        out.append('')
        for m in members:
            body = bodies.get(m.name)
            if body == 'hand':
                continue
            if body is None:
                out.append('HRESULT STDMETHODCALLTYPE wrp_%s::%s(%s) { return KV_UNIMPLEMENTED(%d, %d); }'
                           % (cls, m.name, m.types(), w, m.k))
            else:
                out.append('HRESULT STDMETHODCALLTYPE wrp_%s::%s(%s) { return %s; }' % (cls, m.name, m.named(), body))
        out.append('KV_DEFINE_LEVEL(%s)' % cls)
    return '\n'.join(out) + '\n'


def chunks(classes, n):
    # Consecutive runs of similar compile time: a class costs about as much as 16 methods.
    weight = [len(m) + 16 for _, _, m in classes]
    total = sum(weight)
    out, cur, acc = [], [], 0
    for c, wt in zip(classes, weight):
        cur.append(c)
        acc += wt
        if acc >= total * (len(out) + 1) / n and len(out) < n - 1:
            out.append(cur)
            cur = []
    out.append(cur)
    while len(out) < n:
        out.append([])
    return out


def ancestors(exposers, windex):
    """(class, ancestor) wrapper-index pairs, sorted: each level chain says a
    class derives from every level before it; chains are joined transitively,
    so a shortened chain still reaches the bases of its first level."""
    bases = {}
    for e in exposers:
        chain = [windex[l] for l in e['levels']]
        for i, c in enumerate(chain):
            bases.setdefault(c, set()).update(chain[:i])
    changed = True
    while changed:
        changed = False
        for c, bs in bases.items():
            more = set().union(*(bases.get(b, set()) for b in bs)) - bs - {c}
            if more:
                bs |= more
                changed = True
    return sorted((c, b) for c, bs in bases.items() for b in bs)


def read_table(paths, kinds):
    """name -> (kind, text, where) from exception tables or skip lists. A line
    that starts with white space continues the text of the line above."""
    names = {}
    for path in paths:
        with open(path, encoding='utf-8') as f:
            last = None
            for no, line in enumerate(f, 1):
                continues = line[:1] in (' ', '\t')
                line = line.split('#', 1)[0].strip() if not line.lstrip().startswith('#') else ''
                if not line:
                    continue
                if continues:
                    if last is None:
                        raise SystemExit('%s:%d: a continued line without a member above' % (path, no))
                    kind, text, where = names[last]
                    names[last] = (kind, text + ' ' + line, where)
                    continue
                parts = line.split(None, 2)
                if parts[0] in ('class', 'alias') and parts[0] in kinds:
                    key, kind, text = parts[0] + ' ' + parts[1], parts[0], ''
                else:
                    key, kind = parts[0], parts[1] if len(parts) > 1 else kinds[0]
                    text = parts[2] if len(parts) > 2 else ''
                if kind not in kinds:
                    raise SystemExit('%s:%d: unknown kind %s' % (path, no, kind))
                if key in names:
                    raise SystemExit('%s:%d: %s is listed twice' % (path, no, key))
                names[key] = (kind, text, '%s:%d' % (path, no))
                last = key
    return names


def member_bodies_for(lib, classes, exceptions, skips, rules=None, guards=None):
    """member name -> body text, 'hand', or None; and per class the unmade members with reasons.
    rules: guard_rules.Rules, whose guards go into the made bodies; guards
    receives each member's (state, instance guard, parameter guards)."""
    bodies, unmade = {}, {}
    itfs = {itf['name'][len('Iwrp_'):]: itf for itf in lib.interfaces if itf['implemented']}
    for w, cls, members in classes:
        itf = itfs[cls]
        usable = 'class ' + cls not in skips
        data = {m['name']: m for m in itf['method_list']}
        for m in members:
            exc = exceptions.get(m.name)
            own = exc[1] if exc and exc[0] in ('call', 'gui') else None
            selfguard, params = rules.member(cls, data[m.name], own, hand=bool(exc and exc[0] == 'hand')) \
                if rules and m.name in data else (None, [])
            # The line's bounds name their figures as the rules' do.
            said = guard_rules.figures(own, {'a%d' % q.index: q.name or 'p%d' % q.index for q in params}) \
                if own else None
            if exc and exc[0] == 'hand':
                bodies[m.name] = 'hand'
                if guards is not None:
                    guards[m.name] = ('hand', selfguard, params)
                continue
            if exc and exc[0] == 'skip':
                body, why = None, exc[1] or 'skipped'
            elif m.name not in data:
                body, why = None, 'not in the interface'
            elif not usable:
                body, why = None, 'class not in Qt 5'
            else:
                body, why = member_bodies.make_body(cls, 'kvT_' + cls, data[m.name], said or None,
                                                    gui=bool(exc and exc[0] == 'gui'),
                                                    guards=guard_rules.Rules.statements(selfguard, params),
                                                    own_rule=guard_rules.Rules.own_rule(params, exc[2]) if own else None)
                if body and m.name in skips:
                    body, why = None, 'does not compile: ' + (skips[m.name][1] or 'Qt 5')
            bodies[m.name] = body
            if guards is not None:
                guards[m.name] = ('made' if body else why, selfguard, params)
            if body is None:
                unmade.setdefault(cls, []).append((m.name, why))
    return bodies, unmade


UNMADE_DOC = """# Members left `E_NOTIMPL`

<!-- Generated by tools/wrappers/gen_wrappers.py from the exception tables'
skip reasons and its own; do not edit. Remake it with
python3 tools/wrappers/gen_wrappers.py --typelib wrappers/typelib/ZiZazovuVaru.jsonl \\
    --exceptions wrappers/classes/*/*.exceptions --skip wrappers/classes/members.skip \\
    --unmade-doc wrappers/UNMADE_MEMBERS.md
The test unmade_members_doc fails while it is not current. -->

These %d members cannot do on this build what their method of the type
library says, and answer `E_NOTIMPL`; each stands once, under its reason.
Every other member is built: what differs from Qt 4.7 is in
[QT5_DIFFERENCES_AND_GUARDS.md](QT5_DIFFERENCES_AND_GUARDS.md). Built members refuse only the
arguments and instances they cannot vouch for (`E_INVALIDARG`, `E_POINTER`);
a destructor member destroys only a copy the plug-in made, so on a class it
never copies (`QObject` classes, abstract classes) it refuses every instance
(`E_ACCESSDENIED`).
"""


def md_text(text):
    """Plain text for Markdown: characters that would start markup escaped."""
    return re.sub(r'([\\`*_<>\[\]])', r'\\\1', text)


def unmade_doc(classes, unmade):
    """The list of members left E_NOTIMPL as Markdown: each reason once, in
    the order of the first class that has it, with its members in class order."""
    by_reason = {}
    total = 0
    for _, cls, _ in classes:
        for name, why in unmade.get(cls, []):
            by_reason.setdefault(why, []).append(name)
            total += 1
    out = [UNMADE_DOC % total]
    for why, names in by_reason.items():
        out.append('## %s\n' % md_text(why[:1].upper() + why[1:]))
        out += ['- `%s`' % n for n in names]
        out.append('')
    return '\n'.join(out)


def write_unmade_doc(path, classes, unmade, check):
    """Writes the list (or, with check, compares it): 0 when the file is current."""
    text = unmade_doc(classes, unmade)
    if not check:
        write_if_changed(path, text)
        return 0
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return 0
    except FileNotFoundError:
        pass
    print('%s is not what the exception tables make; remake it with --unmade-doc (see its head)' % path)
    return 1


_declarations = {}


def qt_declarations_for(a):
    """Qt's declarations from the headers the plug-in builds against (read once)."""
    include = a.qt_include or next((d for d in QT_INCLUDE_DEFAULTS if os.path.isdir(d)), None)
    if include not in _declarations:
        _declarations[include] = qt_declarations.Declarations(include)
    return _declarations[include]


def load_rules(a, lib, classes):
    """The guard rules with what they match on: the classes' ancestors (from
    the exposers' level chains), Qt type names and Qt's declarations."""
    if not a.rules:
        return None
    exposers = load(a.exposers or os.path.join(os.path.dirname(os.path.abspath(a.typelib)), '..', 'exposers',
                                               'exposers.jsonl'))
    windex = {cls: w for w, cls, _ in classes}
    names = {w: cls for cls, w in windex.items()}
    bases = {}
    for c, b in ancestors(exposers, windex):
        bases.setdefault(names[c], set()).add(names[b])
    types = {itf['name'][len('Iwrp_'):]: itf['type_name'] for itf in lib.interfaces if itf['implemented']}
    return guard_rules.Rules(a.rules, bases, types, qt_declarations_for(a))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--typelib', required=True)
    ap.add_argument('--exposers')
    ap.add_argument('--out')
    ap.add_argument('--chunks', type=int)
    ap.add_argument('--exposer-chunks', type=int)
    ap.add_argument('--exceptions', nargs='*', default=[])
    ap.add_argument('--skip', nargs='*', default=[])
    ap.add_argument('--print', dest='show', metavar='NAME')
    ap.add_argument('--unmade-doc', metavar='PATH')
    ap.add_argument('--check', action='store_true')
    ap.add_argument('--rules', help='the guard rules (wrappers/guards/guards.rules)')
    ap.add_argument('--qt-include', help="Qt's header folder, for the parameters' names (default: found)")
    a = ap.parse_args()

    lib = Library(a.typelib)
    classes = wrapper_classes(lib)
    rules = load_rules(a, lib, classes)
    exceptions = read_table(a.exceptions, ['call', 'hand', 'skip', 'gui'])
    skips = read_table(a.skip, ['skip', 'class', 'alias'])
    known = {m.name for _, _, ms in classes for m in ms} | {k + ' ' + c for _, c, _ in classes for k in ('class', 'alias')}
    for name, (_, _, where) in list(exceptions.items()) + list(skips.items()):
        if name not in known:
            raise SystemExit('%s: no wrapper class has a member %s' % (where, name))
    for kind, text, where in exceptions.values():
        if kind in ('call', 'gui'):
            guard_rules.unsaid_checks(text, where)
    guards = {}
    bodies, unmade = member_bodies_for(lib, classes, exceptions, skips, rules, guards)
    if a.unmade_doc:
        return write_unmade_doc(a.unmade_doc, classes, unmade, a.check)
    if a.show:
        if a.show not in bodies:
            raise SystemExit('no member %s' % a.show)
        body = bodies[a.show]
        if body == 'hand':
            where = exceptions[a.show][2]
            print('%s: written by hand in %s (%s)' % (a.show, os.path.join(os.path.dirname(where.rsplit(':', 1)[0]),
                                                                           exceptions[a.show][1]), where))
        elif body is None:
            print('%s: E_NOTIMPL: %s' % (a.show, dict(sum(unmade.values(), []))[a.show]))
        else:
            print(body)
        if a.show in guards:
            _, selfguard, params = guards[a.show]
            for p in ([selfguard] if selfguard else []) + params:
                print('  %s' % guard_rules.describe(p, params), '(%s)' % p.source if p.source else '')
        return 0
    if not a.out or a.chunks is None or a.exposer_chunks is None or not a.exposers:
        raise SystemExit('--out, --exposers, --chunks and --exposer-chunks are needed')

    inc = os.path.join(a.out, 'include')
    os.makedirs(inc, exist_ok=True)
    for w, cls, members in classes:
        write_if_changed(os.path.join(inc, 'wrp_%s.h' % cls), class_header(w, cls, members))
    for i, group in enumerate(chunks(classes, a.chunks)):
        write_if_changed(os.path.join(a.out, 'wrappers_%02d.cpp' % i), chunk_source(i, group, bodies))
    types = {itf['name'][len('Iwrp_'):]: itf['type_name'] for itf in lib.interfaces if itf['implemented']}
    # Qt 5 keeps some of these classes only under deprecated names (qLess,
    # the style options ...V2, the std::iterator bases): naming one is no use.
    lines = ['// Generated by gen_wrappers.py; do not edit.',
             '#pragma GCC diagnostic push',
             '#pragma GCC diagnostic ignored "-Wdeprecated-declarations"']
    lines += ['KV_WRAPPER_%s(%d, %s, %s)' % ('ALIAS' if 'alias ' + cls in skips else 'TYPE', w, cls,
                                            member_bodies.cpp_type_name(types[cls]))
              for w, cls, _ in classes if 'class ' + cls not in skips and types[cls]]
    lines.append('#pragma GCC diagnostic pop')
    write_if_changed(os.path.join(a.out, 'include', 'wrapper_types.inc'), '\n'.join(lines) + '\n')
    write_if_changed(os.path.join(a.out, 'include', 'wrapper_types.h'),
                     '// Generated by gen_wrappers.py; do not edit.\n#pragma once\n#include "WrapperTypes.h"\n'
                     '#include "wrapper_types.inc"\n')
    # The classes whose instance is one flags integer: the QFlags instances and QFlag.
    flags = sorted(w for w, cls, _ in classes
                   if (types[cls] or '').startswith('QFlags<') or types[cls] == flags_names.STAND_IN)
    write_if_changed(os.path.join(a.out, 'include', 'wrapper_flags.inc'),
                     '// Generated by gen_wrappers.py; do not edit.\n' + ''.join('KV_FLAGS_CLASS(%d)\n' % w for w in flags))
    lines = ['# Generated by gen_wrappers.py: members left E_NOTIMPL, per class.']
    total = 0
    for w, cls, members in classes:
        left = unmade.get(cls, [])
        total += len(left)
        if left:
            lines.append('%s %d/%d' % (cls, len(left), len(members)))
            lines += ['    %s: %s' % x for x in left]
    write_if_changed(os.path.join(a.out, 'unmade_members.txt'), '\n'.join(lines) + '\n')
    if rules:
        table, guarded = guard_rules.write_table(classes, guards, rules)
        write_if_changed(os.path.join(a.out, 'member_guards.md'), table)
        write_if_changed(os.path.join(a.out, 'member_guards.tsv'), guard_rules.write_tsv(classes, guards))
        print('guard table: %d members (%s)' % (guarded, os.path.join(a.out, 'member_guards.md')))
    # Counted as the member reference counts them: the library's methods; the
    # further members behind them, which no DISPID reaches, apart.
    further = {name for _, name, _ in FURTHER_MEMBERS}
    made = sum(1 for n, b in bodies.items() if b and b != 'hand' and n not in further)
    hand = sum(1 for n, b in bodies.items() if b == 'hand' and n not in further)
    print('wrapper members: %d made from the data, %d by hand, %d E_NOTIMPL, as the member reference counts them,'
          ' and %d further member(s) behind the interfaces that no DISPID reaches (%s)'
          % (made, hand, total, len(further & set(bodies)), os.path.join(a.out, 'unmade_members.txt')))

    lines = ['// Generated by gen_wrappers.py; do not edit.']
    lines += ['KV_LEVEL(%d, %s)' % (w, cls) for w, cls, _ in classes]
    write_if_changed(os.path.join(a.out, 'wrapper_levels.inc'), '\n'.join(lines) + '\n')

    windex = {cls: w for w, cls, _ in classes}
    exposers = load(a.exposers)
    write_if_changed(os.path.join(a.out, 'include', 'wrapper_ancestors.inc'),
                     '// Generated by gen_wrappers.py; do not edit.\n'
                     + ''.join('KV_ANCESTOR(%d, %d)\n' % p for p in ancestors(exposers, windex)))

    def exposer_line(e):
        name = e['type_name'].replace('\\', '\\\\').replace('"', '\\"')
        return 'KV_EXPOSER(%d, %s, "%s", %s)' % (e['index'], e['class'], name, e.get('attach_as', e['class']))

    head = '// Generated by gen_wrappers.py; do not edit.'
    write_if_changed(os.path.join(a.out, 'exposers.inc'),
                     '\n'.join([head] + [exposer_line(e) for e in exposers]) + '\n')
    per = -(-len(exposers) // a.exposer_chunks)
    for i in range(a.exposer_chunks):
        lines = [head, '#include "ExposerClasses.h"', '']
        part = exposers[i * per:(i + 1) * per]
        for e in part:
            if 'attach_as' not in e:
                lines.append('KV_ATTACH(%s, %s)' % (e['class'], ', '.join(str(windex[l]) for l in e['levels'])))
        lines.append('')
        lines += [exposer_line(e) for e in part]
        write_if_changed(os.path.join(a.out, 'exposers_%02d.cpp' % i), '\n'.join(lines) + '\n')

    lines = [head]
    lines += ['KV_FLAGS_TYPE_NAME("%s", %d)' % n for n in
              flags_names.extra_names(lib, exposers, flags_names.FlagsNames(qt_declarations_for(a)))]
    write_if_changed(os.path.join(a.out, 'flags_type_names.inc'), '\n'.join(lines) + '\n')

    lines = [head]
    for e in exposers:
        lines.append('KV_CHAIN(%d, "%s", "%s", "%s")' % (e['index'], e['type_name'], e['class'], ' '.join(e['levels'])))
    write_if_changed(os.path.join(a.out, 'exposer_chains.inc'), '\n'.join(lines) + '\n')
    lines = [head]
    for itf in lib.interfaces:
        if not itf['implemented']:
            continue
        for m in itf['method_list']:
            args = sum(1 for p in m['params'] if 'retval' not in p['flags'])
            lines.append('KV_METHOD(%d, %d, "%s", %s, %d)' % (itf['wrapper_index'], m['k'], m['name'], m['dispid'], args))
    write_if_changed(os.path.join(a.out, 'wrapper_methods.inc'), '\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
