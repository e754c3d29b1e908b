"""Member bodies made from the type-library data.

Each method of a wrapper class becomes one line of C++ on the member kernel
(wrappers/kernel/MemberKernel.h) when its recorded Qt signature, parameter
types and result form say everything needed; otherwise it keeps the default
body (E_NOTIMPL) and `why` tells the reason.

A family's exception table (wrappers/classes/<family>/*.exceptions)
changes what the generator makes, one line per member:

    <member>  call  <expression>    the Qt call inside the body, instance `s`,
                                    arguments a0, a1, ...
    <member>  hand  <file>          the body is written by hand in that file of
                                    the family (KV_MEMBER, or a macro line
                                    whose `// makes:` comment names it)
    <member>  skip  <reason>        no body: the member stays E_NOTIMPL
    <member>  gui  [<expression>]   a member run on the GUI thread: a static
                                    one (dialogs, tool tips ...) or a value
                                    class's member that reaches application-
                                    wide GUI state (text laid out in a font):
                                    the made call, or the expression as with
                                    `call`

The build's own list of members whose made body does not compile against
Qt 5 is wrappers/classes/members.skip (made by tools/wrappers/find_member_skips.py).
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'typelib'))
from typelib_data import cpp_type  # noqa: E402

# Qt spelling of the type-library scalar C++ types that pass unchanged.
PLAIN = {
    'int', 'uint', 'unsigned int', 'unsigned', 'short', 'ushort', 'unsigned short', 'long', 'ulong',
    'unsigned long', 'qint64', 'quint64', 'qlonglong', 'qulonglong', 'float', 'double', 'qreal',
    'long long', 'unsigned long long', 'qint32', 'quint32', 'qint16', 'quint16',
}
POINTER_ELEMENTS = {'VT_UI1', 'VT_I4', 'VT_INT', 'VT_R8', 'VT_VOID', 'VT_UI2', 'VT_UINT', 'VT_R4', 'VT_I8', 'VT_UI4',
                    'VT_UI8', 'VT_I2', 'PTR(VT_VOID)', 'PTR(VT_INT)', 'PTR(VT_UI1)'}
CHARS = {'char', 'uchar', 'unsigned char', 'signed char', 'quint8', 'qint8'}

OPERATORS = {
    '==': 'bin', '!=': 'bin', '<': 'bin', '>': 'bin', '<=': 'bin', '>=': 'bin', '+=': 'bin', '-=': 'bin',
    '*=': 'bin', '/=': 'bin', '&=': 'bin', '|=': 'bin', '^=': 'bin', '=': 'bin', '<<': 'bin', '>>': 'bin',
    '+': 'bin', '-': 'bin', '*': 'bin', '/': 'bin', '&': 'bin', '|': 'bin', '^': 'bin', '[]': 'index',
    '!': 'unary', '~': 'unary', '++': 'step', '--': 'step', '()': 'callop',
}


def cpp_type_name(type_name):
    """A type name as the factory spells it -> the C++ spelling."""
    t = re.sub(r'\b(enum|class|struct) ', '', type_name)
    t = t.replace('(__cdecl*)', '(*)').replace('__cdecl', '')
    return t


def split_params(text):
    out, depth, cur = [], 0, ''
    for ch in text:
        if ch in '<([':
            depth += 1
        elif ch in '>)]':
            depth -= 1
        if ch == ',' and depth == 0:
            out.append(cur.strip())
            cur = ''
        else:
            cur += ch
    if cur.strip():
        out.append(cur.strip())
    return out


TYPE_WORDS = {'const', 'unsigned', 'signed', 'int', 'char', 'short', 'long', 'double', 'float', 'bool', 'void',
              'volatile'}


def param_type(p):
    """'const QString &family = QString()' -> 'const QString &'."""
    p = p.split('=')[0].strip()
    m = re.match(r'^(.*?[\s&*>])([A-Za-z_]\w*)$', p)
    if m and m.group(1).strip() and m.group(2) not in TYPE_WORDS:
        head = m.group(1).strip()
        # 'unsigned x' keeps x as the name only when head is a full type
        if head not in ('const', 'unsigned', 'signed'):
            p = head
    return re.sub(r'\s+', ' ', p).strip()


SIG = re.compile(r'^(?:(?:destructor|the inline) )?(static )?(~?[A-Za-z_][\w:]*|operator\s*(?:\(\)|\[\]|[^\s(\w]+|[\w:<>,* ]+?))\s*\(')


# A signature of several arguments of one type recorded short: "arg(const
# QString &, ...) const with nine strings".
COUNT_WORDS = {'two': 2, 'three': 3, 'four': 4, 'five': 5, 'six': 6, 'seven': 7, 'eight': 8, 'nine': 9}


def spelled_out(text):
    """A short-recorded signature with each of its arguments written out; any other as it is."""
    m = re.match(r'^([^()]*\()([^(),]+), \.\.\.\)(.*?) with (\w+) strings$', text or '')
    if not m or m.group(4) not in COUNT_WORDS:
        return text
    return '%s%s)%s' % (m.group(1), ', '.join([m.group(2)] * COUNT_WORDS[m.group(4)]), m.group(3))


def signature_parts(text):
    """qt_member -> (SIG match, text between its outer parentheses, text after them) or None."""
    text = spelled_out(text)
    m = SIG.match(text or '')
    if not m:
        return None
    start = m.end() - 1
    depth = 0
    for i in range(start, len(text)):
        if text[i] == '(':
            depth += 1
        elif text[i] == ')':
            depth -= 1
            if depth == 0:
                return m, text[start + 1:i], text[i + 1:]
    return None


def parse_signature(text):
    """qt_member -> (static, name, [param types], const) or None."""
    parts = signature_parts(text)
    if not parts:
        return None
    m, inner, rest = parts
    rest = rest.lstrip()
    const = rest.startswith('const')
    params = [] if inner.strip() in ('', 'void') else [param_type(p) for p in split_params(inner)]
    return bool(m.group(1)), m.group(2).strip(), params, const


def base_type(t):
    """'const QString &' -> ('QString', '&'); 'QWidget *' -> ('QWidget', '*')."""
    t = t.strip()
    kind = ''
    if t.endswith('&'):
        kind, t = '&', t[:-1].strip()
    elif t.endswith('*'):
        kind, t = '*', t[:-1].strip()
    is_const = bool(re.match(r'^const\b', t)) or t.endswith(' const')
    t = re.sub(r'^const\s+', '', t)
    t = re.sub(r'\s+const$', '', t)
    return t.strip(), kind, is_const


class Unmade(Exception):
    pass


def arg_form(qt, com, i):
    """One parameter -> (lambda parameter type, argument-form expression, passed expression)."""
    a, p = 'a%d' % i, 'p%d' % i
    t, kind, _ = base_type(qt)
    inner = com[4:-1] if com.startswith('PTR(') else None
    scalar_com = {'VT_INT': 'int', 'VT_UINT': 'unsigned int', 'VT_I4': 'LONG', 'VT_UI4': 'ULONG',
                  'VT_I2': 'short', 'VT_UI2': 'unsigned short', 'VT_UI1': 'unsigned char', 'VT_I8': 'qlonglong',
                  'VT_UI8': 'qulonglong', 'VT_R4': 'float', 'VT_R8': 'double'}
    if com in scalar_com:
        ct = scalar_com[com]
        if kind == '*':
            raise Unmade('pointer %s typed %s' % (qt, com))
        if t == 'bool':
            return ct, p, '%s != 0' % a
        if t == 'char':
            return ct, p, 'char(%s)' % a
        if t in CHARS:
            return ct, p, 'uchar(%s)' % a
        if t in PLAIN:
            return ct, p, a
        if kind == '&' and not t.startswith('Q') and '::' not in t:
            raise Unmade('reference %s typed %s' % (qt, com))
        return ct, p, '%s(%s)' % (t, a)
    if com == 'VT_DISPATCH':
        if kind == '*':
            return '%s*' % t, 'Ptr<%s>(%s)' % (t, p), a
        if t in PLAIN or t in CHARS or t == 'bool':
            raise Unmade('scalar %s typed VT_DISPATCH' % qt)
        return '%s&' % t, 'Ref<%s>(%s)' % (t, p), a
    if inner is None:
        raise Unmade('parameter type %s' % com)
    # The element types a pointer parameter may have, spelt as the interface has them.
    cinner = cpp_type(inner) if inner in POINTER_ELEMENTS else None
    if cinner is None:
        raise Unmade('parameter type %s' % com)
    ptr = cinner + '*'
    if kind == '*':
        if inner == 'VT_UI1' and t in ('char', 'signed char'):
            return ptr, p, 'Chars(%s)' % a
        if inner == 'VT_UI1' and t in ('uchar', 'unsigned char', 'quint8'):
            return ptr, p, a
        if inner == 'VT_I4' and t == 'bool':
            return 'bool*', 'OkFlag(%s)' % p, a
        if inner == 'VT_INT' and t == 'int' or inner == 'VT_R8' and t in ('qreal', 'double') or \
                inner == 'VT_R4' and t == 'float' or inner == 'VT_UI2' and t in ('ushort', 'unsigned short') or \
                inner == 'VT_UINT' and t in ('uint', 'unsigned int') or inner == 'VT_VOID' and t == 'void' or \
                inner == 'VT_I8' and t in ('qint64', 'qlonglong'):
            return ptr, p, a
        if inner == 'PTR(VT_VOID)' and t == 'void *':
            return ptr, p, a
        raise Unmade('pointer %s typed %s' % (qt, com))
    if kind == '&' and inner != 'VT_DISPATCH':
        _, _, is_const = base_type(qt)
        if is_const:
            # A scalar element by const reference: read through the pointer.
            return 'const %s&' % cinner, 'In<%s>(%s)' % (cinner, p), a if cinner == t or t in PLAIN else 'As<%s>(%s)' % (t, a)
        if cinner == t or (t in PLAIN and cinner in ('int', 'double')):
            return '%s&' % cinner, 'Out<%s>(%s)' % (cinner, p), a
        raise Unmade('reference %s typed %s' % (qt, com))
    if t == 'void' and inner in ('VT_VOID', 'PTR(VT_VOID)'):
        # void * / void ** as the data records them without their stars
        return ptr, p, a
    raise Unmade('parameter %s typed %s' % (qt, com))


def result_form(m):
    """-> C++ result-form expression, or raises Unmade."""
    ret = [p for p in m['params'] if 'retval' in p['flags']]
    res = m['result']
    if not ret:
        if res:
            raise Unmade('result %s without a result parameter' % res)
        return 'None()'
    rt = ret[0]['type']
    if res is None:
        raise Unmade('result form not recorded')
    mm = re.match(r'^(copy|pointer) "(.*)"$', res)
    if mm:
        if rt != 'PTR(VT_DISPATCH)':
            raise Unmade('%s result typed %s' % (res, rt))
        return '%s(r, u"%s")' % ('Copy' if mm.group(1) == 'copy' else 'Object', mm.group(2))
    if res == 'raw pointer':
        return 'Raw(r)'
    if res == 'scalar':
        if rt.startswith('PTR(PTR('):
            return 'Widened(r)'
        return 'Value(r)'
    mm = re.match(r'^declared (.*)$', res)
    if mm:
        t = mm.group(1).strip()
        if rt != 'PTR(VT_DISPATCH)':
            raise Unmade('declared %s typed %s' % (t, rt))
        bt, kind, _ = base_type(t)
        if kind == '*':
            return 'Object(r, u"%s")' % bt
        return 'Copy(r, u"%s")' % bt
    raise Unmade('result %s' % res)


def call_expression(static, name, cls_alias, args):
    """The Qt call: a qualified member call, an operator as the operator, a static call."""
    args_text = ', '.join(args)
    if name.startswith('operator'):
        op = name[len('operator'):].strip()
        if static:
            raise Unmade('static operator')
        form = OPERATORS.get(op)
        if form == 'bin' and len(args) == 1:
            return "s %s %s" % (op, args[0])
        if form == 'index' and len(args) == 1:
            return 's[%s]' % args[0]
        if form == 'unary' and not args:
            return '%ss' % op
        if form == 'step' and not args:
            return '%ss' % op
        if form == 'step' and len(args) == 1:
            return 's%s' % op
        if op in ('*', '-', '+') and not args:
            return '%ss' % op
        if form == 'callop':
            return 's(%s)' % args_text
        if form is None and re.match(r'^[A-Za-z_]', op):
            if args:
                raise Unmade('conversion with arguments')
            return 'static_cast<%s>(s)' % op
        raise Unmade('operator %s with %d arguments' % (op, len(args)))
    if name.startswith('~'):
        raise Unmade('destructor')
    if static:
        return '%s::%s(%s)' % (cls_alias, name, args_text)
    if name == 'qt_metacall':
        return 'MetaCall(s, %s)' % args_text
    return 's.%s::%s(%s)' % (cls_alias, name, args_text)


# Destructors that would destroy Qt's live internals: hash nodes, list nodes
# and the deleters of global statics.
INTERNALS = re.compile(r'^(QHashNode|QHashDummyNode|QGlobalStaticDeleter)_|_Node$')


def c_string(text):
    """A C++ string literal of text."""
    return '"%s"' % text.replace('\\', '\\\\').replace('"', '\\"')


# Guard words that may leave the member's answer under its guard site, found by
# Qt's own search of a part of the text: the made call reads it first
# (Answered, wrappers/kernel/SearchAnswers.h). An exception line whose own checks
# use them reads it itself.
ANSWERING = re.compile(r'\b(SoughtFirst|SoughtLast|SearchedFirst|SearchedLast)\s*\(')


def make_body(cls, alias, m, call_override=None, gui=False, guards=(), own_rule=None):
    """-> (body text, None) or (None, reason). guards: (statement, rule) pairs
    run before the call (guard_rules.py), arguments a0, a1, ..., instance s;
    own_rule: the rule of the checks inside call_override. A refusal names the
    member and the rule through the body's guard site."""
    if '_DTOR_' in m['name'] and not call_override:
        if m['params']:
            return None, 'destructor with parameters'
        if INTERNALS.search(cls):
            return None, "destructor of one of Qt's internals"
        return 'Destroy<%s>(this)' % alias, None
    sig = parse_signature(m['qt_member'])
    if sig is None:
        return None, 'no signature'
    static, name, qt_params, _ = sig
    if name.startswith('~') or '_DTOR_' in m['name']:
        return None, 'destructor'
    params = [p for p in m['params'] if 'retval' not in p['flags']]
    if len(params) != len(qt_params):
        return None, 'signature has %d parameters, interface %d' % (len(qt_params), len(params))
    short = m['name'][len(cls) + 1:]
    if not name.startswith('operator') and not re.match(r'^%s(_\d+)?$' % re.escape(name.split('::')[-1]), short):
        return None, 'signature names %s' % name
    try:
        forms = [arg_form(q, p['type'], i) for i, (q, p) in enumerate(zip(qt_params, params))]
        res = result_form(m)
        call = call_override or call_expression(static, name.split('::')[-1] if not name.startswith('operator') else name,
                                                alias, [f[2] for f in forms])
    except Unmade as e:
        return None, str(e)
    lam = ', '.join(([] if static else ['%s& s' % alias]) + ['%s a%d' % (f[0], i) for i, f in enumerate(forms)])
    specs = ''.join(', ' + f[1] for f in forms)
    head = ('GuiStatic(this, ' if gui else 'Static(this, ') if static else \
        ('GuiCall<%s>(this, ' if gui else 'Call<%s>(this, ') % alias
    if any(ANSWERING.search(g) for g, _ in guards) and not (call_override and ANSWERING.search(call_override)):
        call = 'Answered([&] { return %s; })' % call
    pre = ''
    if guards or own_rule:
        pre = 'GuardSite site(%s); ' % c_string(m['name'])
        pre += ''.join('site.Rule(%s); %s; ' % (c_string(rule), g) for g, rule in guards)
        # What the call checks itself; past the guards, only the member.
        pre += 'site.Rule(%s); ' % (c_string(own_rule) if own_rule else 'nullptr')
    return ('%s%s, [](%s) { %sreturn %s; }%s)' % (head, res, lam, pre, call, specs)), None
