#!/usr/bin/env python3
"""Writes the IDL of one half of ZiZazovuVaru, for the interface compiler.

half_idl.py --data ZiZazovuVaru.jsonl --half QtCore|QtGui --out FILE

The compiler fails on the whole library but manages each half; what it makes
of a half is the reference our own writer is compared with.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'typelib'))
from typelib_data import Library, idl_type  # noqa: E402




def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--data', required=True)
    ap.add_argument('--half', required=True, choices=('QtCore', 'QtGui'))
    ap.add_argument('--base', default='base.idl', help='IDL that declares IUnknown and IDispatch')
    ap.add_argument('--out', required=True)
    a = ap.parse_args()
    lib = Library(a.data)
    L = lib.library
    qt = 'custom(%s, "%s")' % (L['custom_data_guid'], L['custom_data'])
    out = ['import "%s";' % a.base, '',
           '[uuid(%s), version(%s), helpstring("%s")]' % (L['libid'], L['version'], L['helpstring']),
           'library %s' % L['name'], '{', '    importlib("%s");' % L['importlib']]
    for itf in lib.interfaces:
        if itf['half'] != a.half:
            continue
        out.append('    [uuid(%s), dual, oleautomation, %s]' % (itf['iid'], qt))
        out.append('    interface %s : IDispatch' % itf['name'])
        out.append('    {')
        for m in itf['method_list']:
            params = ', '.join('[%s] %s %s' % (', '.join(p['flags']), idl_type(p['type']), p['name'])
                               for p in m['params'])
            out.append('        [id(%s), %s] HRESULT %s(%s);' % (m['dispid'], qt, m['name'], params))
        out.append('    };')
    out.append('};')
    with open(a.out, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
