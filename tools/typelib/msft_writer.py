#!/usr/bin/env python3
"""Writes the ZiZazovuVaru type library (MSFT format) from its description.

msft_writer.py --data ZiZazovuVaru.jsonl --out ZiZazovuVaru.tlb [--half QtCore|QtGui]

The interface compiler cannot write a library of this size, so we write the
file ourselves. The layout follows the compiler's own for the same
description (table order, entry order, hashes), so that each half of the
library, which the compiler still manages, can be compared record by record.
Differences on purpose: equal custom-data values are stored once, and the
three stamp entries carry fixed values, so the same description always gives
the same bytes.
"""
import argparse
import os
import struct
import sys
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from typelib_data import Library, pointer_target  # noqa: E402

VT = {'VT_I2': 2, 'VT_I4': 3, 'VT_R4': 4, 'VT_R8': 5, 'VT_BSTR': 8, 'VT_DISPATCH': 9,
      'VT_UI1': 17, 'VT_UI2': 18, 'VT_UI4': 19, 'VT_I8': 20, 'VT_UI8': 21, 'VT_INT': 22,
      'VT_UINT': 23, 'VT_VOID': 24, 'VT_HRESULT': 25, 'VT_PTR': 26}
PARAM_FLAGS = {'in': 0x1, 'out': 0x2, 'lcid': 0x4, 'retval': 0x8, 'opt': 0x10}

STDOLE_LIBID = '00020430-0000-0000-C000-000000000046'
IDISPATCH_IID = '00020400-0000-0000-C000-000000000046'
# The interface compiler's stamp entries on the library: note, time, version.
STAMP_NOTE_GUID = 'DE77BA65-517C-11D1-A2DA-0000F8773CE9'
STAMP_TIME_GUID = 'DE77BA63-517C-11D1-A2DA-0000F8773CE9'
STAMP_VERSION_GUID = 'DE77BA64-517C-11D1-A2DA-0000F8773CE9'
# Fixed stamp values: no build time may reach the file.
STAMP_NOTE = 'Created by msft_writer.py from ZiZazovuVaru.jsonl, no clock\n'
STAMP_TIME = 0
STAMP_VERSION = 0x00010000

TKIND_INTERFACE = 3
TKIND_DISPATCH = 4
SYS_WIN32 = 1
TYPE_RECORD = 100
GUID_BUCKETS = 32
NAME_BUCKETS = 128
FILL = b'W'
# Header words 0x44 and 0x48: the sizes that go with the two hash tables.
HEADER_RES44 = 0x20
HEADER_RES48 = 0x80
# The type info's second data word for a dual interface: seven inherited
# slots (IUnknown and IDispatch) in the high half.
DUAL_DATATYPE2 = 0x00070002
# Kind-word bits beside the kind and the alignment that the compiler sets.
KIND_EXTRA = 0x230


def b_of(vt):
    """The base type that a type word repeats: VT_INT as VT_I4, VT_UINT as VT_UI4."""
    return {VT['VT_INT']: VT['VT_I4'], VT['VT_UINT']: VT['VT_UI4'], VT['VT_VOID']: 0}.get(vt, vt)


def simple_word(vt):
    base = VT['VT_I4'] if vt == VT['VT_INT'] else VT['VT_UI4'] if vt == VT['VT_UINT'] else vt
    return 0x80000000 | (base << 16) | vt


def guid_bytes(text):
    return uuid.UUID(text).bytes_le


def pad4(b):
    return b + FILL * (-len(b) % 4)


# Name hash: 16 bits, 37-fold over the characters as the neutral-locale
# lookup folds them (letters as capitals, W as V and Y as U), modulo 65599.
def _fold(c):
    o = ord(c)
    if o > 0x7F:
        raise ValueError('name character outside ASCII: %r' % c)
    if 0x61 <= o <= 0x7A:
        o -= 0x20
    return {0x57: 0x56, 0x59: 0x55}.get(o, o)


def name_hash(name):
    v = 0x0DEADBEE
    for c in name:
        v = (v * 37 + _fold(c)) & 0xFFFFFFFF
    return (v % 65599) & 0xFFFF


def guid_hash(raw):
    h = 0
    for (w,) in struct.iter_unpack('<H', raw):
        h ^= w
    return h % GUID_BUCKETS


class Table:
    """A growing segment of the file."""

    def __init__(self):
        self.data = bytearray()

    def add(self, b):
        off = len(self.data)
        self.data += b
        return off

    def put32(self, off, v):
        struct.pack_into('<i', self.data, off, v)


class MsftWriter:
    def __init__(self, library, interfaces, stamps=True):
        self.lib = library
        self.interfaces = interfaces
        self.guids = Table()
        self.guid_index = {}
        self.guid_buckets = [-1] * GUID_BUCKETS
        self.names = Table()
        self.name_index = {}
        self.folded = {}
        self.name_buckets = [-1] * NAME_BUCKETS
        self.name_chars = 0
        self.strings = Table()
        self.typedescs = Table()
        self.typedesc_index = {}
        self.values = Table()
        self.value_index = {}
        self.cdguids = Table()
        self.impinfo = Table()
        self.impfiles = Table()
        self.typeinfos = []
        self.blocks = []
        self.stamps = stamps
        self.dispatch_href = None

    # --- tables -----------------------------------------------------------
    def guid(self, text, href):
        raw = guid_bytes(text)
        if raw in self.guid_index:
            return self.guid_index[raw]
        b = guid_hash(raw)
        off = self.guids.add(raw + struct.pack('<ii', href, self.guid_buckets[b]))
        self.guid_buckets[b] = off
        self.guid_index[raw] = off
        return off

    def name(self, text, href, flags=0):
        if text in self.name_index:
            return self.name_index[text]
        key = text.upper()
        if key in self.folded:
            raise ValueError('names differ only in case: %s, %s' % (self.folded[key], text))
        if len(text) > 0xFF:
            raise ValueError('name longer than 255 characters: %s' % text)
        self.folded[key] = text
        h = name_hash(text)
        b = h % NAME_BUCKETS
        off = self.names.add(struct.pack('<iiI', href, self.name_buckets[b], len(text) | flags << 8 | h << 16)
                             + pad4(text.encode('ascii')))
        self.name_buckets[b] = off
        self.name_index[text] = off
        self.name_chars += len(text)
        return off

    def string(self, text):
        raw = text.encode('latin-1')
        return self.strings.add(pad4(struct.pack('<H', len(raw)) + raw))

    def value(self, vt, v):
        key = (vt, v)
        if key in self.value_index:
            return self.value_index[key]
        if vt == VT['VT_BSTR']:
            raw = v.encode('latin-1')
            b = struct.pack('<Hi', vt, len(raw)) + raw
        elif vt == VT['VT_UI4']:
            b = struct.pack('<HI', vt, v)
        else:
            raise ValueError('custom value type %d' % vt)
        off = self.values.add(pad4(b))
        self.value_index[key] = off
        return off

    def custdata(self, guid_text, vt, v, chain=-1):
        g = self.guid(guid_text, -1)
        return self.cdguids.add(struct.pack('<iii', g, self.value(vt, v), chain))

    def typeword(self, t):
        """Type word of a parameter: packed simple type or descriptor offset."""
        inner = pointer_target(t)
        if inner is None:
            return simple_word(VT[t])
        if t in self.typedesc_index:
            return self.typedesc_index[t]
        target = pointer_target(inner)
        if target is None:
            vt = VT[inner]
            desc = struct.pack('<4H', VT['VT_PTR'], 0x4000 + b_of(vt), vt, 0x8000 + b_of(vt))
        else:
            desc = struct.pack('<4H', VT['VT_PTR'], 0x7FFE, self.typeword(inner), 0)
        off = self.typedescs.add(desc)
        self.typedesc_index[t] = off
        return off

    @staticmethod
    def pointer_levels(t):
        n = 0
        while True:
            t = pointer_target(t)
            if t is None:
                return n
            n += 1

    # --- records ----------------------------------------------------------
    def import_dispatch(self):
        if self.dispatch_href is not None:
            return self.dispatch_href
        lib_guid = self.guid(STDOLE_LIBID, 2)
        fname = b'stdole2.tlb'
        file_off = self.impfiles.add(pad4(struct.pack('<iiiH', lib_guid, 0, 2, len(fname) << 2 | 1) + fname))
        self.guids.put32(lib_guid + 16, file_off | 2)
        itf_guid = self.guid(IDISPATCH_IID, 1)
        off = self.impinfo.add(struct.pack('<iii', TKIND_INTERFACE << 24 | 0x10000, file_off, itf_guid))
        self.guids.put32(itf_guid + 16, off | 1)
        self.dispatch_href = off | 1
        return self.dispatch_href

    def method_record(self, k, m, href):
        params = m['params']
        n = len(params)
        name_off = self.name(m['name'], href)
        param_words = []
        for p in params:
            flags = 0
            for f in p['flags']:
                flags |= PARAM_FLAGS[f]
            param_words.append((self.typeword(p['type']), self.name(p['name'], -1), flags))
        cust = self.custdata(self.lib['custom_data_guid'], VT['VT_BSTR'], self.lib['custom_data'])
        retval = bool(params) and 'retval' in params[-1]['flags']
        size = 52 + 16 * n
        # The function description rebuilt from this record: fixed part,
        # one element description per parameter, one per pointer level.
        desc_size = 52 + 16 * n + 8 * sum(self.pointer_levels(p['type']) for p in params)
        kind = 1 | 1 << 3 | 0x80 | 4 << 8 | (0x4000 if retval else 0) | k << 16
        rec = struct.pack('<IIiHHIHH', size | k << 16, simple_word(VT['VT_HRESULT']), 0,
                          28 + 4 * k, desc_size, kind, n, 0)
        rec += struct.pack('<7i', 0, -1, -1, -1, -1, 0, cust)
        rec += struct.pack('<%di' % n, *([-1] * n))
        for w in param_words:
            rec += struct.pack('<IiI', w[0] & 0xFFFFFFFF, w[1], w[2])
        return rec, int(m['dispid'], 16), name_off

    def add_interface(self, index, itf):
        href = index * TYPE_RECORD
        guid_off = self.guid(itf['iid'], href)
        name_off = self.name(itf['name'], href, 0x38)
        cust = self.custdata(self.lib['custom_data_guid'], VT['VT_BSTR'], self.lib['custom_data'])
        base = self.import_dispatch()
        records, dispids, names, offsets = [], [], [], []
        # The compiler's running word over the methods: doubled per method,
        # restarted at 0x20 whenever it has run out of bits. No reader uses it.
        res2 = 0
        pos = 0
        for k, m in enumerate(itf['method_list']):
            rec, dispid, noff = self.method_record(k, m, href)
            records.append(rec)
            dispids.append(dispid)
            names.append(noff)
            offsets.append(pos)
            pos += len(rec)
            res2 = (2 * (res2 or 0x20) + (16 * len(m['params']) if k < 2 else 0)) & 0xFFFFFFFF
        nf = len(records)
        block = None
        if nf:
            block = struct.pack('<i', pos) + b''.join(records) + struct.pack(
                '<%di' % (3 * nf), *(dispids + names + offsets))
        self.blocks.append(block)
        vft = 4 * (7 + nf)
        words = [
            TKIND_DISPATCH | KIND_EXTRA | 4 << 11 | index << 16,
            0,                                   # member block, placed later
            res2 if nf else 0,
            pos + 4 * nf if nf else -1,
            3, 0, nf, 0, 0, 0, 0,
            guid_off, 0x1140, name_off, 0, -1, 0, 0, cust,
            1 | vft << 16, 4, base, DUAL_DATATYPE2, 0, -1,
        ]
        self.typeinfos.append(words)

    def build(self):
        L = self.lib
        self.guid(L['libid'], -2)
        lib_name = self.name(L['name'], -1)
        help_off = self.string(L['helpstring'])
        lib_cust = -1
        if self.stamps:
            lib_cust = self.custdata(STAMP_NOTE_GUID, VT['VT_BSTR'], STAMP_NOTE, lib_cust)
            lib_cust = self.custdata(STAMP_TIME_GUID, VT['VT_UI4'], STAMP_TIME, lib_cust)
            lib_cust = self.custdata(STAMP_VERSION_GUID, VT['VT_UI4'], STAMP_VERSION, lib_cust)
        for i, itf in enumerate(self.interfaces):
            self.add_interface(i, itf)

        n = len(self.interfaces)
        major, minor = (int(x) for x in L['version'].split('.'))
        guid_hash_tab = struct.pack('<%di' % GUID_BUCKETS, *self.guid_buckets)
        name_hash_tab = struct.pack('<%di' % NAME_BUCKETS, *self.name_buckets)

        header_size = 0x54 + 4 * n + 15 * 16
        segs = []   # (content, is present) in directory order
        layout = {}
        pos = header_size
        order = [('typeinfo', None), ('guidhash', guid_hash_tab), ('guid', bytes(self.guids.data)),
                 ('impinfo', bytes(self.impinfo.data)), ('impfiles', bytes(self.impfiles.data)),
                 ('namehash', name_hash_tab), ('name', bytes(self.names.data)),
                 ('string', bytes(self.strings.data)), ('typedesc', bytes(self.typedescs.data)),
                 ('custdata', bytes(self.values.data)), ('cdguids', bytes(self.cdguids.data))]
        for key, content in order:
            size = TYPE_RECORD * n if key == 'typeinfo' else len(content)
            layout[key] = (pos if size else -1, size)
            pos += size

        # Member blocks last, in index order; a method-less interface points
        # at where the next block would start.
        for words, block in zip(self.typeinfos, self.blocks):
            words[1] = pos
            if block:
                pos += len(block)

        directory = ['typeinfo', 'impinfo', 'impfiles', 'reftab', 'guidhash', 'guid', 'namehash', 'name',
                     'string', 'typedesc', 'arraydesc', 'custdata', 'cdguids', 'res0e', 'res0f']
        out = bytearray()
        out += b'MSFT' + struct.pack(
            '<iiiiiiiiiiiiiiiiiii', 0x00010002, 0, 0x0409, 0, 0x40 | SYS_WIN32, major | minor << 16, 0, n,
            help_off, 0, 0, len(self.name_index), self.name_chars, lib_name, -1, lib_cust,
            HEADER_RES44, HEADER_RES48, self.dispatch_href if self.dispatch_href is not None else -1)
        out += struct.pack('<i', 1 if self.dispatch_href is not None else 0)
        out += struct.pack('<%di' % n, *[TYPE_RECORD * i for i in range(n)])
        for key in directory:
            off, size = layout.get(key, (-1, 0))
            out += struct.pack('<iiii', off, size, -1, 0x0F)
        assert len(out) == header_size
        for words in self.typeinfos:
            out += struct.pack('<25i', *[w - (1 << 32) if w >= 1 << 31 else w for w in words])
        for key, content in order[1:]:
            out += content
        for block in self.blocks:
            if block:
                out += block
        return bytes(out)


def select(lib, half):
    if half is None:
        return lib.interfaces
    chosen = [i for i in lib.interfaces if i['half'] == half]
    if not chosen:
        raise SystemExit('no interfaces in half %r' % half)
    return chosen


def write_library(data, half=None):
    lib = Library(data)
    return MsftWriter(lib.library, select(lib, half)).build()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--data', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--half', choices=('QtCore', 'QtGui'), help='only the interfaces of one half')
    a = ap.parse_args()
    image = write_library(a.data, a.half)
    tmp = a.out + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(image)
    os.replace(tmp, a.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
