#!/usr/bin/env python3
"""The exposer-table checker finds damage: each case spoils a copy of the
table in one way and expects the checker to object."""
import copy
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'wrappers'))
from check_exposers import check  # noqa: E402
from exposer_data import Library, load  # noqa: E402

EXPOSERS = load(os.path.join(ROOT, 'wrappers', 'exposers', 'exposers.jsonl'))
LIB = Library(os.path.join(ROOT, 'wrappers', 'typelib', 'ZiZazovuVaru.jsonl'))


def by_class(table, cls):
    return next(e for e in table if e['class'] == cls)


def spoil(fn):
    table = copy.deepcopy(EXPOSERS)
    fn(table)
    return check(table, LIB)


class CheckerFindsDamage(unittest.TestCase):
    def test_the_table_as_committed_passes(self):
        self.assertEqual(check(EXPOSERS, LIB), [])

    def test_damage(self):
        cases = {
            'two entries swapped': lambda t: t.__setitem__(slice(5, 7), [t[6], t[5]]),
            'an entry dropped': lambda t: t.pop(100),
            'a type name respelled': lambda t: by_class(t, 'QList_QTextCodec___').update(type_name='QList<QTextCodec*>'),
            'a level dropped from a full chain': lambda t: by_class(t, 'QListView')['levels'].pop(0),
            'a shortened chain made whole': lambda t: by_class(t, 'QSpinBox')['levels'].insert(0, 'QWidget'),
            'levels out of order': lambda t: by_class(t, 'QPushButton')['levels'].reverse(),
            'a level from the other half': lambda t: by_class(t, 'QTimerEvent')['levels'].insert(1, 'QWidget'),
            'a level without a wrapper class': lambda t: by_class(t, 'QWidget')['levels'].insert(0, 'QWorkspace'),
            'the shared body given up': lambda t: by_class(t, 'QWorkspace').pop('attach_as'),
            'a body shared elsewhere': lambda t: by_class(t, 'QFrame').update(attach_as='QWidget', levels=['QWidget']),
            'a chain of seven': lambda t: by_class(t, 'QListWidget')['levels'].insert(0, 'QPainter'),
            'a class name not made by the rule': lambda t: by_class(t, 'QString').update({'class': 'QString_'}),
        }
        for what, fn in cases.items():
            with self.subTest(what):
                self.assertNotEqual(spoil(fn), [], what)


if __name__ == '__main__':
    unittest.main()
