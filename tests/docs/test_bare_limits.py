#!/usr/bin/env python3
"""The differences document's check of its refusals: a figure equal to a
guard limit's value is reported with the names to use, unless that name
stands before it, the figure is code, or FIGURES_KEPT keeps it."""
import os
import sys
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools', 'wrappers'))
import differences_doc  # noqa: E402

VALUES = differences_doc.limit_values(os.path.join(ROOT, 'wrappers', 'guards'))


def found(refusal, part='Refusals'):
    doc = '# D\n\n## F\n\n### %s\n\n- %s\n\n### Rule rows by guard word\n\n- past 2^24.\n' % (part, refusal)
    return differences_doc.bare_limits(doc, VALUES, 'd.md')[0]


class BareLimits(unittest.TestCase):
    def test_reported(self):
        cases = {
            'past 32,767 characters': ['32,767', '`kWidgetText` or `kItemText`'],
            'past 32767 characters': ['32767', '`kItemText`'],
            'past 2^24 - 1': ['2^24 - 1', '`kCoordinateMax`'],
            'past 2^24 - 1,000': ['2^24 ', '`kTextElements`'],
            'past +-16,777,215': ['16,777,215', '`kCoordinateMax`'],
            'past the 256 MB budget': ['256 MB', '`kMemoryBudget`'],
            'past 2^24 elements': ['2^24 ', '`kTextElements`'],
            'across\n  lines past 2^20 dashes': ['d.md:8: 2^20', '`kMaxDashes`'],
            'after another name: `kTextElements` (32,767)': ['32,767', '`kItemText`'],
        }
        for text, words in cases.items():
            with self.subTest(text):
                lines = found(text)
                self.assertEqual(len(lines), 1, lines)
                for word in words:
                    self.assertIn(word, lines[0])

    def test_passed(self):
        for text in ('past `kItemText` (32,767) characters', 'past +-`kCoordinateMax` (16,777,215)',
                     'past [`kMemoryBudget`](guards/GUARD_LIMITS.md), 256 MB',
                     'the figure in code: `32767`', 'below the smallest checked: 88 bytes',
                     'no limit has it: 2^31 - 1, 1,000', 'a decimal: 2.4 s, 1.5 GB',
                     'a name: QString_indexOf_2', 'kept: ' + next(iter(differences_doc.FIGURES_KEPT))):
            with self.subTest(text):
                self.assertEqual(found(text), [])
        self.assertEqual(found('past 32,767', part='Qt 5 differences'), [])

    def test_kept_figures_the_document_lacks_are_named(self):
        doc = '## F\n\n### Refusals\n\n- nothing.\n'
        self.assertEqual(differences_doc.bare_limits(doc, VALUES, 'd.md')[1], sorted(differences_doc.FIGURES_KEPT))


if __name__ == '__main__':
    unittest.main()
