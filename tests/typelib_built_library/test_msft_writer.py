#!/usr/bin/env python3
"""Tests of the MSFT writer and of the record comparison.

test_msft_writer.py DATA BUILT_TLB WIDL_HALF_TLB
"""
import copy
import os
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'typelib'))
sys.path.insert(0, HERE)
import msft_writer  # noqa: E402
from compare_msft import Msft, compare  # noqa: E402
from typelib_data import Library  # noqa: E402

DATA = BUILT = WIDL_HALF = None

# The 20 pointer descriptors in order of first use, as 16-bit words.
DESCRIPTORS = [
    (26, 0x4000, 24, 0x8000), (26, 0x7FFE, 0, 0), (26, 0x4011, 17, 0x8011), (26, 0x7FFE, 16, 0),
    (26, 0x4003, 3, 0x8003), (26, 0x4009, 9, 0x8009), (26, 0x4003, 22, 0x8003), (26, 0x4013, 23, 0x8013),
    (26, 0x4012, 18, 0x8012), (26, 0x4005, 5, 0x8005), (26, 0x4004, 4, 0x8004), (26, 0x4014, 20, 0x8014),
    (26, 0x4002, 2, 0x8002), (26, 0x4013, 19, 0x8013), (26, 0x4015, 21, 0x8015), (26, 0x7FFE, 64, 0),
    (26, 0x7FFE, 8, 0), (26, 0x7FFE, 48, 0), (26, 0x7FFE, 104, 0), (26, 0x7FFE, 56, 0),
]


def write_temp(image):
    fd, path = tempfile.mkstemp(suffix='.tlb')
    with os.fdopen(fd, 'wb') as f:
        f.write(image)
    return path


class Writer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(BUILT, 'rb') as f:
            cls.built = f.read()
        cls.tlb = Msft(BUILT)

    def test_same_description_gives_the_same_bytes(self):
        # The built file was written at another time: no clock reaches it.
        self.assertEqual(msft_writer.write_library(DATA), self.built)

    def test_tables_and_counts(self):
        self.assertEqual(len(self.built), 1243732, "the library is 1,243,732 bytes")
        m = self.tlb
        h = m.header
        self.assertEqual(h[7], 643)                  # type infos
        self.assertEqual((h[11], h[12]), (8687, 215958))
        self.assertEqual(h[4], 0x41)                 # SYS_WIN32 and the 0x40 bit
        self.assertEqual((h[2], h[3]), (0x0409, 0))
        self.assertEqual(len(m.seg('guid')) // 24, 650)
        self.assertEqual(len(m.seg('cdguids')) // 12, 8678)
        self.assertEqual(m.seg('reftab'), b'')
        self.assertEqual(m.seg('arraydesc'), b'')
        words = [struct.unpack_from('<4H', m.seg('typedesc'), o) for o in range(0, len(m.seg('typedesc')), 8)]
        self.assertEqual(words, DESCRIPTORS)
        # Four values: the three stamps and one shared "Qt".
        values = m.seg('custdata')
        self.assertEqual(values.count(b'Qt'), 1)
        entries = [struct.unpack_from('<3i', m.seg('cdguids'), o) for o in range(0, len(m.seg('cdguids')), 12)]
        self.assertEqual(len({v for _, v, _ in entries}), 4)

    def test_segments_follow_one_another_and_blocks_end_the_file(self):
        m = self.tlb
        order = ['typeinfo', 'guidhash', 'guid', 'impinfo', 'impfiles', 'namehash', 'name', 'string',
                 'typedesc', 'custdata', 'cdguids']
        pos = 0x54 + 4 * 643 + 15 * 16
        for key in order:
            off, size = m.segs[key][:2]
            self.assertEqual(off, pos, key)
            pos += size
        for i in range(643):
            w = m.typeinfo(i)
            self.assertEqual(w[1], pos, 'member block of %d' % i)
            if w[6]:
                pos += 4 + m.i32(w[1]) + 12 * w[6]
        self.assertEqual(pos, len(self.built))

    def test_names_differing_only_in_case_are_refused(self):
        lib = Library(DATA)
        itfs = copy.deepcopy(lib.interfaces[:3])
        itfs[2]['name'] = itfs[0]['name'].lower()
        with self.assertRaisesRegex(ValueError, 'only in case'):
            msft_writer.MsftWriter(lib.library, itfs).build()
        itfs[2]['name'] = 'I' * 256
        with self.assertRaisesRegex(ValueError, 'longer than 255'):
            msft_writer.MsftWriter(lib.library, itfs).build()


class Comparison(unittest.TestCase):
    """The comparison must see a change of one word, and only that."""

    def setUp(self):
        with open(WIDL_HALF, 'rb') as f:
            self.image = bytearray(f.read())
        self.ref = Msft(WIDL_HALF)
        self.paths = []

    def tearDown(self):
        for p in self.paths:
            os.unlink(p)

    def mutated(self, off, value):
        img = bytearray(self.image)
        struct.pack_into('<i', img, off, value)
        path = write_temp(bytes(img))
        self.paths.append(path)
        return Msft(path)

    def test_identical_files_compare_equal(self):
        self.assertEqual(compare(self.ref, self.ref), [])

    def test_a_changed_word_is_reported(self):
        w = self.ref.typeinfo(2)
        first_record = w[1] + 4
        nparams = struct.unpack_from('<H', self.image, first_record + 20)[0]
        size = struct.unpack_from('<H', self.image, first_record)[0]
        flags_of_last = first_record + size - 4
        cases = [
            ('parameter flags', flags_of_last, 1),
            ('vtable offset', first_record + 12, struct.unpack_from('<i', self.image, first_record + 12)[0] + 4),
            ('type flags', self.ref.segs['typeinfo'][0] + 200 + 48, 0x1040),
            ('DISPID', w[1] + 4 + self.ref.i32(w[1]), 0x0D00FFFF),
        ]
        self.assertGreater(nparams, 0)
        for what, off, value in cases:
            with self.subTest(what):
                diffs = compare(self.mutated(off, value), self.ref)
                self.assertEqual(len(diffs), 1, diffs)

    def test_stamp_values_may_differ(self):
        # The time stamp is a 32-bit value inside the custom data table.
        lib_chain = self.ref.header[15]
        cd = self.ref.segs['cdguids'][0]
        time_entry = struct.unpack_from('<3i', self.image, cd + lib_chain)
        self.assertIn(self.ref.guid_at(time_entry[0]), ('DE77BA64-517C-11D1-A2DA-0000F8773CE9',))
        value_off = self.ref.segs['custdata'][0] + time_entry[1]
        self.assertEqual(compare(self.mutated(value_off + 2, 12345), self.ref), [])


if __name__ == '__main__':
    DATA, BUILT, WIDL_HALF = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
