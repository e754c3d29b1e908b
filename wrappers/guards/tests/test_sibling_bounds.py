#!/usr/bin/env python3
"""The overloads of one Qt method carry the same long-text bounds: a search
bounded for a byte array is bounded for a narrow text too (QByteArray's count
of a const char * searched for hours while its QByteArray sibling was
refused at once). Usage: test_sibling_bounds.py --generated DIR (the folder
of the generated sources, whose member_guards.tsv the build made)."""
import argparse
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'wrappers'))
import check_sibling_bounds as check  # noqa: E402
from check_sibling_bounds import Guard, Param  # noqa: E402

GENERATED = None


def member(params, *guards):
    return [Param(i, name, t) for i, (t, name) in enumerate(params)], [Guard(p, g) for p, g in guards]


class SiblingBounds(unittest.TestCase):
    words = check.bound_words()

    def missing(self, siblings):
        return [(m, o, lacking) for m, _, o, lacking in check.missing(siblings, self.words)]

    def test_a_sibling_without_its_brothers_bound_is_found(self):
        # QByteArray's count as it was: the byte array's needle bounded, the narrow text's not.
        siblings = {
            'count_2': member([('const QByteArray &', 'a')], (0, '(Require(!@.isEmpty(), "empty"), Sought(s, @))')),
            'count_3': member([('char', 'c')]),
            'count_4': member([('const char *', 'a')], (0, 'Require(*NotNull(Chars(@)) != 0, "empty")')),
        }
        self.assertEqual(self.missing(siblings), [('count_2', 'count_4', ['Sought'])])
        siblings['count_4'][1].append(Guard(0, 'Sought(s, AsBytes(@))'))
        self.assertEqual(self.missing(siblings), [])

    def test_texts_of_any_class_are_one_kind_and_numbers_go_by_name(self):
        siblings = {
            'indexOf': member([('const QString &', 's'), ('int', 'from')]),
            'indexOf_3': member([('const QByteArray &', 'a'), ('int', 'from')], (0, 'SoughtFirst(s, @, {from})')),
            # A size grown to is no first index of a range filled.
            'fill': member([('bool', 'val'), ('int', 'first'), ('int', 'last')]),
            'fill_2': member([('bool', 'val'), ('int', 'size')], (1, 'TextLength((qint64(@) + 7) / 8)')),
        }
        self.assertEqual(self.missing(siblings), [('indexOf_3', 'indexOf', ['SoughtFirst'])])

    def test_a_bound_belongs_to_the_first_argument_it_reads(self):
        # An exception line's search of a0 from a1 is a0's: a character's sibling needs none.
        siblings = {
            'lastIndexOf_2': member([('const char *', 'c'), ('int', 'from')], (0, 'Chars(a0)'),
                                    (1, 'SoughtLast(s, QByteArray(Chars(a0)), a1)')),
            'lastIndexOf_4': member([('char', 'c'), ('int', 'from')]),
        }
        self.assertEqual(self.missing(siblings), [])
        # A rule on a text read at a place named before it belongs to that place.
        siblings = {
            'replace_7': member([('int', 'index'), ('int', 'len'), ('const char *', 's')],
                                (2, 'Spliced(s.size(), {index}, {len}, TextSize(@))')),
            'replace_9': member([('int', 'index'), ('int', 'len'), ('const QByteArray &', 's')]),
        }
        self.assertEqual(self.missing(siblings), [('replace_7', 'replace_9', ['Spliced'])])

    def test_a_bound_of_the_instance_holds_for_every_sibling(self):
        siblings = {
            'arg': member([('const QString &', 'a1'), ('const QString &', 'a2')], (-1, 'ArgResult(s, {*})')),
            'arg_20': member([('int', 'a'), ('int', 'fieldWidth'), ('int', 'base'), ('const QChar &', 'fillChar')]),
        }
        self.assertEqual(self.missing(siblings), [('arg', 'arg_20', ['ArgResult'])])

    def test_the_generated_guards(self):
        if not GENERATED:
            self.skipTest('no --generated folder given')
        found = check.faults(os.path.join(ROOT, 'wrappers', 'typelib', 'ZiZazovuVaru.jsonl'),
                             os.path.join(GENERATED, 'member_guards.tsv'), self.words)
        self.assertEqual(found, [])


if __name__ == '__main__':
    ap = argparse.ArgumentParser()
    ap.add_argument('--generated')
    a, rest = ap.parse_known_args()
    GENERATED = a.generated
    unittest.main(argv=[sys.argv[0]] + rest)
