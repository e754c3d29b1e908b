"""The type names a host gives a flags type, and what they make.

A flags parameter takes an exposer and reads the one 32-bit integer at its
instance (the kernel's Ref<QFlags<E>>), whatever flags class the exposer is
of. The exposer table has a class for only a few flags types; the others
would answer E_NOINTERFACE to every name a host tries. So every flags type
that a member of the type library names (a parameter or a result, written
"QFlags<...>" or as Qt's typedef) answers under three names:

  "QFlags<enum S::E>"   the type library's spelling, the one results carry
  "QFlags<S::E>"        Qt's spelling, as the members' Qt signatures show it
  "S::Es"               Qt's typedef of it, where Qt declares one

Each makes an exposer of the type's own flags class where the exposer table
has one under the first name, else of "QFlag" (one integer too). The
generator writes the names the table lacks (flags_type_names.inc); the
member reference shows the first name beside each flags parameter.
"""
import re

_QFLAGS = re.compile(r'\bQFlags\s*<\s*(?:enum\s+)?([A-Za-z_][\w:]*)\s*>')
_QUALIFIED = re.compile(r'\b([A-Za-z_]\w*(?:::[A-Za-z_]\w*)+)\b')
STAND_IN = 'QFlag'


class FlagsNames:
    """Flags types by their enumeration ("Qt::AlignmentFlag"), with Qt's
    typedefs (declarations: qt_declarations.Declarations)."""

    def __init__(self, declarations):
        self.declarations = declarations
        self.typedefs = dict(declarations.flags)
        self.typedef_of = {}
        for typedef, enum in sorted(self.typedefs.items()):
            self.typedef_of.setdefault(enum, typedef)

    def typedef(self, name):
        """The enumeration of a flags typedef "S::Fs", also one S inherits
        (QFile::Permissions, declared by QFileDevice: "QFile::Permission")."""
        if name in self.typedefs:
            return self.typedefs[name]
        scope, _, short = name.rpartition('::')
        if not scope:
            return None
        for base in sorted(self.declarations.ancestors(scope)):
            enum = self.typedefs.get(base + '::' + short)
            if enum:
                # the enumeration as S names it, with this typedef
                self.typedef_of.setdefault(scope + '::' + enum.rpartition('::')[2], name)
                return scope + '::' + enum.rpartition('::')[2]
        return None

    def enum_of(self, type_text, own=None):
        """The enumeration of the flags type that a parameter's or result's
        type text names, or None: "const QFlags<QFileDialog::Option> &",
        "Qt::Alignment", "QFlags<enum Qt::ItemFlag>"; a bare "QFlags" (a flags
        class's own operators) is the type own names."""
        if not type_text:
            return None
        t = ' '.join(re.sub(r'\b(?:const|volatile)\b|&', ' ', type_text).split())
        m = _QFLAGS.fullmatch(t)
        if m:
            return m.group(1)
        if t == 'QFlags' and own:
            return self.enum_of(own)
        return self.typedef(t.replace(' ', ''))

    def names(self, enum):
        """The names of the flags type of enum, the type library's first."""
        out = ['QFlags<enum %s>' % enum, 'QFlags<%s>' % enum]
        if enum in self.typedef_of:
            out.append(self.typedef_of[enum])
        return out

    def named_by(self, text):
        """The enumerations of the flags types a text names."""
        found = set(_QFLAGS.findall(text or ''))
        found.update(filter(None, (self.typedef(q) for q in _QUALIFIED.findall(text or ''))))
        return found


def flags_types(lib, flags):
    """The enumerations of every flags type a member of an implemented
    interface names: in its Qt member, its result or its class."""
    found = set()
    for itf in lib.interfaces:
        if not itf['implemented']:
            continue
        found |= flags.named_by(itf['type_name'])
        for m in itf['method_list']:
            found |= flags.named_by(m['qt_member']) | flags.named_by(m['result'])
    return found


def extra_names(lib, exposers, flags):
    """[(name, position in the exposer table)] for the flags type names the
    table lacks, each with the entry it makes: the type's own flags class,
    or QFlag."""
    position = {e['type_name']: i for i, e in enumerate(exposers)}
    if STAND_IN not in position:
        raise SystemExit('the exposer table has no "%s" entry to stand for the flags types' % STAND_IN)
    out = []
    for enum in sorted(flags_types(lib, flags)):
        names = flags.names(enum)
        target = position.get(names[0], position[STAND_IN])
        out += [(n, target) for n in names if n not in position]
    return out
