"""Parameter names of Qt's members, read from Qt's own headers.

The type library records a member's Qt signature, most often without the
parameters' names; the guard rules (guard_rules.py) are keyed by them
(`row`, `column`, `parent`, ...). This reads the class declarations of the
Qt headers the plug-in builds against (QtCore, QtGui, QtWidgets, their
private headers included) and answers, for a class, a member name and the
recorded parameter types, the names Qt gives the parameters.

It also answers Qt's flags typedefs (Q_DECLARE_FLAGS(Alignment,
AlignmentFlag) in Qt: "Qt::Alignment" names QFlags<Qt::AlignmentFlag>).

It is a reader of declarations, not a C++ parser: comments, preprocessor
lines, string literals and inline bodies are dropped, and what is left of
each class body is read as `name(parameters)` declarations. A member it
cannot place answers no names; rules keyed by name then do not apply to it.
"""
import os
import re

MODULES = ('QtCore', 'QtGui', 'QtWidgets')

_COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
_STRING = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])\'')
_PREPROCESSOR = re.compile(r'^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', re.M)
# Macros whose arguments are no declarations (deprecation texts, attributes).
_MACRO_CALL = re.compile(r'\b(?:QT_DEPRECATED_X|QT_DEPRECATED_VERSION_X(?:_\d+_\d+)?|QT_DEPRECATED_VERSION(?:_\d+_\d+)?|'
                         r'Q_DECL_DEPRECATED_X|Q_DECL_ALIGN|alignas|Q_ALIGNOF|decltype|noexcept|Q_DECL_NOEXCEPT_EXPR|'
                         r'Q_PROPERTY|Q_ENUMS|Q_FLAGS|Q_DECLARE_FLAGS|Q_DECLARE_PRIVATE|Q_DECLARE_PUBLIC|'
                         r'Q_DISABLE_COPY(?:_MOVE)?|Q_PRIVATE_SLOT|Q_PRIVATE_PROPERTY|Q_CLASSINFO|Q_REVISION|'
                         r'Q_DECLARE_SHARED|Q_ENUM|Q_FLAG|Q_INTERFACES|QT_REQUIRE_CONFIG|Q_STATIC_ASSERT(?:_X)?|'
                         r'Q_DECLARE_PRIVATE_D|Q_OBJECT_FAKE)\s*\(')
_CLASS = re.compile(r'\b(?:class|struct)\s+(?:(?:Q_\w+_EXPORT|Q_DECL_\w+|QT_DEPRECATED\w*)\s+)*([A-Za-z_]\w*)'
                    r'(?:\s+final)?\s*(:[^{;()]*)?\{')
_DECL = re.compile(r'(~?[A-Za-z_]\w*|operator\s*(?:\(\)|\[\]|[^\s\w(]+|[\w:<>, *&]+?))\s*\(')
TYPE_WORDS = {'const', 'unsigned', 'signed', 'int', 'char', 'short', 'long', 'double', 'float', 'bool', 'void',
              'volatile', 'struct', 'class', 'enum', 'typename'}


_BRACKETS = {'(': re.compile(r'[()]'), '{': re.compile(r'[{}]')}


def _matching(text, start, open_ch, close_ch):
    """Index of the bracket closing the one at start, or -1."""
    depth = 0
    for m in _BRACKETS[open_ch].finditer(text, start):
        if m.group() == open_ch:
            depth += 1
        else:
            depth -= 1
            if depth == 0:
                return m.start()
    return -1


def _drop_macro_calls(text):
    out, pos = [], 0
    for m in _MACRO_CALL.finditer(text):
        if m.start() < pos:
            continue
        end = _matching(text, m.end() - 1, '(', ')')
        if end < 0:
            break
        out.append(text[pos:m.start()])
        out.append(' ')
        pos = end + 1
    out.append(text[pos:])
    return ''.join(out)


def _flatten(body):
    """The class body with every nested brace block (inline bodies, nested
    classes, initialiser lists) reduced to {}."""
    out, start, depth = [], 0, 0
    for m in _BRACKETS['{'].finditer(body):
        if m.group() == '{':
            if depth == 0:
                out.append(body[start:m.start() + 1])
            depth += 1
        else:
            depth -= 1
            if depth == 0:
                start = m.start()
    out.append(body[start:])
    return ''.join(out)


# A flags typedef, as the class body reads once Q_DECLARE_FLAGS is spelled out.
_FLAGS_MACRO = re.compile(r'\bQ_DECLARE_FLAGS\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)')
_FLAGS_TYPEDEF = re.compile(r'\btypedef\s+QFlags\s*<\s*(\w+)\s*>\s*(\w+)\s*;')

_SPLIT = re.compile(r'[<>()\[\]{}]|,|=')


def split_top(text, sep=','):
    """text cut at every sep outside brackets."""
    if sep not in text:
        return [text.strip()] if text.strip() else []
    out, depth, start = [], 0, 0
    for m in _SPLIT.finditer(text):
        ch = m.group()
        if ch in '<([{':
            depth += 1
        elif ch in '>)]}':
            depth -= 1
        elif ch == sep and depth == 0:
            out.append(text[start:m.start()].strip())
            start = m.end()
    if text[start:].strip():
        out.append(text[start:].strip())
    return out


def param_name(p):
    """'const QModelIndex &parent = QModelIndex()' -> 'parent'; 'int' -> None."""
    p = split_top(p, '=')[0].strip() if '=' in p else p.strip()
    m = re.match(r'^(.*?[\s&*>])([A-Za-z_]\w*)(\s*\[\d*\])?$', p)
    if m and m.group(1).strip() and m.group(2) not in TYPE_WORDS and m.group(1).strip() not in ('const', 'unsigned', 'signed'):
        return m.group(2)
    return None


def norm_type(t):
    """A type reduced for comparing a recorded signature with a declaration."""
    t = split_top(t, '=')[0] if '=' in t else t
    name = param_name(t)
    if name:
        t = t.strip()[:-len(name)] if t.strip().endswith(name) else t
    t = re.sub(r'\b(const|class|struct|enum|typename|volatile)\b', '', t)
    t = t.replace('&', '').replace(' ', '')
    t = re.sub(r'\bqreal\b', 'double', t)
    return t


class Declarations:
    """Class name -> [(member name, [(type text, name or None)])]; flags
    typedef -> its enumeration ("QFileDialog::Options" -> "QFileDialog::Option")."""

    def __init__(self, include_root):
        self.classes = {}
        self.bases = {}
        self.flags = {}
        if not include_root or not os.path.isdir(include_root):
            return
        for module in MODULES:
            top = os.path.join(include_root, module)
            for dirpath, _, files in os.walk(top):
                for f in sorted(files):
                    if f.endswith('.h'):
                        self._read(os.path.join(dirpath, f))

    def _read(self, path):
        try:
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            return
        text = _COMMENT.sub(' ', text)
        text = _STRING.sub('""', text)
        text = _PREPROCESSOR.sub(' ', text)
        text = _FLAGS_MACRO.sub(r'typedef QFlags<\2> \1;', text)
        text = _drop_macro_calls(text)
        self._classes_in(text, '')

    def _classes_in(self, text, outer):
        pos = 0
        while True:
            m = _CLASS.search(text, pos)
            if not m:
                return
            end = _matching(text, m.end() - 1, '{', '}')
            if end < 0:
                return
            name = m.group(1)
            body = text[m.end():end]
            if m.group(2):
                found = [re.sub(r'<.*', '', b.split()[-1]).split('::')[-1] for b in split_top(m.group(2)[1:]) if b.strip()]
                self.bases.setdefault(name, set()).update(found)
            flat = _flatten(body)
            decls = self._declarations(flat)
            for key in ([outer + '::' + name] if outer else []) + [name]:
                # The first (fullest) declaration of a name wins over forward ones.
                if key not in self.classes or len(self.classes[key]) < len(decls):
                    self.classes[key] = decls
                for enum, typedef in _FLAGS_TYPEDEF.findall(flat):
                    self.flags.setdefault(key + '::' + typedef, key + '::' + enum)
            self._classes_in(body, name)
            pos = end + 1

    @staticmethod
    def _declarations(flat):
        out = []
        for m in _DECL.finditer(flat):
            name = re.sub(r'\s+', '', m.group(1)) if m.group(1).startswith('operator') else m.group(1)
            end = _matching(flat, m.end() - 1, '(', ')')
            if end < 0:
                continue
            inner = flat[m.end():end]
            params = [] if inner.strip() in ('', 'void') else split_top(inner)
            out.append((name, [(p, param_name(p)) for p in params]))
        return out

    @staticmethod
    def default(param_text):
        """The default argument of a declared parameter ('' for none); a null
        pointer constant reads 'null'."""
        parts = split_top(param_text, '=')
        if len(parts) < 2:
            return ''
        d = parts[1].strip()
        return 'null' if d in ('0', 'nullptr', 'Q_NULLPTR', 'NULL', '0L') else d

    def ancestors(self, cls):
        """Every class cls derives from, as Qt declares it."""
        out, todo = set(), [cls.split('<', 1)[0].split('::')[-1]]
        while todo:
            for b in self.bases.get(todo.pop(), ()):
                if b not in out:
                    out.add(b)
                    todo.append(b)
        return out

    def names(self, cls, member, types):
        """The Qt parameter names of member `member` of class `cls` whose
        recorded parameter types are `types`: a list (None where Qt gives
        none), or None when no single declaration fits."""
        found = self.params(cls, member, types)
        return [n for _, n in found] if found is not None else None

    def params(self, cls, member, types):
        """As names, with each parameter's declared text: [(text, name)]."""
        decls = self.classes.get(cls)
        if decls is None and '<' in cls:
            decls = self.classes.get(cls.split('<', 1)[0])
        if not decls:
            return None
        member = re.sub(r'\s+', '', member) if member.startswith('operator') else member
        fits = [p for n, p in decls if n == member and len(p) == len(types)]
        if not fits:
            return None
        if len(fits) > 1:
            want = [norm_type(t) for t in types]
            scored = sorted(((sum(norm_type(t) == w for (t, _), w in zip(p, want)), i) for i, p in enumerate(fits)),
                            reverse=True)
            if scored[0][0] == scored[1][0]:
                # Overloads alike in every type that differs: their names agree or none is sure.
                named = {tuple(n for _, n in p) for p in fits}
                return fits[0] if len(named) == 1 else None
            fits = [fits[scored[0][1]]]
        return fits[0]
