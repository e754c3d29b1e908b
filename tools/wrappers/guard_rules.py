"""Guards from data: one rule per kind of parameter.

The rules (wrappers/guards/guards.rules) say, one row each, which guard a
kind of parameter gets; the generator applies them to every member a row
matches, before the Qt call (member_bodies.make_body). A row:

    <kind>  <classes>  <members>  <parameter>  <guard>

  kind       the kind of parameter, as the guard table names it (object, row,
             model-index, budget, owner, ...)
  classes    `*`, or class names separated by commas: each stands for the
             class and every class derived from it (the exposers' level chains)
  members    `*`, or Qt member names separated by commas, each a glob
             (`insert*`); every overload of a name matches
  parameter  what the argument is: its Qt name (globs, `|` between
             alternatives), `#N` (the N-th, from 0), `:<type>` or both
             (`row:int`); `self` is the instance. Types: `:object` (a pointer
             to a class), `:index` (a model index), `:int` (an integer), or a
             class name (a pointer or reference to that class)
  guard      a C++ statement on the argument `@` (and the instance `s`), run
             before Qt: a word of wrappers/guards/Guards.h; `-` for none (the
             parameter is left as it is, rows below do not apply); a leading
             `+` applies it also where the member's exception line checks the
             argument (both checks run)

For each parameter the first row that matches gives its guard. A member whose
exception line (`call`, `gui`) checks an argument itself with a guard word
keeps that check, and only a `+` rule adds to it; `hand` members apply
their guards in their own bodies. Parameter names come from the member's
recorded signature, else from Qt's headers (qt_declarations.py).

member_guards() gives, per member, the guard of each parameter and of the
instance with where it comes from: the one source of the guard table
(write_table) and of any other report of the members' guards.
"""
import fnmatch
import os
import re
from collections import namedtuple

import guard_index
import member_bodies
import qt_declarations

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
GUARD_WORDS_HEADER = os.path.join(ROOT, 'wrappers', 'guards', 'Guards.h')

INTEGERS = member_bodies.PLAIN - {'float', 'double', 'qreal'}
INDEXES = {'QModelIndex', 'QPersistentModelIndex'}

Rule = namedtuple('Rule', 'kind classes members names ptype pdefault guard where')
# One parameter of a member: its place, Qt name (or None), declared type,
# category (object, index, int, other), and the guard it gets.
ParamGuard = namedtuple('ParamGuard', 'index name qt_type category default kind guard source also',
                        defaults=(None,))


def guard_words(path=GUARD_WORDS_HEADER):
    """The guard words that the index lists (guard_index.py)."""
    words = {'Require'}
    for line in guard_index.index_lines(path):
        if not re.match(r'^//\s{2,}[A-Z]', line):
            continue
        words |= set(re.findall(r'\b([A-Z]\w*)(?:<\w+>)?\(', line))
        words |= set(re.findall(r'\(([A-Z]\w*):', line))
    return words


def load_rules(path):
    rules = []
    with open(path, encoding='utf-8') as f:
        for no, line in enumerate(f, 1):
            # '#' starts a comment line; within a row it is a parameter's place (#0).
            text = line.strip() if not line.lstrip().startswith('#') else ''
            if not text:
                continue
            parts = text.split(None, 4)
            if len(parts) != 5:
                raise SystemExit('%s:%d: a rule has five fields: kind classes members parameter guard' % (path, no))
            kind, classes, members, param, guard = parts
            unsaid_checks(guard, '%s:%d' % (path, no))
            param, _, pdefault = param.partition('=')
            name, _, ptype = param.partition(':')
            rules.append(Rule(kind, None if classes == '*' else classes.split(','),
                              None if members == '*' else members.split(','),
                              name or None, ptype or None, pdefault or None, guard.strip(),
                              '%s:%d' % (os.path.basename(path), no)))
    return rules


def raw_params(qt_member):
    """The parameter texts of a recorded signature, names and defaults included."""
    parts = member_bodies.signature_parts(qt_member)
    if not parts:
        return []
    inner = parts[1]
    return [] if inner.strip() in ('', 'void') else member_bodies.split_params(inner)


def category(qt_type, com_type):
    t, kind, _ = member_bodies.base_type(qt_type)
    if t in INDEXES and com_type == 'VT_DISPATCH':
        return 'index'
    if kind == '*' and com_type == 'VT_DISPATCH':
        return 'object'
    if kind == '' and t in INTEGERS and com_type != 'VT_DISPATCH':
        return 'int'
    return 'other'


class Rules:
    def __init__(self, path, bases, type_names, declarations=None):
        """bases: class -> set of its ancestor classes; type_names: class -> its
        Qt type name; declarations: qt_declarations.Declarations."""
        self.rules = load_rules(path)
        self.type_names = type_names
        self._families = {}
        self.bases = bases
        self.decls = declarations
        self.words = guard_words()
        self.used = {r.where: set() for r in self.rules}  # the members each rule guards
        # Words that check an argument (Orphan and Orphans mark results).
        checks = sorted(self.words - {'Orphan', 'Orphans'})
        self._own = re.compile(r'\b(%s)\s*(?:<[^<>()]*>)?\(' % '|'.join(checks))

    def family(self, cls):
        """The names a class answers to in a rule: its wrapper name, Qt type
        name and template, and every class it derives from (by the exposers'
        level chains and by Qt's declarations)."""
        if cls not in self._families:
            t = self.type_name(cls, None)
            out = {cls, t, t.split('<', 1)[0]} | self.bases.get(cls, set())
            if self.decls:
                out |= self.decls.ancestors(t)
            self._families[cls] = out
        return self._families[cls]

    def _class_matches(self, rule, cls):
        if rule.classes is None:
            return True
        family = self.family(cls)
        return any(fnmatch.fnmatchcase(f, c) for c in rule.classes for f in family)

    @staticmethod
    def _member_matches(rule, member):
        return rule.members is None or any(fnmatch.fnmatchcase(member, g) for g in rule.members)

    @staticmethod
    def _param_matches(rule, p):
        if rule.names == 'self':
            return False
        if rule.names and rule.names.startswith('#'):
            if p.index != int(rule.names[1:]):
                return False
        elif rule.names and not (p.name and any(fnmatch.fnmatchcase(p.name, g) for g in rule.names.split('|'))):
            return False
        if rule.pdefault and p.default != rule.pdefault:
            return False
        if rule.ptype:
            if rule.ptype in ('object', 'index', 'int'):
                return p.category == rule.ptype
            t, kind, _ = member_bodies.base_type(p.qt_type)
            return t == rule.ptype and kind in ('*', '&', '')
        return True

    def _own_guards(self, override):
        """Argument number -> the guard-word call of the exception line that checks it."""
        out = {}
        if not override:
            return out
        for m in self._own.finditer(override):
            depth, i = 0, m.end() - 1
            for i in range(m.end() - 1, len(override)):
                if override[i] == '(':
                    depth += 1
                elif override[i] == ')':
                    depth -= 1
                    if depth == 0:
                        break
            for a in re.findall(r'\ba(\d+)\b', override[m.end():i]):
                out.setdefault(int(a), override[m.start():i + 1])
        return out

    def member(self, cls, m, override=None, hand=False):
        """-> (self guard or None, [ParamGuard]) for method m (a record of the
        type library) of wrapper class cls; override: its exception line's expression."""
        sig = member_bodies.parse_signature(m['qt_member'])
        if sig is None:
            return None, []
        static, qt_name, qt_params, _ = sig
        qt_name = qt_name.split('::')[-1]
        params = [p for p in m['params'] if 'retval' not in p['flags']]
        if len(params) != len(qt_params):
            return None, []
        n = len(qt_params)
        recorded = raw_params(m['qt_member'])
        if len(recorded) != n:
            recorded = [''] * n
        names = [member_bodies_name(r) for r in recorded]
        defaults = [qt_declarations.Declarations.default(r) for r in recorded]
        declared = self.decls.params(self.type_name(cls, m), qt_name, qt_params) if self.decls else None
        if declared and len(declared) == n:
            names = [a or b for a, (_, b) in zip(names, declared)]
            defaults = [a or qt_declarations.Declarations.default(t) for a, (t, _) in zip(defaults, declared)]
        own = self._own_guards(override)
        out = []
        for i, (qt, com) in enumerate(zip(qt_params, params)):
            p = ParamGuard(i, names[i], qt, category(qt, com['type']), defaults[i], None, None, None)
            if hand:
                out.append(p._replace(source='hand'))
                continue
            matched = None
            for r in self.rules:
                if self._class_matches(r, cls) and self._member_matches(r, qt_name) and self._param_matches(r, p):
                    # The instance s, read outside the words a statement says.
                    if static and re.search(r'\bs\b', re.sub(r'"(?:[^"\\]|\\.)*"', '""', r.guard)):
                        continue
                    if any(n not in names for n in re.findall(r'\{(\w+)\}', r.guard)):
                        continue
                    matched = r
                    break
            also = matched is not None and matched.guard.startswith('+')
            if i in own:
                # The line's own check stays; a '+' rule adds its guard to it.
                out.append(p._replace(kind='own', guard=own[i], source='exception line'))
                if not also:
                    continue
            if matched is not None:
                self.used[matched.where].add(m['name'])
                guard = matched.guard.lstrip('+')
                p = p._replace(kind=matched.kind, guard=None if guard == '-' else guard, source=matched.where)
                if i in own:
                    out[-1] = out[-1]._replace(also=p)
                    continue
            out.append(p)
        selfguard = None
        if not static and not hand:
            for r in self.rules:
                if r.names == 'self' and self._class_matches(r, cls) and self._member_matches(r, qt_name) \
                        and all(n in names for n in re.findall(r'\{(\w+)\}', r.guard)):
                    self.used[r.where].add(m['name'])
                    selfguard = ParamGuard(-1, 'self', cls, 'self', '', r.kind, r.guard, r.where)
                    break
        elif static and not hand:
            for r in self.rules:
                if r.names == 'self' and r.ptype == 'static' and self._class_matches(r, cls) \
                        and self._member_matches(r, qt_name):
                    self.used[r.where].add(m['name'])
                    selfguard = ParamGuard(-1, 'self', cls, 'self', '', r.kind, r.guard, r.where)
                    break
        return selfguard, out

    def type_name(self, cls, m):
        return re.sub(r'\b(class|struct|enum) ', '', self.type_names.get(cls) or cls)

    @staticmethod
    def statements(selfguard, params):
        """The C++ guard statements of a made body, in parameter order, each
        with its rule as a refusal names it: (statement, rule)."""
        out = []
        if selfguard and selfguard.guard:
            # The instance's guard may read the arguments ({name}) as well.
            out.append((argument_text(selfguard.guard, selfguard, params), rule_text(selfguard, params)))
        for p in params:
            if p.also:
                p = p.also
            if p.guard and p.source not in ('hand', 'exception line'):
                text = argument_text(p.guard, p, params)
                # A guard on several arguments (Rect(x, y, w, h)) runs once.
                if text not in (t for t, _ in out):
                    out.append((text, rule_text(p, params)))
        return out

    @staticmethod
    def own_rule(params, where):
        """The rule of an exception line's own checks, as a refusal names it (None: it has none)."""
        own = [p for p in params if p.kind == 'own']
        if not own:
            return None
        return '%s: %s' % (os.path.basename(where), '; '.join(describe(p, params) for p in own))


def rule_text(p, params):
    """'guards.rules:412 pattern, rx: Searched(rx, s)': a guard's rule row, its
    kind and its statement on the parameters by name."""
    return '%s %s, %s' % (p.source, p.kind, describe(p, params))


def argument_text(guard, p, params):
    """A rule's guard with the argument (@) and the other arguments ({name})
    as the body names them (a0, a1, ...)."""
    named = {q.name: 'a%d' % q.index for q in params if q.name}

    def other(m):
        if m.group(1) not in named:
            raise KeyError(m.group(1))
        return named[m.group(1)]
    text = re.sub(r'\{(\w+)\}', other, guard)
    text = text.replace('@', 'a%d' % p.index) if p.index >= 0 else text
    return figures(text, {'a%d' % q.index: q.name or 'p%d' % q.index for q in params})


# A check a rule writes as Require(figure <= limit) (or <, >=): made AtMost
# (Below, AtLeast), whose refusal names the figure, its value and the limit.
BOUND = {' <= ': 'AtMost', ' < ': 'Below', ' >= ': 'AtLeast'}


def figures(text, names):
    """text with each Require of one bound (no hr, no ||, ?: around it) as
    AtMost/Below/AtLeast, of a figure between two (x >= lo && x <= hi) as
    Between, and of checks joined by && as each one's word in turn (a check
    of no bound stays a Require), the figure named by the arguments' names."""
    out, at = '', 0
    while True:
        i = text.find('Require(', at)
        if i < 0 or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == '_')):
            if i < 0:
                return out + text[at:]
            out, at = out + text[at:i + 8], i + 8
            continue
        close = _closing(text, i + 7)
        inner = text[i + 8:close]
        made = None
        halves = [_bound(half) for half in _conjuncts(inner)]
        if len(halves) == 1 and halves[0]:
            op, figure, limit = halves[0]
            made = '%s(%s, %s, %s)' % (BOUND[op], figure, limit, member_bodies.c_string(_said(figure, names)))
        elif len(halves) == 2 and all(halves) and halves[0][1] == halves[1][1] \
                and [h[0] for h in halves] == [' >= ', ' <= ']:
            figure = halves[0][1]
            made = 'Between(%s, %s, %s, %s)' % (figure, halves[0][2], halves[1][2],
                                                member_bodies.c_string(_said(figure, names)))
        elif len(halves) > 1 and any(halves) and _plain_conjunction(inner):
            # Each bound of the conjunction names its figure; the other checks stay.
            parts = ['%s(%s, %s, %s)' % (BOUND[h[0]], h[1], h[2], member_bodies.c_string(_said(h[1], names)))
                     if h else 'Require(%s)' % text.strip()
                     for h, text in zip(halves, _conjuncts(inner))]
            made = '(void)(%s)' % ', '.join(parts)
        out += text[at:i] + (made or text[i:close + 1])
        at = close + 1


def unsaid(text):
    """The Require calls of a guard statement whose refusal would say no
    reason: neither words of their own (Require(ok, "why"), Require(ok, hr,
    "why")) nor a bound that figures() makes a word naming its figure."""
    made, out, at = figures(text, {}), [], 0
    while True:
        m = re.compile(r'(?<![\w])Require\(').search(made, at)
        if not m:
            return out
        close = _closing(made, m.end() - 1)
        inner = made[m.end():close]
        cuts = [k for k, c, depth in _scan(inner) if not depth and c == ',']
        later = [inner[k + 1:e] for k, e in zip(cuts, cuts[1:] + [len(inner)])]
        if not any('"' in arg for arg in later):
            out.append(made[m.start():close + 1])
        at = m.end()


def unsaid_checks(text, where):
    """Stops the generator where a rule or an exception line has a check
    that would refuse without saying why."""
    for call in unsaid(text):
        raise SystemExit('%s: %s refuses without saying why: give it words, Require(ok, "why"), or write it '
                         'as a bound (x <= limit) that names its figure' % (where, call))


def _said(figure, names):
    said = re.sub(r'\ba\d+\b', lambda m: names.get(m.group(0), m.group(0)), figure)
    return re.sub(r'\bTextSize\((\w+)\)', r"\1's length", said)


def _plain_conjunction(inner):
    """Whether inner is checks joined by && alone: no ||, ?: or second argument at depth 0."""
    return not any(not depth and (c in ',?' or inner.startswith('||', k)) for k, c, depth in _scan(inner))


def _conjuncts(inner):
    """inner split at its &&s of depth 0."""
    cuts = [k for k, c, depth in _scan(inner) if not depth and inner.startswith('&&', k)]
    bounds = [0] + [k + 2 for k in cuts]
    ends = cuts + [len(inner)]
    return [inner[b:e] for b, e in zip(bounds, ends)]


def _bound(check):
    """(op, figure, limit) of a check of one bound; else None."""
    parts = _top_level(check)
    if parts is None:
        return None
    ops = [(op, k) for op in BOUND for k in parts if check.startswith(op, k)]
    if len(ops) != 1:
        return None
    op, k = ops[0]
    return op, check[:k].strip(), check[k + len(op):].strip()


def _scan(text, start=0):
    """(place, character, depth) of text from start, outside string and
    character literals; depth counts the brackets open before it."""
    depth, quote = 0, None
    for k in range(start, len(text)):
        c = text[k]
        if quote:
            if c == quote and text[k - 1] != '\\':
                quote = None
            continue
        if c in '"\'':
            quote = c
            continue
        if c in ')]}':
            depth -= 1
        yield k, c, depth
        if c in '([{':
            depth += 1


def _closing(text, open_at):
    """The place of the bracket closing the one at open_at."""
    return next(k for k, c, depth in _scan(text, open_at) if depth == 0 and c in ')]}')


def _top_level(inner):
    """The places of inner at depth 0 where a bound may stand; None where
    inner has a second argument, a logical operator or ?: at depth 0."""
    places = []
    for k, c, depth in _scan(inner):
        if depth:
            continue
        if c in ',?' or inner.startswith('&&', k) or inner.startswith('||', k):
            return None
        if c == ' ':
            places.append(k)
    return places


def member_bodies_name(raw):
    p = raw.split('=')[0].strip()
    m = re.match(r'^(.*?[\s&*>])([A-Za-z_]\w*)$', p)
    if m and m.group(1).strip() and m.group(2) not in member_bodies.TYPE_WORDS \
            and m.group(1).strip() not in ('const', 'unsigned', 'signed'):
        return m.group(2)
    return None


def describe(p, params=()):
    """'row: At(row, s.rowCount())': a parameter with its guard, the arguments by their names."""
    name = p.name or 'p%d' % p.index
    if p.source == 'hand':
        return '%s: by hand' % name
    if not p.guard:
        return '%s: %s' % (name, '-' if p.kind else 'unchecked')
    names = {'a%d' % q.index: q.name or 'p%d' % q.index for q in params}
    text = re.sub(r'\{(\w+)\}', r'\1', p.guard).replace('@', name)
    if p.kind == 'own':
        text = re.sub(r'\ba\d+\b', lambda m: names.get(m.group(0), m.group(0)), text) + ' (its line)'
        if p.also:
            text += ' + ' + describe(p.also, params).split(': ', 1)[1]
    return '%s: %s' % (name, text)


def write_table(classes, guards, rules):
    """The guard table: per class, one line per member with each parameter's guard.

    guards: member name -> (state, self guard, [ParamGuard]) where state is
    'made', 'hand' or the reason it is E_NOTIMPL."""
    lines = ['# Guards of the wrapper members',
             '',
             'Generated by tools/wrappers/gen_wrappers.py from wrappers/guards/guards.rules and the',
             'exception tables; do not edit. Each member with parameters or a guard on its instance',
             'has one line: every parameter in order with the guard it gets before Qt runs',
             '(`@`-free: the parameter\'s name stands for the argument), then where the guards come',
             'from. "unchecked": no guard (Qt takes any value); "-": a rule says none is needed;',
             '"its own line": the member\'s exception line checks it; "by hand": the member is',
             'written by hand and checks its arguments in its body.',
             '']
    total = 0
    for _, cls, members in classes:
        rows = []
        for m in members:
            if m.name not in guards:
                continue
            state, selfguard, params = guards[m.name]
            if not params and not selfguard:
                continue
            parts = []
            if selfguard:
                parts.append('instance: %s' % re.sub(r'\{(\w+)\}', r'\1', selfguard.guard).replace('@', 's'))
            parts += [describe(p, params) for p in params]
            srcs = sorted({p.source for p in ([selfguard] if selfguard else []) + params + [q.also for q in params]
                           if p and p.source and p.source not in ('hand', 'exception line')})
            if state not in ('made', 'hand'):
                parts = ['E_NOTIMPL (%s)' % state]
                srcs = []
            rows.append('| `%s` | %s | %s |' % (m.name, ' · '.join(parts).replace('|', '\\|'), ', '.join(srcs)))
        if rows:
            lines += ['## %s' % cls, '', '| member | parameters and their guards | rules |', '|---|---|---|'] + rows + ['']
            total += len(rows)
    lines += ['## Rules', '', '| rule | kind | classes | members | parameter | guard | members it guards |',
              '|---|---|---|---|---|---|---|']
    for r in rules.rules:
        param = (r.names or '') + (':' + r.ptype if r.ptype else '') + ('=' + r.pdefault if r.pdefault else '')
        cells = (r.where, r.kind, ','.join(r.classes or ['*']), ','.join(r.members or ['*']), param,
                 '`%s`' % r.guard, str(len(rules.used[r.where])))
        lines.append('| %s |' % ' | '.join(c.replace('|', '\\|') for c in cells))
    return '\n'.join(lines) + '\n', total


def write_tsv(classes, guards):
    """The same records, one parameter a line: member, place (-1: the instance),
    name, Qt type, kind, guard, source; for tools that report members."""
    out = ['# member\tplace\tname\ttype\tkind\tguard\tsource']
    for _, cls, members in classes:
        for m in members:
            if m.name not in guards:
                continue
            state, selfguard, params = guards[m.name]
            for p in ([selfguard] if selfguard else []) + params + [q.also for q in params if q.also]:
                out.append('\t'.join(str(x) for x in (m.name, p.index, p.name or '', p.qt_type, p.kind or '',
                                                       p.guard or '', p.source or '')))
    return '\n'.join(out) + '\n'
