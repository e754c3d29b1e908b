#!/usr/bin/env python3
"""The checker must notice a damaged description, not only pass a good one."""
import copy
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'typelib'))
import check_typelib  # noqa: E402
from typelib_data import Library  # noqa: E402

DATA = os.path.join(ROOT, 'wrappers', 'typelib', 'ZiZazovuVaru.jsonl')


def find(lib, name):
    return next(m for m in lib.methods() if m['name'] == name)


class CheckerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.good = Library(DATA)

    def damaged(self, damage):
        lib = copy.deepcopy(self.good)
        damage(lib)
        return check_typelib.check(lib)

    def test_good_description_passes(self):
        self.assertEqual(check_typelib.check(self.good), [])

    def test_damage_is_reported(self):
        def swap_dispids(lib):
            a, b = find(lib, 'QColor_alpha'), find(lib, 'QColor_black')
            a['dispid'], b['dispid'] = b['dispid'], a['dispid']

        def retype(lib):
            find(lib, 'QWidget_setEnabled')['params'][0]['type'] = 'VT_INT'

        def drop_method(lib):
            itf = next(i for i in lib.interfaces if i['name'] == 'Iwrp_QPoint')
            itf['method_list'].pop()

        def duplicate_iid(lib):
            lib.interfaces[1]['iid'] = lib.interfaces[0]['iid']

        def case_clash(lib):
            find(lib, 'QWidget_show')['name'] = 'QWIDGET_SHOW'

        def retval_not_last(lib):
            ps = find(lib, 'QByteArray_toInt')['params']
            ps.insert(0, ps.pop())

        cases = {'swap_dispids': (swap_dispids, 'DISPID'), 'retype': (retype, 'parameters VT_'),
                 'drop_method': (drop_method, 'method count'), 'duplicate_iid': (duplicate_iid, 'distinct IIDs'),
                 'case_clash': (case_clash, 'prefix'), 'retval_not_last': (retval_not_last, 'RetPar last')}
        for label, (damage, expected) in cases.items():
            with self.subTest(label):
                failures = self.damaged(damage)
                self.assertTrue(any(expected in f for f in failures), (label, failures))


if __name__ == '__main__':
    unittest.main()
