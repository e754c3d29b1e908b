#!/usr/bin/env python3
"""Every check of the rules and exception tables says why it refuses: the
generator stops at a Require with neither words nor a bound it names."""
import glob
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'wrappers'))
import guard_rules  # noqa: E402
from gen_wrappers import read_table  # noqa: E402

CLASSES = os.path.join(ROOT, 'wrappers', 'classes')


class UnsaidChecks(unittest.TestCase):
    def test_found(self):
        cases = {
            'Require(a0)': ['Require(a0)'],
            'an HRESULT is no reason': (
                '(Require(a0 && a1, E_POINTER), s.map(a0, a1))', ['Require(a0 && a1, E_POINTER)']),
            'a string inside the condition is no reason': (
                'Require(s.inherits("QMenu"))', ['Require(s.inherits("QMenu"))']),
            'the check beside a bound': ('Require(@ <= 5 && s.ok())', ['Require(s.ok())']),
            'a bound inside ||': ('Require(s.ok() || @ < s.size())', ['Require(s.ok() || @ < s.size())']),
            'inside a lambda': (
                's.f([&] { Require(s.ok()); return 1; }())', ['Require(s.ok())']),
        }
        for what, case in cases.items():
            text, expected = (what, case) if isinstance(case, list) else case
            with self.subTest(what):
                self.assertEqual(guard_rules.unsaid(text), expected)
                with self.assertRaises(SystemExit):
                    guard_rules.unsaid_checks(text, 'x.exceptions:1')

    def test_said(self):
        for text in ('Require(a0, "the list is empty")',
                     'Require(a0 && a1, E_POINTER, "a pointer is null")',
                     'Require(SUCCEEDED(hr), hr, hr == E_INVALIDARG ? "destroyed" : "unreachable")',
                     'Require(@ <= 2000)',
                     'Require(@ >= 0 && qint64(@) + {n} <= s.size())',
                     '(void)(s.direct() || (Require(a0 < uint(s.size())), true))',
                     'NotRequire(a0)'):
            with self.subTest(text):
                self.assertEqual(guard_rules.unsaid(text), [])

    def test_the_committed_rules_and_tables_say_why(self):
        rules = guard_rules.load_rules(os.path.join(ROOT, 'wrappers', 'guards', 'guards.rules'))
        self.assertTrue(rules)
        lines = read_table(sorted(glob.glob(os.path.join(CLASSES, '*', '*.exceptions'))),
                           ['call', 'hand', 'skip', 'gui'])
        unsaid = {where: guard_rules.unsaid(text) for kind, text, where in lines.values() if kind in ('call', 'gui')}
        self.assertEqual({w: u for w, u in unsaid.items() if u}, {})


if __name__ == '__main__':
    unittest.main()
