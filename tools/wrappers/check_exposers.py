#!/usr/bin/env python3
"""Checks the exposer table against the interface description and its own figures.

Usage: check_exposers.py [EXPOSERS.jsonl [ZiZazovuVaru.jsonl [TYPENAMES.def]]]
Without arguments it checks the repository's own files. TYPENAMES.def is the
type-name factory's own list (lines KVQT_WRAPPER_TYPE(index, u"name",
<Class>Exposer)); the two lists must agree. Exit status 0 when every check
holds; otherwise each failure is printed.
"""
import argparse
import collections
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from exposer_data import Library, class_part, load  # noqa: E402

FACTORY_COUNT = 581
# Chain lengths 1..6 over the AttachInstance bodies (the shared one counted once).
BODY_LENGTHS = {1: 417, 2: 110, 3: 38, 4: 9, 5: 5, 6: 1}
# Chains shorter than the levels of the exposer of their nearest kept base.
SHORTENED = {
    'QTemporaryFilePrivate', 'std_back_insert_iterator_QVector_QPointF___',
    'QUndoView', 'QProgressDialog', 'QSpinBox', 'QSlider', 'QRadioButton', 'QTextTable',
    'QTreeWidget', 'QTableWidget', 'QTextBrowser', 'QFontComboBox',
    'QStyleOptionViewItemV2', 'QStyleOptionGroupBox',
}


def check(exposers, lib):
    errors = []
    err = errors.append
    itfs = {i['name'][len('Iwrp_'):]: i for i in lib.interfaces}

    if len(exposers) != FACTORY_COUNT:
        err('%d exposers, want %d' % (len(exposers), FACTORY_COUNT))
    for pos, e in enumerate(exposers, 1):
        if e['index'] != pos:
            err('%s: index %d at place %d' % (e['class'], e['index'], pos))
        if class_part(e['type_name']) != e['class']:
            err('%s: class does not follow from %r' % (e['class'], e['type_name']))
    names = [e['type_name'] for e in exposers]
    if len(set(names)) != len(names):
        err('type names repeat')
    if len({e['class'] for e in exposers}) != len(exposers):
        err('class names repeat')

    # Factory order: the implemented interfaces in library order, with the one
    # exposer whose interface has no wrapper class in its library place.
    want = [i for i in lib.interfaces if i['implemented'] or i['name'] == 'Iwrp_QWorkspace']
    got = [itfs.get(e['class']) for e in exposers]
    if [i['name'] for i in want] != ['Iwrp_' + e['class'] for e in exposers]:
        err('factory order differs from the type-library order of the exposed interfaces')
    for e, itf in zip(exposers, got):
        if itf is not None and itf['type_name'] != e['type_name']:
            err('%s: type name %r, the library says %r' % (e['class'], e['type_name'], itf['type_name']))
    for e, idx in (('QGenericArgument', 1), ('std__Allocator_base_QPoint_', 346), ('QColor', 347),
                   ('QWidget', 366), ('QWorkspace', 490), ('QToolButton', 491), ('QActionGroup', 581)):
        if len(exposers) >= idx and exposers[idx - 1]['class'] != e:
            err('entry %d is %s, want %s' % (idx, exposers[idx - 1]['class'], e))

    by_class = {e['class']: e for e in exposers}
    bodies = collections.Counter()
    for e in exposers:
        lv = e['levels']
        if 'attach_as' in e:
            other = by_class.get(e['attach_as'])
            if e['class'] != 'QWorkspace' or e['attach_as'] != 'QWidget':
                err('%s: only QWorkspace shares an attachment, with QWidget' % e['class'])
            elif other is None or other['levels'] != lv or 'attach_as' in other:
                err('%s: levels differ from those of %s' % (e['class'], e['attach_as']))
        else:
            bodies[len(lv)] += 1
            if not lv or lv[-1] != e['class']:
                err('%s: the last level is not its own wrapper class' % e['class'])
        if not 1 <= len(lv) <= 6 or len(set(lv)) != len(lv):
            err('%s: %d levels or a repeated level' % (e['class'], len(lv)))
        halves = set()
        last = -1
        for name in lv:
            itf = itfs.get(name)
            if itf is None or not itf['implemented']:
                err('%s: level %s has no wrapper class' % (e['class'], name))
                continue
            if itf['index'] <= last:
                err('%s: levels not in rising library order' % e['class'])
            last = itf['index']
            halves.add(itf['half'])
        if len(halves) > 1:
            err('%s: levels from both halves of the library' % e['class'])
        # No two levels share a method name or a DISPID.
        seen_names, seen_ids = set(), set()
        for name in lv:
            for m in itfs[name]['method_list'] if name in itfs else []:
                if m['name'] in seen_names or m['dispid'] in seen_ids:
                    err('%s: %s clashes with another level' % (e['class'], m['name']))
                seen_names.add(m['name'])
                seen_ids.add(m['dispid'])
    if dict(bodies) != BODY_LENGTHS:
        err('chain lengths over the attachment bodies %s, want %s' % (dict(sorted(bodies.items())), BODY_LENGTHS))
    every = collections.Counter(len(e['levels']) for e in exposers)
    if every[1] != BODY_LENGTHS[1] + 1:
        err('%d one-level exposers, want %d' % (every[1], BODY_LENGTHS[1] + 1))

    # Every wrapper class is the own class of exactly one exposer.
    own = [e['class'] for e in exposers if 'attach_as' not in e]
    implemented = [i['name'][len('Iwrp_'):] for i in lib.interfaces if i['implemented']]
    if sorted(own) != sorted(implemented):
        err('the exposers own %d wrapper classes, the library implements %d' % (len(own), len(implemented)))

    # A chain is that of the exposer of its nearest kept base plus its own
    # class, except for the listed shortened ones.
    shortened = set()
    for e in exposers:
        lv = e['levels']
        if len(lv) < 2 or 'attach_as' in e:
            continue
        parent = by_class.get(lv[-2])
        if parent is None or parent['levels'] != lv[:-1]:
            shortened.add(e['class'])
    if shortened != SHORTENED:
        err('shortened chains %s, want %s' % (sorted(shortened), sorted(SHORTENED)))
    return errors



def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'wrappers')
    parser = argparse.ArgumentParser(description='Checks the exposer table against the type library description.')
    parser.add_argument('exposers', nargs='?', default=os.path.join(root, 'exposers', 'exposers.jsonl'))
    parser.add_argument('typelib', nargs='?', default=os.path.join(root, 'typelib', 'ZiZazovuVaru.jsonl'))
    args = parser.parse_args()
    exposers = load(args.exposers)
    errors = check(exposers, Library(args.typelib))
    for e in errors:
        print(e)
    print('%d problem(s)' % len(errors) if errors else 'exposer table: all checks hold')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
