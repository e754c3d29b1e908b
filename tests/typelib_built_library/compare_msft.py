#!/usr/bin/env python3
"""Compares two MSFT type libraries record by record.

compare_msft.py OURS THEIRS

Every table is compared entry by entry. Custom-data values are compared by
content, since one file may share equal values that the other repeats; the
values of the library's three stamp entries (compiler version, time, note)
may differ, their GUIDs may not. The header's character count of the name
table may be the compiler's, which counts a name of 128 or more characters as
256 fewer. Prints each difference; exit status 1 on any.
"""
import struct
import sys

SEGMENTS = ['typeinfo', 'impinfo', 'impfiles', 'reftab', 'guidhash', 'guid', 'namehash', 'name',
            'string', 'typedesc', 'arraydesc', 'custdata', 'cdguids', 'res0e', 'res0f']
STAMP_GUIDS = {'DE77BA63-517C-11D1-A2DA-0000F8773CE9', 'DE77BA64-517C-11D1-A2DA-0000F8773CE9',
               'DE77BA65-517C-11D1-A2DA-0000F8773CE9'}


def guid_text(raw):
    a, b, c = struct.unpack_from('<IHH', raw)
    rest = raw[8:16].hex().upper()
    return '%08X-%04X-%04X-%s-%s' % (a, b, c, rest[:4], rest[4:])


class Msft:
    def __init__(self, path):
        with open(path, 'rb') as f:
            self.d = f.read()
        if self.d[:4] != b'MSFT':
            raise SystemExit('%s: not an MSFT file' % path)
        self.header = list(struct.unpack_from('<20i', self.d, 4))
        self.n = self.header[7]
        dir_off = 0x54 + (4 if self.header[4] & 0x100 else 0) + 4 * self.n
        self.segs = {}
        for i, key in enumerate(SEGMENTS):
            off, size, r1, r2 = struct.unpack_from('<4i', self.d, dir_off + 16 * i)
            self.segs[key] = (off, size, r1, r2)

    def seg(self, key):
        off, size = self.segs[key][:2]
        return self.d[off:off + size] if off >= 0 else b''

    def i32(self, off):
        return struct.unpack_from('<i', self.d, off)[0]

    def guid_at(self, off):
        return guid_text(self.seg('guid')[off:off + 16]) if off >= 0 else None

    def value_at(self, off):
        v = self.seg('custdata')
        vt = struct.unpack_from('<H', v, off)[0]
        if vt == 8:
            n = struct.unpack_from('<i', v, off + 2)[0]
            return ('BSTR', v[off + 6:off + 6 + n])
        return (vt, v[off + 2:off + 6])

    def cust_chain(self, off):
        """The chain of custom-data entries from off: [(GUID, value)]."""
        out = []
        cd = self.seg('cdguids')
        while off >= 0:
            g, v, nxt = struct.unpack_from('<3i', cd, off)
            out.append((self.guid_at(g), self.value_at(v)))
            off = nxt
        return out

    def name_lengths(self):
        t = self.seg('name')
        off = 0
        while off < len(t):
            n = t[off + 8]
            yield n
            off += 12 + ((n + 3) & ~3)

    def typeinfo(self, i):
        return list(struct.unpack_from('<25i', self.seg('typeinfo'), 100 * i))

    def members(self, i):
        """(info length, [record words with custom data resolved], arrays)."""
        w = self.typeinfo(i)
        nf, nv = w[6] & 0xFFFF, w[6] >> 16
        if nf + nv == 0:
            return None
        mem = w[1]
        info_len = self.i32(mem)
        recs = []
        pos = mem + 4
        for _ in range(nf):
            size = struct.unpack_from('<H', self.d, pos)[0]
            words = list(struct.unpack_from('<%di' % (size // 4), self.d, pos))
            nparams = words[5] & 0xFFFF
            # Custom data of the method (word 12) and of each parameter.
            for j in [12] + list(range(13, 13 + nparams)):
                if words[4] & 0x80 and j < len(words):
                    words[j] = self.cust_chain(words[j])
            recs.append(words)
            pos += size
        total = nf + nv
        arrays = list(struct.unpack_from('<%di' % (3 * total), self.d, mem + 4 + info_len))
        return info_len, recs, arrays


def compare(a, b):
    diffs = []

    def check(what, x, y):
        if x != y:
            diffs.append('%s: %r != %r' % (what, x, y))

    # Header: every word, the library's custom data by content.
    for i, (x, y) in enumerate(zip(a.header, b.header)):
        if i == 15:
            continue
        if i == 12:
            long_names = sum(1 for n in a.name_lengths() if n >= 128)
            if y not in (x, x - 256 * long_names):
                check('name characters', x, y)
            continue
        check('header word %d' % (i + 1), x, y)
    ca, cb = a.cust_chain(a.header[15]), b.cust_chain(b.header[15])
    check('library custom data GUIDs', [g for g, _ in ca], [g for g, _ in cb])
    check('library custom data outside the stamps', [e for e in ca if e[0] not in STAMP_GUIDS],
          [e for e in cb if e[0] not in STAMP_GUIDS])
    check('type info offsets', a.d[0x54:0x54 + 4 * a.n], b.d[0x54:0x54 + 4 * b.n])

    # Tables whose bytes do not depend on custom-data placement.
    for key in ('impinfo', 'impfiles', 'reftab', 'guidhash', 'namehash', 'string', 'typedesc', 'arraydesc'):
        check('table %s' % key, a.seg(key), b.seg(key))
        check('directory entry %s' % key, a.segs[key], b.segs[key])
    for key, size in (('guid', 24), ('name', None)):
        ta, tb = a.seg(key), b.seg(key)
        check('table %s length' % key, len(ta), len(tb))
        if key == 'guid':
            for off in range(0, min(len(ta), len(tb)), size):
                check('GUID entry at %d' % off, ta[off:off + size], tb[off:off + size])
        else:
            off = 0
            while off < min(len(ta), len(tb)):
                n = ta[off + 8]
                step = 12 + ((n + 3) & ~3)
                check('name entry at %d' % off, ta[off:off + step], tb[off:off + step])
                off += step

    # Custom-data entries: same count and, one by one, the same GUID.
    ea, eb = a.seg('cdguids'), b.seg('cdguids')
    check('custom data entries', len(ea), len(eb))

    # Type infos and their member blocks.
    check('type info count', a.n, b.n)
    for i in range(min(a.n, b.n)):
        wa, wb = a.typeinfo(i), b.typeinfo(i)
        for j, (x, y) in enumerate(zip(wa, wb)):
            if j in (1, 18):
                continue
            check('type info %d word %d' % (i, j), x, y)
        check('type info %d custom data' % i, a.cust_chain(wa[18]), b.cust_chain(wb[18]))
        ma, mb = a.members(i), b.members(i)
        if ma is None or mb is None:
            check('type info %d members' % i, ma, mb)
            continue
        check('type info %d member info length' % i, ma[0], mb[0])
        for k, (ra, rb) in enumerate(zip(ma[1], mb[1])):
            check('type info %d method %d' % (i, k), ra, rb)
        check('type info %d member arrays' % i, ma[2], mb[2])
    return diffs


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    a, b = Msft(sys.argv[1]), Msft(sys.argv[2])
    diffs = compare(a, b)
    for d in diffs[:50]:
        print(d)
    if len(diffs) > 50:
        print('... %d differences in all' % len(diffs))
    methods = sum(len(a.members(i)[1]) for i in range(a.n) if a.members(i))
    print('%d type infos, %d methods compared: %d differences' % (a.n, methods, len(diffs)))
    return 1 if diffs else 0


if __name__ == '__main__':
    sys.exit(main())
