#!/usr/bin/env python3
"""Verifies the ZiZazovuVaru description against the library's fixed figures.

Usage: check_typelib.py [path/to/ZiZazovuVaru.jsonl]
Exit status 0 when every check holds; each failure is printed.
"""
import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from typelib_data import Library, SIMPLE, pointer_target, type_identifier  # noqa: E402

DEFAULT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       '..', '..', 'wrappers', 'typelib', 'ZiZazovuVaru.jsonl')

# Parameter type/flag combinations and how many parameters carry each.
PARAM_TOTALS = {
    'VT_DISPATCH': 2858, 'VT_INT': 1863, 'VT_I4': 933, 'VT_R8': 354, 'VT_UINT': 56,
    'VT_UI1': 44, 'VT_UI2': 19, 'VT_I8': 8, 'VT_UI8': 7, 'VT_I2': 6, 'VT_R4': 6,
    'VT_UI4': 5, 'PTR(VT_UI1)': 1170, 'PTR(PTR(VT_VOID))': 138, 'PTR(VT_INT)': 88,
    'PTR(VT_I4)': 44, 'PTR(VT_VOID)': 30, 'PTR(VT_R8)': 23, 'PTR(PTR(VT_INT))': 4,
    'PTR(VT_UI2)': 2, 'PTR(VT_UINT)': 1, 'PTR(PTR(VT_UI1))': 1, 'PTR(VT_UI4)': 1,
}
# "RetPar" target types (the parameter itself is PTR(target)); None: no result.
RESULT_TOTALS = {
    'VT_DISPATCH': 2873, 'VT_I4': 1150, 'VT_INT': 797, 'VT_R8': 146,
    'PTR(VT_VOID)': 134, 'PTR(VT_UI1)': 45, 'VT_UINT': 28, 'PTR(VT_INT)': 17,
    'PTR(PTR(VT_VOID))': 16, 'VT_I8': 14, 'VT_UI2': 13, 'VT_UI1': 8,
    'PTR(VT_UI2)': 6, 'VT_R4': 5, 'VT_I2': 3, 'VT_UI8': 3, 'VT_UI4': 2,
    'PTR(VT_UI4)': 2, 'PTR(VT_UINT)': 1, None: 2769,
}

# The type-descriptor table in order of first use.
DESCRIPTORS = [
    'PTR(VT_VOID)', 'PTR(PTR(VT_VOID))', 'PTR(VT_UI1)', 'PTR(PTR(VT_UI1))', 'PTR(VT_I4)',
    'PTR(VT_DISPATCH)', 'PTR(VT_INT)', 'PTR(VT_UINT)', 'PTR(VT_UI2)', 'PTR(VT_R8)',
    'PTR(VT_R4)', 'PTR(VT_I8)', 'PTR(VT_I2)', 'PTR(VT_UI4)', 'PTR(VT_UI8)',
    'PTR(PTR(VT_UI2))', 'PTR(PTR(PTR(VT_VOID)))', 'PTR(PTR(VT_INT))', 'PTR(PTR(VT_UI4))',
    'PTR(PTR(VT_UINT))',
]

# Result types recorded other than the plain rule gives.
RESULT_EXCEPTIONS = {
    'QVector_int__at': 'PTR(VT_INT)', 'QVector_int__operator_INDEXING': 'PTR(VT_INT)',
    'QVector_int__operator_INDEXING_2': 'PTR(VT_INT)',
    'QVector_unsigned_long__operator_INDEXING': 'PTR(VT_UI4)',
    'QVarLengthArray_char_512__operator_INDEXING': 'PTR(VT_UI1)',
    'QHash_QObject_const___int__iterator_value': 'PTR(VT_INT)',
    'QHash_QObject_const___int__const_iterator_value': 'PTR(VT_INT)',
    'QMap_int_int__iterator_key': 'PTR(VT_INT)', 'QMap_int_int__iterator_value': 'PTR(VT_INT)',
    'QMap_int_int__const_iterator_key': 'PTR(VT_INT)',
    'QMap_int_int__const_iterator_operator_ASTERIX': 'PTR(VT_INT)',
    'QMap_int_int__const_iterator_value': 'PTR(VT_INT)',
    'std__String_const_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____operator_ASTERIX': 'PTR(VT_UI2)',
    'std__String_iterator_unsigned_short_std_char_traits_unsigned_short__std_allocator_unsigned_short____operator_ASTERIX': 'PTR(VT_UI2)',
    'QVector_void____at': 'PTR(PTR(VT_VOID))', 'QHash_int_void____iterator_value': 'PTR(PTR(VT_VOID))',
    'QVector_void____data': 'PTR(VT_VOID)', 'QVector_void____begin': 'PTR(VT_VOID)',
    'QVector_void____end': 'PTR(VT_VOID)', 'QVector_char____data': 'PTR(VT_UI1)',
    'QVector_char_const____data': 'PTR(VT_UI1)', 'QVector_unsigned_short____data': 'PTR(VT_UI2)',
}

OPERATOR_COUNTS = {
    'operator_ASSIGMENT': 200, 'operator_NOTEQUAL': 73, 'operator_EQUAL': 57, 'operator_PLUS_PLUS': 35,
    'operator_INDEXING': 33, 'operator_LESS_LESS': 29, 'operator_PLUS_ASSIGMENT': 28, 'operator_LESS': 22,
    'operator_AND': 19, 'operator_ASTERIX': 17, 'operator_GREATER': 12, 'operator_LESS_ASSIGMENT': 11,
    'operator_GREATER_ASSIGMENT': 11, 'operator_OR': 11, 'operator_NOT': 10, 'operator_OR_ASSIGMENT': 10,
    'operator_MINUS_MINUS': 10, 'operator_AND_ASSIGMENT': 8, 'operator_MINUS_ASSIGMENT': 6, 'operator_PLUS': 5,
    'operator_ASTERIX_ASSIGMENT': 5, 'operator_SLASH_ASSIGMENT': 4, 'operator_MINUS': 3,
    'operator_CAP_ASSIGMENT': 2, 'operator_CAP': 1, 'operator_MINUS_GREATER': 1, 'operator__': 1,
    'operatorDTOR_': 1, 'operator_QVariant': 17, 'operator_int': 16, 'operator_bool': 1, 'operator_QChar': 1,
    'operator_char_const__ASTERIX': 1, 'operator_void_const__ASTERIX': 1, 'operator_QModelIndex_const__AND': 1,
    'operator_QByteArray__ASTERIX': 1,
}

# Fixed signatures: parameter types in order, "RetPar" last where there is one.
D, R = 'VT_DISPATCH', 'PTR(VT_DISPATCH)'
SIGNATURES = {
    'QWidget_setEnabled': ['VT_I4'],
    'QWidget_isEnabled': ['PTR(VT_I4)'],
    'QWidget_show': [],
    'QByteArray_toInt': ['PTR(VT_I4)', 'VT_INT', 'PTR(VT_INT)'],
    'QString_fromLatin1': ['PTR(VT_UI1)', 'VT_INT', R],
    'QString_sprintf': ['PTR(VT_UI1)', R],
    'QWidget_setWindowTitle': [D],
    'QWidget_window': [R],
    'QRect_getCoords': ['PTR(VT_INT)'] * 4,
    'QChar_row': ['PTR(VT_UI1)'],
    'QPoint_rx': ['PTR(VT_INT)'],
    'QWidget_qt_metacast': ['PTR(VT_UI1)', 'PTR(PTR(VT_VOID))'],
    'QWidget_qt_metacall': ['VT_I4', 'VT_INT', 'PTR(PTR(VT_VOID))', 'PTR(VT_INT)'],
    'QInputDialog_getDouble': [D, D, D, 'VT_R8', 'VT_R8', 'VT_R8', 'VT_INT', 'PTR(VT_I4)', D, 'PTR(VT_R8)'],
    'QPalette_setColorGroup': ['VT_I4'] + [D] * 9,
    'QImage_setPixel_2': ['VT_INT', 'VT_INT', 'VT_UINT'],
    'QLocale_toString_7': ['VT_R8', 'VT_UI1', 'VT_INT', R],
    'QLocale_toString_2': ['VT_UI8', R],
    'QLocale_toULongLong': [D, 'PTR(VT_I4)', 'VT_INT', 'PTR(VT_I8)'],
    'QLocale_toUShort': [D, 'PTR(VT_I4)', 'VT_INT', 'PTR(VT_UI2)'],
    'QCustomEvent_data': ['PTR(PTR(VT_VOID))'],
    'QCustomEvent_setData': ['PTR(VT_VOID)'],
    'QGraphicsItemAnimation_qt_metacall': ['VT_I4', 'VT_INT', 'PTR(PTR(VT_VOID))', 'PTR(VT_INT)'],
    'QGraphicsItemAnimation_tr': ['PTR(VT_UI1)', 'PTR(VT_UI1)', 'VT_INT', R],
    'QHashNode_QString_QConfFile____same_key': ['VT_UINT', D, 'PTR(VT_I4)'],
    'QCleanlooksStyle_drawItemText': [D, D, 'VT_INT', D, 'VT_I4', D, 'VT_I4'],
    'QPrintEngine_DTOR_QPrintEngine': [],
}

DISPID_RUNS = [  # half, first index, count of interfaces, methods, first, last, free
    ('QtCore', 0, 373, 2279, 0x0D001000, 0x0D0019E3, 253),
    ('QtGui', 373, 270, 5753, 0x0D001004, 0x0D00294D, 725),
]

GUID_RE = re.compile(r'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}')


class Checker:
    def __init__(self):
        self.failures = []

    def expect(self, cond, what):
        if not cond:
            self.failures.append(what)

    def equal(self, got, want, what):
        self.expect(got == want, '%s: got %r, want %r' % (what, got, want))


def valid_type(t):
    if t in SIMPLE:
        return True
    inner = pointer_target(t)
    return inner is not None and valid_type(inner)


def check(lib):
    c = Checker()
    L = lib.library or {}
    c.equal(L.get('name'), 'ZiZazovuVaru', 'library name')
    c.equal(L.get('libid'), '92F9C2B3-370B-4B5C-9998-D372C7BFDF08', 'LIBID')
    c.equal(L.get('version'), '1.0', 'library version')
    c.equal(L.get('custom_data_guid'), '94E37ED7-36B9-4AE8-B449-ACD0013AB56A', 'custom data GUID')

    itfs = lib.interfaces
    c.equal(len(itfs), 643, 'interfaces')
    c.equal([i['index'] for i in itfs], list(range(len(itfs))), 'interface indexes')
    impl = [i for i in itfs if i['implemented']]
    c.equal(len(impl), 580, 'implemented interfaces')
    c.equal([i['wrapper_index'] for i in impl], list(range(len(impl))), 'wrapper indexes')
    methods = list(lib.methods())
    c.equal(len(methods), 8032, 'methods')
    empty = [i for i in itfs if not i['method_list']]
    c.equal(len(empty), 113, 'method-less interfaces')
    c.equal(sum(1 for i in empty if i['implemented']), 96, 'implemented method-less interfaces')
    c.equal(max(len(i['method_list']) for i in itfs), 220, 'largest interface')

    iids = [i['iid'] for i in itfs]
    c.equal(len(set(iids)), len(iids), 'distinct IIDs')
    for i in itfs:
        c.expect(GUID_RE.fullmatch(i['iid']) is not None, 'IID format of %s' % i['name'])
        if i.get('iid_source') == 'generated':
            c.expect(i['iid'][14] == '4' and i['iid'][19] in '89AB', 'version-4 IID of %s' % i['name'])
        c.equal(len(i['method_list']), i['methods'], 'method count of %s' % i['name'])
        c.equal([m['k'] for m in i['method_list']], list(range(len(i['method_list']))), 'k of %s' % i['name'])
        if i.get('type_name'):
            c.equal('Iwrp_' + type_identifier(i['type_name']), i['name'], 'name of %s' % i['type_name'])
        prefix = i['name'][len('Iwrp_'):] + '_'
        for m in i['method_list']:
            c.expect(m['name'].startswith(prefix), 'prefix of %s' % m['name'])
            c.expect(not re.search(r'_1$', m['name']), 'overload suffix _1 in %s' % m['name'])

    # Names: library, interfaces, methods and the eleven parameter names.
    names = {L.get('name')} | {i['name'] for i in itfs} | {m['name'] for m in methods}
    names |= {p['name'] for m in methods for p in m['params']}
    c.equal(len(names), 8687, 'distinct names')
    c.equal(len({n.lower() for n in names}), len(names), 'names distinct ignoring case')
    c.equal(sorted({p['name'] for m in methods for p in m['params']}),
            sorted(['Par%d' % n for n in range(10)] + ['RetPar']), 'parameter names')

    # Name forms: destructors, operators, overload numbers, lengths.
    ops = collections.Counter()
    groups = collections.defaultdict(set)
    one_dtor = 0
    for i in itfs:
        t = i['name'][len('Iwrp_'):]
        dtors = 0
        for m in i['method_list']:
            rest = m['name'][len(t) + 1:]
            dtors += rest.startswith('DTOR_')
            mm = re.fullmatch(r'(.*[^_])_(\d+)', rest)
            base, num = (mm.group(1), int(mm.group(2))) if mm else (rest, 1)
            groups[(i['name'], base)].add(num)
            if base.startswith('operator'):
                ops[base] += 1
        one_dtor += dtors == 1
    c.equal(one_dtor, 401, 'interfaces with one destructor method')
    for op, count in OPERATOR_COUNTS.items():
        c.equal(ops[op], count, 'methods named %s' % op)
    gaps = [max(v) - len(v) for v in groups.values() if max(v) > len(v)]
    c.equal((len(gaps), sum(gaps)), (45, 67), 'names with skipped overload numbers, numbers skipped')
    c.equal(sum(1 for v in groups.values() if 1 not in v), 34, 'names without their first overload')
    c.equal(max(len(i['name']) for i in itfs), 169, 'longest interface name')
    c.equal(max(len(m['name']) for m in methods), 212, 'longest method name')
    tr = sum(1 for i in itfs if {i['name'][5:] + '_tr', i['name'][5:] + '_tr_2'} <= {m['name'] for m in i['method_list']})
    c.equal(tr, 121, 'interfaces with tr and tr_2')

    # DISPID runs.
    for half, first, count, nmeth, lo, hi, free in DISPID_RUNS:
        ds = [int(m['dispid'], 16) for i in itfs[first:first + count] for m in i['method_list']]
        c.equal(len(ds), nmeth, '%s methods' % half)
        if ds:
            c.equal(ds[0], lo, '%s first DISPID' % half)
            c.equal(ds[-1], hi, '%s last DISPID' % half)
            c.expect(all(a < b for a, b in zip(ds, ds[1:])), '%s DISPIDs rise strictly' % half)
            c.equal(hi - 0x0D001000 + 1 - len(ds), free, '%s free DISPIDs' % half)

    # Parameters, flags and results.
    flags = collections.Counter()
    ptotals = collections.Counter()
    rtotals = collections.Counter()
    seen_desc = []

    def use(t):
        inner = pointer_target(t)
        if inner is None:
            return
        use(inner)
        if t not in seen_desc:
            seen_desc.append(t)

    for m in methods:
        ps = m['params']
        c.expect(len([p for p in ps if p['name'] != 'RetPar']) <= 10, 'parameter count of %s' % m['name'])
        for j, p in enumerate(ps):
            c.expect(valid_type(p['type']), 'type %r of %s' % (p['type'], m['name']))
            use(p['type'])
            if p['name'] == 'RetPar':
                c.equal(j, len(ps) - 1, 'RetPar last in %s' % m['name'])
                c.equal(p['flags'], ['out', 'retval'], 'RetPar flags of %s' % m['name'])
                c.expect(pointer_target(p['type']) is not None, 'RetPar pointer in %s' % m['name'])
                flags['out,retval'] += 1
            else:
                c.equal(p['name'], 'Par%d' % j, 'parameter name in %s' % m['name'])
                want = ['in', 'out'] if pointer_target(p['type']) else ['in']
                c.equal(p['flags'], want, 'flags of %s %s' % (m['name'], p['name']))
                flags[','.join(p['flags'])] += 1
                ptotals[p['type']] += 1
        ret = ps[-1] if ps and ps[-1]['name'] == 'RetPar' else None
        rtotals[pointer_target(ret['type']) if ret else None] += 1
        if m['name'] in RESULT_EXCEPTIONS:
            c.equal(pointer_target(ret['type']) if ret else None, RESULT_EXCEPTIONS[m['name']],
                    'recorded result of %s' % m['name'])
    c.equal(flags['in'], 6159, '[in] parameters')
    c.equal(flags['in,out'], 1502, '[in, out] parameters')
    c.equal(flags['out,retval'], 5263, '[out, retval] parameters')
    c.equal(seen_desc, DESCRIPTORS, 'pointer descriptors in order of first use')
    for t in set(PARAM_TOTALS) | set(ptotals):
        c.equal(ptotals[t], PARAM_TOTALS.get(t, 0), 'parameters %s' % t)
    for t in set(RESULT_TOTALS) | set(rtotals):
        c.equal(rtotals[t], RESULT_TOTALS.get(t, 0), 'results %s' % t)

    # Names and numbers that callers rely on.
    byname = {m['name']: m for m in methods}
    for name, dispid in [('QGenericArgument_data', 0x0D001000), ('QGenericArgument_name', 0x0D001001),
                         ('QMetaObject_checkConnectArgs', 0x0D001003), ('QMetaObject_classInfo', 0x0D001004),
                         ('QColor_alpha', 0x0D001004), ('QString_operator_LESS_ASSIGMENT', 0x0D00113F),
                         ('QString_operator_LESS_ASSIGMENT_3', 0x0D001141), ('QImage_setPixel_2', 0x0D001147),
                         ('QWidget_show', 0x0D0013F4), ('QWorkspace_cascade', 0x0D0021F5),
                         ('QActionGroup_trUtf8_2', 0x0D00294D)]:
        c.expect(name in byname and int(byname[name]['dispid'], 16) == dispid, 'DISPID of %s' % name)
    for absent in ('QWidget_close', 'QImage_setPixel', 'QString_remove_2'):
        c.expect(absent not in byname, '%s must not exist' % absent)
    for present in ('QWidget_close_2', 'QString_remove_4', 'qLess_QString__operator__', 'QBitArray_operatorDTOR_',
                    'QPersistentModelIndex_operator_QModelIndex_const__AND', 'QTextFormat_wrp_properties'):
        c.expect(present in byname, '%s must exist' % present)
    for name, want in SIGNATURES.items():
        got = [p['type'] for p in byname[name]['params']] if name in byname else None
        c.equal(got, want, 'parameters of %s' % name)
    return c.failures


def main():
    parser = argparse.ArgumentParser(description='Verifies the ZiZazovuVaru description against the '
                                     'library\'s fixed figures.')
    parser.add_argument('path', nargs='?', default=DEFAULT, help='the .jsonl description (default: the repository\'s)')
    path = parser.parse_args().path
    failures = check(Library(path))
    for f in failures:
        print('FAIL:', f)
    typed = collections.Counter(m['typed_from'] for m in Library(path).methods())
    print('methods by source of their types:', dict(sorted(typed.items())))
    print('%d checks failed' % len(failures) if failures else 'all checks passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
