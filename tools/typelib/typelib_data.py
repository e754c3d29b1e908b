"""Reader for the ZiZazovuVaru description (wrappers/typelib/ZiZazovuVaru.jsonl).

One JSON object per line: the library, then each interface followed by its
methods in vtable order.

library:   name, libid, version, helpstring, custom_data_guid, custom_data, importlib
interface: index (type-library order), name, type_name (the exposer type name;
           null where the interface stands for no type), iid, iid_source
           ("given" or "generated"), implemented, wrapper_index (null when not
           implemented), half ("QtCore" or "QtGui"), methods (count)
method:    interface, k (vtable slot 7 + k), name, dispid, params (name, type,
           flags; "RetPar" last where the method gives a value), typed_from,
           qt_member (the Qt member the method stands for, with notes), result
           (how a value is handed back: "copy \"T\"", "pointer \"T\"",
           "raw pointer", "scalar", or "declared T" with T the declared C++
           result type; null without a value or where not recorded)
typed_from: "com-types" (types recorded as such), "signature" (derived from
           the recorded Qt signature), "qt-headers" (from the Qt 5 declaration
           of the same member), "qt4-knowledge" (from the Qt 4.7 declaration
           where Qt 5 lacks or changed the member)
"""
import json
import re

SIMPLE = ('VT_INT', 'VT_UINT', 'VT_I4', 'VT_UI4', 'VT_I2', 'VT_UI2', 'VT_UI1',
          'VT_I8', 'VT_UI8', 'VT_R4', 'VT_R8', 'VT_DISPATCH', 'VT_VOID')


class Library:
    def __init__(self, path):
        self.library = None
        self.interfaces = []
        with open(path, encoding='utf-8') as f:
            for line in f:
                if not line.strip():
                    continue
                rec = json.loads(line)
                kind = rec['kind']
                if kind == 'library':
                    self.library = rec
                elif kind == 'interface':
                    rec['method_list'] = []
                    self.interfaces.append(rec)
                elif kind == 'method':
                    itf = self.interfaces[-1]
                    if rec['interface'] != itf['name']:
                        raise ValueError('method %s outside its interface' % rec['name'])
                    itf['method_list'].append(rec)
                else:
                    raise ValueError('unknown record kind %r' % kind)

    def methods(self):
        for itf in self.interfaces:
            yield from itf['method_list']


def pointer_target(t):
    """'PTR(x)' -> 'x'; None for a simple type."""
    m = re.fullmatch(r'PTR\((.*)\)', t)
    return m.group(1) if m else None


# How each type of the data is spelt in IDL and in the C++ the interface
# compiler makes of it.
IDL_TYPES = {
    'VT_INT': 'int', 'VT_UINT': 'unsigned int', 'VT_I4': 'long', 'VT_UI4': 'unsigned long',
    'VT_I2': 'short', 'VT_UI2': 'unsigned short', 'VT_UI1': 'unsigned char',
    'VT_I8': 'hyper', 'VT_UI8': 'unsigned hyper', 'VT_R4': 'float', 'VT_R8': 'double',
    'VT_DISPATCH': 'IDispatch *', 'VT_VOID': 'void',
}
CPP_TYPES = dict(IDL_TYPES, VT_I4='LONG', VT_UI4='ULONG', VT_UI8='MIDL_uhyper', VT_DISPATCH='IDispatch*')


def idl_type(t):
    """'PTR(PTR(VT_UI1))' -> 'unsigned char **'."""
    inner = pointer_target(t)
    if inner is None:
        return IDL_TYPES[t]
    base = idl_type(inner)
    return base + ('*' if base.endswith('*') else ' *')


def cpp_type(t):
    """'PTR(VT_I4)' -> 'LONG*'."""
    inner = pointer_target(t)
    return CPP_TYPES[t] if inner is None else cpp_type(inner) + '*'


def type_identifier(type_name):
    """Qt type name -> identifier used in interface and method names."""
    out = type_name.replace('::', '_').replace('~', 'DTOR_')
    return re.sub(r'[^A-Za-z0-9_]', '_', out)
