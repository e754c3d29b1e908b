"""Reader for the ZiZazovuVaru description (wrappers/typelib/ZiZazovuVaru.jsonl).

One JSON object per line: the library, then each interface followed by its
methods in vtable order.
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


def type_identifier(type_name):
    """Qt type name -> identifier used in interface and method names."""
    out = type_name.replace('::', '_').replace('~', 'DTOR_')
    return re.sub(r'[^A-Za-z0-9_]', '_', out)
