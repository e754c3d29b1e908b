#!/usr/bin/env python3
"""Writes the host's reference of the wrapper members, and the value type names.

member_reference.py --typelib ZiZazovuVaru.jsonl --exposers exposers.jsonl
                    --exceptions TABLE ... --skip LIST --sources FAMILY.cpp ...
                    --kernel Items.h ObjectThreads.h --guards Guards.h
                    --family-headers FAMILY.h ... [--rules guards.rules]
                    --out REFERENCE --value-types NAMES

REFERENCE is one text file: every method of the type library with its DISPID,
the Qt member it stands for, the arguments a host passes and the result it
gets, the guards the body applies, the thread it runs on, and E_NOTIMPL with
its reason where no body is built; then every exposer with its levels, and
the further names of flags types (flags_names.py) with the exposer each makes.

NAMES lists the type names under which the wrappers' notificator receives the
heap copies of value results (the host's to free), marking the names that
other members hand out as pointers into the application.

The bodies are the generator's own (gen_wrappers.py, member_bodies.py): this
script only describes what they decide. A guard is shown as the body makes it,
described by the index of guard words (guard_index.py: the `//:` lines of the
section headers Guards.h includes, and its top for the kernel's words; and the
comments of the families' own guard words); with guard rules, the generator's
record of each member says which rule put a guard in.
"""
import argparse
import os
import re
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'typelib'))
import gen_wrappers  # noqa: E402
import flags_names  # noqa: E402
import member_bodies  # noqa: E402
import check_members  # noqa: E402
from guard_index import index_lines  # noqa: E402
try:
    import guard_rules  # noqa: E402
except ImportError:  # the generator without guard rules
    guard_rules = None
from exposer_data import load  # noqa: E402
from typelib_data import Library, pointer_target  # noqa: E402

# ---------------------------------------------------------------- guards

# How an argument is unwrapped is a guard too: Ref<T>/Ptr<T> accept only an
# exposer of this plug-in whose class is T or derives from it (a QObject only
# while alive), In<T>/Out<T> need the caller's variable, OwnCopy<T> a value
# this plug-in handed out (Arguments.h).
FORM_WORDS = {
    'Ref': 'an exposer of {T} (or of a class derived from it), not null',
    'Ptr': 'an exposer of {T} (or of a class derived from it), or null',
    'OwnCopy': 'a {T} this plug-in handed out and not destroyed',
    'In': 'a variable of {T} to read (E_POINTER for null)',
    'Out': 'a variable of {T} that Qt writes (E_POINTER for null)',
    'OkFlag': 'the ok flag: a 32-bit variable written 1 or 0, or null',
}
# Words that mark results, not arguments.
RESULT_WORDS = {'Orphan', 'Orphans'}


def guard_index(path):
    """word -> what it checks, from the index (guard_index.py): a line
    a word (or two), its call, then what it checks."""
    words = {}
    for line in index_lines(path):
        text = line[2:].strip()
        if not line[2:].startswith('  ') or not re.match(r'[A-Z]\w*(<\w+>)?\(', text):
            continue
        calls, at = [], 0
        while True:
            m = re.match(r'\s*([A-Z]\w*)(?:<\w+>)?\(', text[at:])
            if not m:
                break
            calls.append(m.group(1))
            at = _partner(text, at + m.end() - 1) + 1
            if not text[at:].startswith(','):
                break
            at += 1
        what = re.sub(r'^\w+\.h: ', '', text[at:].strip())
        # "(Other: ...)": a second word described in passing.
        for other, rest in re.findall(r'\(([A-Z]\w*): ([^)]*)\)', what):
            what = re.sub(r'\s*\(%s: [^)]*\)' % other, '', what)
            words[other] = '%s (as %s: %s)' % (rest, calls[0], what)
        for word in calls:
            words[word] = what
    if 'Require' not in words:
        raise SystemExit('%s: no index of guard words at its top' % path)
    return words


DEFINITION = re.compile(r'^((?:template\s*<[^\n]*>\s*\n)?[^\s/#}][^\n;]*?\b([A-Z]\w*)\([^{};]*?\)\s*'
                        r'(?:const\s*)?(?:noexcept\s*)?)\{', re.M)


def family_guards(headers):
    """word -> what it checks, for the families' own guard words: the
    functions of their headers that refuse a call (Require), described by the
    comment right above them (or not at all)."""
    words = {}
    for path in headers:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for m in DEFINITION.finditer(text):
            brace = m.end() - 1
            if 'Require(' not in text[brace:check_members.closing_brace(text, brace) + 1]:
                continue
            above = text[:m.start()].rstrip('\n').split('\n')
            comment = []
            while above and above[-1].startswith('//'):
                comment.insert(0, above.pop()[2:].strip())
            words.setdefault(m.group(2), ' '.join(comment).rstrip('.'))
    return words


def rule_statements(record):
    """Each guard statement the rules put into a made body (as the body writes
    it: arguments a0, a1, ...) -> the rule's place, from the generator's
    record of the member (guard_rules.py)."""
    if not record:
        return {}
    _, selfguard, params = record
    out = {}
    if selfguard and selfguard.guard:
        out[guard_rules.argument_text(selfguard.guard, selfguard, params)] = selfguard.source
    for p in params:
        if p.guard and p.source not in ('hand', 'exception line'):
            out[guard_rules.argument_text(p.guard, p, params)] = p.source
    return out


FLAGS_WORDS = 'a flags exposer (of any flags type name), not null: the 32-bit integer it holds is read'
SITE_WORDS = re.compile(r'\b(?:GuardSite site|site\.Rule)\((?:"(?:[^"\\]|\\.)*"|nullptr)\);\s*')


def parameter_guards(body, count, words, rules=None, flags=None):
    """The guards a member body applies, per parameter.

    body   the member's C++ text: the body the generator made (with the
           guards its rules put in), or a hand-written body; the arguments
           are named p0, p1, ... (as passed) or a0, a1, ... (as the Qt call
           receives them), the instance s
    count  the number of arguments the caller passes
    words  guard word -> what it checks (guard_index, family_guards)
    rules  the rules' statements in this body -> where the rule stands
    flags  flags_names.FlagsNames: tells a flags argument (Ref<Qt::Alignment>)

    Returns (per_parameter, whole): per_parameter is a list of `count` lists
    of guards, whole a list of those that name no argument. A guard is shown
    as the body calls it, the arguments named Par0, Par1, ..., with what its
    words check and the rule that gave it.
    """
    per = [[] for _ in range(count)]
    whole = []
    if not body:
        return per, whole
    # The guard site's words name rules; only the statements guard.
    body = SITE_WORDS.sub('', body)

    def add(where, text):
        if text not in where:
            where.append(text)

    for m in re.finditer(r'\b(%s)<([^()]*?)>\(\s*p(\d+)\s*\)' % '|'.join(FORM_WORDS), body):
        i = int(m.group(3))
        if i < count:
            t = m.group(2).replace('kvT_', '')
            if m.group(1) == 'Ref' and flags and flags.enum_of(t):
                add(per[i], FLAGS_WORDS)
            else:
                add(per[i], FORM_WORDS[m.group(1)].format(T=t))
    for m in re.finditer(r'\bOkFlag\(\s*p(\d+)\s*\)', body):
        i = int(m.group(1))
        if i < count:
            add(per[i], FORM_WORDS['OkFlag'])
    checks = sorted(set(words) - RESULT_WORDS, key=len, reverse=True)
    call = re.compile(r'\b(%s)\b(?:<[^()]*?>)?\(' % '|'.join(checks))
    at = 0
    while True:
        m = call.search(body, at)
        if not m:
            break
        end = _partner(body, m.end() - 1) + 1
        at = end
        text = body[m.start():end]
        named = sorted({int(n) for n in re.findall(r'\b[ap](\d+)\b', text) if int(n) < count})
        shown = re.sub(r'\s+', ' ', re.sub(r'\b[ap](\d+)\b', lambda n: 'Par' + n.group(1), text))
        # Require's condition says it all: E_INVALIDARG unless it holds, or the code it names.
        plain = re.match(r'^Require\((.*?)(?:,\s*(E_\w+))?\)$', shown, re.S)
        if plain:
            shown = 'requires %s%s' % (plain.group(1), ' (else %s)' % plain.group(2) if plain.group(2) else '')
        what = [words[w] for w in dict.fromkeys(call.findall(text)) if words.get(w) and w != 'Require']
        source = next((where for stmt, where in (rules or {}).items() if text in stmt), None)
        desc = shown + (': ' + '; '.join(what) if what else '') + (' [rule %s]' % source if source else '')
        for i in named:
            add(per[i], desc)
        if not named:
            add(whole, desc)
    return per, whole


def _partner(text, open_at):
    """The index of the bracket that closes the one at open_at ('(' or '{'),
    or the end of the text."""
    opening = text[open_at]
    closing = {'(': ')', '{': '}'}[opening]
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == opening:
            depth += 1
        elif text[i] == closing:
            depth -= 1
            if depth == 0:
                return i
    return len(text)


# ---------------------------------------------------------------- threads

def kernel_class_rules(headers):
    """Classes whose members the kernel runs elsewhere than on the caller's
    thread, as the kernel's headers (Items.h, ObjectThreads.h) declare them:
    (item classes, model readers and font holders)."""
    text = ''
    for header in headers:
        with open(header, encoding='utf-8') as f:
            text += f.read()
    items = set(re.findall(r'kItemKind<(\w+)>\s*=\s*ItemKind::\w+', text))
    readers = set(re.findall(r'struct (?:ReadsModel|HoldsFont)<(\w+)>\s*:\s*std::true_type', text))
    if not items or not readers:
        raise SystemExit('%s: the item classes or model readers are no longer declared as expected'
                         % ', '.join(headers))
    return items, readers


class ClassFacts:
    """What decides where a class's members run."""

    def __init__(self, lib, exposers, kernel_header):
        windex = {}
        declares = {}
        for itf in lib.interfaces:
            if itf['implemented']:
                cls = itf['name'][len('Iwrp_'):]
                windex[cls] = itf['wrapper_index']
                declares[cls] = {m['name'][len(cls) + 1:] for m in itf['method_list']}
        byindex = {w: c for c, w in windex.items()}
        self.bases = {c: set() for c in windex}
        for c, b in gen_wrappers.ancestors(exposers, windex):
            self.bases[byindex[c]].add(byindex[b])
        # A Q_OBJECT class declares qt_metacall; a class deriving from one is a QObject too.
        self.qobjects = {c for c in windex
                         if any('qt_metacall' in declares[x] for x in {c} | self.bases[c])}
        self.items, self.readers = kernel_class_rules(kernel_header)

    def lineage(self, cls):
        return {cls} | self.bases.get(cls, set())

    def thread(self, cls, form):
        """Where a body of form Call/GuiCall/Static/GuiStatic/Destroy on cls runs."""
        if form in ('GuiStatic', 'GuiCall'):
            return "the GUI thread (the caller waits; a modal dialog returns when it closes)"
        if form == 'Static':
            return "the caller's"
        line = self.lineage(cls)
        if form == 'Call' and cls in self.qobjects:
            return "the object's own, after checking there that it is alive (E_INVALIDARG when not)"
        if cls in self.items:
            return ("the thread of the widget or model that holds the item, while the item is live "
                    "(E_INVALIDARG when not)")
        if cls in self.readers or (form == 'Call' and 'QLayoutItem' in line):
            return "the GUI thread (the caller waits)"
        return "the caller's"


# ---------------------------------------------------------------- passing

# How a host passes each library type: the dispatch layer converts the
# VARIANT before the member runs (a VARIANT that does not convert fails the
# call with DISP_E_TYPEMISMATCH, and the member is not called).
PASSING = [
    ('VT_DISPATCH', 'an exposer of this plug-in for the Qt type the entry names (VT_DISPATCH, or VT_UNKNOWN '
                    'answering IDispatch; VT_BYREF of either; VT_EMPTY or VT_NULL passes null, which only a '
                    'pointer parameter accepts: the others give E_POINTER). A flags parameter (a QFlags type, '
                    'shown "flags: exposer of ..." with its type name) takes an exposer made by '
                    'CreateWrapperByTypeName with that name (Qt\'s spellings answer too: "QFlags<Qt::AlignmentFlag>", '
                    '"Qt::Alignment") over the address of the host\'s 32-bit integer holding the bits; the member '
                    'reads the integer when it runs, so the integer lives until the call returns. Any flags '
                    'exposer is read the same way, also one a member handed out.'),
    ('VT_INT VT_I4 VT_UINT VT_UI4 VT_I2 VT_UI2 VT_UI1 VT_I8 VT_UI8 VT_R4 VT_R8',
     'any VARIANT that VariantChangeType converts to that type (a VT_BSTR "42" too). VT_I4 also carries bool '
     '(0 false, anything else true), every enumeration (passed on unchecked unless a guard says otherwise) and a '
     'flags value as its bits.'),
    ('PTR(VT_UI1)', 'narrow text or bytes: a VT_BSTR (passed as UTF-8 with its zero byte), a VT_BYREF|VT_UI1 '
                    'variable, or an address as VT_I8/VT_UI8 (taken only where a zero-terminated text is '
                    'readable there); VT_EMPTY passes null.'),
    ('PTR(VT_UI2)', 'UTF-16 text: a VT_BSTR (passed as it is), a VT_BYREF|VT_UI2 variable, or an address as '
                    'VT_I8/VT_UI8 (checked like PTR(VT_UI1)); VT_EMPTY passes null.'),
    ('PTR(VT_INT) PTR(VT_I4) PTR(VT_UINT) PTR(VT_UI4) PTR(VT_R8)',
     'the caller\'s variable as VT_BYREF of that type (VT_INT and VT_I4, VT_UINT and VT_UI4 are interchangeable), '
     'read and written in place; or an address as VT_I8/VT_UI8 (taken only where it is readable and writable); '
     'VT_EMPTY passes null. A plain value passes a one-value copy: Qt reads it, a write is lost. A bool* '
     '(PTR(VT_I4)) gets 1 or 0 in the whole 32-bit variable.'),
    ('PTR(VT_VOID)', 'an address as VT_I8/VT_UI8, passed as given (the member judges it), or any VT_BYREF '
                     'variable; VT_EMPTY passes null.'),
    ('PTR(PTR(...))', 'an address as VT_I8/VT_UI8, or a VT_BYREF|VT_I8 (VT_UI8) variable holding one; VT_EMPTY '
                      'passes null.'),
]


def passed(com, qt, flags=None, own=None, factory_names=()):
    """The short form of what a host passes for a parameter of library type com
    and Qt type qt, on a member of the class of type name own; flags:
    flags_names.FlagsNames."""
    enum = flags.enum_of(qt, own) if flags and qt else None
    if enum and com == 'VT_DISPATCH':
        name = flags.names(enum)[0]
        return 'flags: exposer of "%s" over a 32-bit integer holding the bits' % name if name in factory_names \
            else 'flags: an exposer of any flags type name (as "%s") over a 32-bit integer holding the bits' % flags_names.STAND_IN
    if enum and com in ('VT_I4', 'VT_INT'):
        return 'flags value: the bits'
    bt, kind, _ = member_bodies.base_type(qt) if qt else ('', '', False)
    if com == 'VT_DISPATCH':
        if kind == '*':
            return 'exposer of %s, or null' % bt
        return 'exposer of %s' % bt if bt else 'exposer'
    if com == 'VT_I4' and bt == 'bool':
        return 'bool'
    if com == 'VT_I4' and bt and bt not in ('long', 'LONG'):
        return 'enumeration value'
    target = pointer_target(com)
    if target in ('VT_UI1', 'VT_UI2'):
        return 'text' if bt in ('char', 'ushort', 'unsigned short', 'QChar') and kind == '*' else 'bytes or text'
    if target is not None and (target == 'VT_VOID' or pointer_target(target) is not None):
        return 'address'
    if target is not None:
        return 'variable'
    return ''


class Unrecorded(Exception):
    """A fact of a method that the data does not record."""


def result_text(m, factory_names):
    """The result VARIANT a host gets, and whether it is a copy (None, 'copy' or 'pointer') with its type."""
    ret = [p for p in m['params'] if 'retval' in p['flags']]
    if not ret:
        return 'none (VT_EMPTY)', None, None
    target = pointer_target(ret[0]['type'])
    res = m['result'] or ''
    if target == 'VT_DISPATCH':
        mm = re.match(r'^(copy|pointer) "(.*)"$', res)
        kind, name = (mm.group(1), mm.group(2)) if mm else (None, None)
        if not mm:
            dm = re.match(r'^declared (.*)$', res)
            if dm:
                bt, k, _ = member_bodies.base_type(dm.group(1).strip())
                kind, name = ('pointer' if k == '*' else 'copy'), bt
        if kind is None:
            raise Unrecorded('its result form (the data\'s "result": copy "<type>", pointer "<type>" or declared <type>)')
        known = '' if name in factory_names else (
            '; the type-name factory has no exposer for "%s": without a notificator that makes one '
            '(kvQtHostObjects.h: HostFactory::SetResultHook) the call fails with E_NOINTERFACE' % name)
        if kind == 'copy':
            return ('VT_DISPATCH: an exposer of a heap copy, type name "%s" (a value the host may free)%s'
                    % (name, known)), 'copy', name
        return ('VT_DISPATCH: an exposer of the object itself, type name "%s" (owned by the application)%s'
                % (name, known)), 'pointer', name
    if pointer_target(target) is not None or target == 'VT_VOID':
        return 'VT_I8: the address', None, None
    if res == 'scalar' and target == 'VT_I4':
        return 'VT_I4 (a bool as 1 or 0)', None, None
    return target, None, None


# ---------------------------------------------------------------- hand-written bodies

def hand_bodies(sources):
    """member name -> (body text, file) for the hand-written members defined
    by name (KV_MEMBER(wrp_<Class>, <member>, ...)), read as the member check
    reads them; members a macro defines are not found."""
    out = {}
    for path in sources:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for m in check_members.HAND_HEAD.finditer(text):
            end = check_members.closing_brace(text, m.end() - 1)
            if end >= 0:
                out.setdefault(m.group(1), (text[m.end() - 1:end + 1], path))
    return out


def body_form(body):
    m = re.search(r'\b(GuiStatic|Static|GuiCall|Call|Destroy)\b(?:<[^>]*>)?\(', body or '')
    return m.group(1) if m else None


# ---------------------------------------------------------------- the reference

HEADER = """\
kvQtWrappers member reference
=============================

Generated at build time from the type library's data ({typelib}), the
exposer table, the families' exception tables, the kernel's guard words and
the guard rules: the data the plug-in's members are made from. {methods}
methods of {interfaces} interfaces: {made} made from the data, {hand} written
by hand, {unmade} E_NOTIMPL, {unreached} on interfaces no exposer has.

Finding a member
  A method is named <Class>_<member> after the class that declares it, with
  _2, _3, ... for the later overloads of a name in the order listed here (a
  left-out overload keeps its number). An exposer answers the names of the
  levels listed for it under "Exposers" below, and no others:
  IDispatch::GetTypeInfo(i) of an exposer is the type information of level i,
  the root base first. A member of a class that is no level of an exposer is
  reached through another exposer of the same instance made with that class's
  type name (CreateWrapperByTypeName).

QObject's own members
  The type library has no QObject interface: no QObject_... method and no
  "QObject" exposer. QObject's members are the proxy's: IkvQtObjectsManager::
  GetTypeInfo(object) describes an object's class from its meta-object, the
  superclasses first, so every object answers QObject's properties
  (objectName) and invokable methods (deleteLater, the destroyed signal)
  there, beside its own class's, through ITypeInfo::Invoke; the proxy's
  objects helper (IkvQtObjectsHelper) gives names, class names, type tests
  and liveness, the widgets helper a widget's children.

Calling a member
  IDispatch::GetIDsOfNames, then Invoke with DISPATCH_METHOD. Arguments stand
  in DISPPARAMS::rgvarg in the usual IDispatch order, the last argument first.
  Every parameter must be passed (there are no optional ones): another count
  gives DISP_E_BADPARAMCOUNT, an argument that does not convert
  DISP_E_TYPEMISMATCH (puArgErr tells which), and the member is not called.
  A member that fails returns DISP_E_EXCEPTION with its HRESULT in
  EXCEPINFO::scode: E_INVALIDARG when a guard refuses an argument or an
  object argument is no exposer of this plug-in or of the wrong class,
  E_POINTER for a null object, E_NOTIMPL for a member without a body,
  RPC_E_WRONG_THREAD when the object's thread cannot be reached.
  EXCEPINFO::bstrSource names the member, bstrDescription says why: the
  member's name, then for a guard's refusal the figure that passed its limit
  where the guard bounds one (else what was wrong, in plain words), and the
  rule that refused (guards.rules:N, or the member's exception line); for any
  other failure its code.

Each entry
  <name>   DISPID, interface and vtable index
    Qt       the Qt member it stands for, as recorded
    Par<n>   library type, Qt type (what the host passes), in order
    result   the VARIANT the host gets back
    guards   what the body checks before Qt runs, per argument (an object
             argument of a QObject class must also be alive): each check as
             the body makes it (Par0, Par1, ... the arguments, s the
             instance), what its words check, and [rule guards.rules:N]
             where a guard rule of the generator put it in; "requires X":
             refused (E_INVALIDARG, or the code named) unless X holds
    thread   where the body runs
    body     made from the data, written by hand, or E_NOTIMPL: why

Passing arguments, by library type
{passing}
"""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--typelib', required=True)
    ap.add_argument('--exposers', required=True)
    ap.add_argument('--exceptions', nargs='*', default=[])
    ap.add_argument('--skip', nargs='*', default=[])
    ap.add_argument('--sources', nargs='*', default=[], help="the families' hand-written sources")
    ap.add_argument('--kernel', nargs='+', required=True, help="the kernel's headers that place members on threads")
    ap.add_argument('--guards', required=True, help="Guards.h, whose index (with its section headers') names the guard words")
    ap.add_argument('--family-headers', nargs='*', default=[], help="the families' headers, with their own guard words")
    ap.add_argument('--rules', help='the guard rules the generator applies (guards.rules), where there are any')
    ap.add_argument('--qt-include', help="Qt's header folder, for the rules and the flags typedefs (default: found)")
    ap.add_argument('--out', required=True)
    ap.add_argument('--value-types', required=True)
    ap.add_argument('--copies-header', help="a host header naming the value types handed out only as copies")
    a = ap.parse_args()

    lib = Library(a.typelib)
    exposers = load(a.exposers)
    classes = gen_wrappers.wrapper_classes(lib)
    exceptions = gen_wrappers.read_table(a.exceptions, ['call', 'hand', 'skip', 'gui'])
    skips = gen_wrappers.read_table(a.skip, ['skip', 'class', 'alias'])
    # With guard rules the generator records, per member, which rule gave each
    # guard it put into the body; the reference names that rule.
    rules = gen_wrappers.load_rules(a, lib, classes) if a.rules and guard_rules else None
    records = {}
    if rules:
        bodies, unmade = gen_wrappers.member_bodies_for(lib, classes, exceptions, skips, rules, records)
    else:
        bodies, unmade = gen_wrappers.member_bodies_for(lib, classes, exceptions, skips)
    words = family_guards(a.family_headers)
    words.update(guard_index(a.guards))
    reasons = {name: why for left in unmade.values() for name, why in left}
    facts = ClassFacts(lib, exposers, a.kernel)
    hand = hand_bodies(a.sources)
    flags = flags_names.FlagsNames(gen_wrappers.qt_declarations_for(a))
    flags_extra = flags_names.extra_names(lib, exposers, flags)
    factory_names = {e['type_name'] for e in exposers} | {n for n, _ in flags_extra}
    on_exposers = {}
    for e in exposers:
        for level in e['levels']:
            on_exposers.setdefault(level, []).append(e['type_name'])
    # Where the families' files stand (wrappers/classes): named from there.
    families = os.path.commonpath([os.path.abspath(p) for p in a.exceptions + a.sources]) if a.exceptions else ''

    def family_path(path):
        return 'wrappers/classes/' + os.path.relpath(os.path.abspath(path), families)

    copies, pointers = {}, {}
    counts = {'made': 0, 'hand': 0, 'unmade': 0, 'unreached': 0}
    # Every entry states its Qt member and its result's form: a method whose
    # data lacks one is an error of the data (ZiZazovuVaru.jsonl), not a gap
    # the reference may show.
    unrecorded = []
    entries = []
    for itf in lib.interfaces:
        if not itf['method_list']:
            continue
        cls = itf['name'][len('Iwrp_'):]
        head = '%s  (type "%s")' % (itf['name'], itf['type_name']) if itf['type_name'] else itf['name']
        if not itf['implemented']:
            where = 'no exposer has this interface: its names are unknown to every exposer'
        else:
            where = 'level of the exposers of: %s' % ', '.join('"%s"' % n for n in on_exposers.get(cls, [])) \
                if on_exposers.get(cls) else 'level of no exposer'
        entries += ['', '-' * 78, head, '  ' + where]
        for m in itf['method_list']:
            args = [p for p in m['params'] if 'retval' not in p['flags']]
            sig = member_bodies.parse_signature(m['qt_member'])
            qt_params = sig[2] if sig and len(sig[2]) == len(args) else [None] * len(args)
            static = bool(sig and sig[0])
            entries.append('')
            entries.append('%s   DISPID %s, %s method %d' % (m['name'], m['dispid'], itf['name'], m['k']))
            if not m['qt_member']:
                unrecorded.append('%s: its Qt member (the data\'s "qt_member")' % m['name'])
            entries.append('    Qt       %s' % m['qt_member'])
            body = bodies.get(m['name']) if itf['implemented'] else None
            text, status = None, None
            exc = exceptions.get(m['name'])
            if not itf['implemented']:
                status = 'unreachable (no exposer has this interface)'
                counts['unreached'] += 1
            elif body == 'hand':
                counts['hand'] += 1
                found = hand.get(m['name'])
                text = found[0] if found else None
                src = family_path(os.path.join(os.path.dirname(exc[2].rsplit(':', 1)[0]), exc[1]))
                status = 'written by hand (%s)' % src
            elif body is None:
                counts['unmade'] += 1
                status = 'E_NOTIMPL: %s' % reasons.get(m['name'], 'no body')
            else:
                counts['made'] += 1
                text = body
                status = 'made from the data' + (' with the exception line: %s %s' % (exc[0], exc[1])
                                                 if exc and exc[1] else '')
            # Where the signature is not read, the body's own argument forms tell the Qt type.
            forms = {int(i): t.replace('kvT_', '') for t, i in re.findall(r'\bRef<([^()]*?)>\(\s*p(\d+)\s*\)', text or '')}
            for i, (p, q) in enumerate(zip(args, qt_params)):
                how = passed(p['type'], q or forms.get(i), flags, itf['type_name'], factory_names)
                entries.append('    %-8s %s%s%s' % (p['name'], p['type'], '  ' + q if q else '', '  (%s)' % how if how else ''))
            try:
                rtext, kind, tname = result_text(m, factory_names)
            except Unrecorded as e:
                unrecorded.append('%s: %s' % (m['name'], e))
                rtext, kind, tname = '', None, None
            entries.append('    result   %s' % rtext)

            if kind and body is not None:
                (copies if kind == 'copy' else pointers).setdefault(tname, []).append(m['name'])
            per, whole = parameter_guards(text, len(args), words,
                                          rule_statements(records.get(m['name'])) if body != 'hand' else None, flags)
            guards = ['%s: %s' % (args[i]['name'], '; '.join(g)) for i, g in enumerate(per) if g]
            guards += whole
            if text is not None or body == 'hand':
                entries.append('    guards   %s' % ('\n             '.join(guards) if guards else
                                                    ('none beyond the argument types' if text else
                                                     'see the hand-written body')))
                form = body_form(text) or ('Static' if static else 'Call')
                entries.append('    thread   %s' % facts.thread(cls, form))
            entries.append('    body     %s' % status)

    if unrecorded:
        raise SystemExit('the data records no\n  ' + '\n  '.join(unrecorded))
    passing = '\n'.join('  %s\n%s' % (types, textwrap.fill(text, 78, initial_indent='      ',
                                                              subsequent_indent='      ', break_long_words=False))
                        for types, text in PASSING)
    out = [HEADER.format(typelib=os.path.basename(a.typelib), methods=sum(len(i['method_list']) for i in lib.interfaces),
                         interfaces=len(lib.interfaces), passing=passing, **counts)]
    out += entries
    out += ['', '=' * 78, 'Exposers: type name, then the levels GetTypeInfo(0), (1), ... describe', '']
    for e in exposers:
        out.append('"%s"  %s' % (e['type_name'], ' '.join(e['levels'])))
    out += ['', 'Further names of flags types: each makes the exposer of the type name after it', '']
    for name, at in flags_extra:
        out.append('"%s"  as "%s"' % (name, exposers[at]['type_name']))
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    gen_wrappers.write_if_changed(a.out, '\n'.join(out) + '\n')

    lines = ['# Type names under which the wrappers\' notificator (IWrapperNotificator::CreateWrapper)',
             '# receives a heap copy of a member\'s value result: the host may free it (as that',
             '# type) once no exposer of it is left. A name marked "also a pointer" is handed',
             '# out by the members listed after it as a pointer into the application, never',
             '# to be freed: for those names the host tells by the member it called.',
             '# Generated by member_reference.py; see the member reference.']
    for name in sorted(copies):
        if name in pointers:
            lines.append('%s\talso a pointer: %s' % (name, ' '.join(sorted(pointers[name]))))
        else:
            lines.append(name)
    os.makedirs(os.path.dirname(os.path.abspath(a.value_types)), exist_ok=True)
    gen_wrappers.write_if_changed(a.value_types, '\n'.join(lines) + '\n')
    if a.copies_header:
        only = [n for n in sorted(copies) if n not in pointers]
        text = ['// Generated by member_reference.py from the wrappers\' data; do not edit.',
                '// The type names under which the wrappers\' notificator receives only heap',
                '// copies of value results (value_type_names.txt less the names some members',
                '// hand out as pointers into the application): a result of such a name is',
                '// always a copy the host may free.',
                '#pragma once',
                '',
                'namespace kvqt_value_copies {',
                'inline constexpr const char16_t* kOnlyCopies[] = {']
        text += ['    u"%s",' % n for n in only]
        text += ['};', '}  // namespace kvqt_value_copies']
        os.makedirs(os.path.dirname(os.path.abspath(a.copies_header)), exist_ok=True)
        gen_wrappers.write_if_changed(a.copies_header, '\n'.join(text) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
