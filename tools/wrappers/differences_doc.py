#!/usr/bin/env python3
"""Writes the generated parts of wrappers/QT5_DIFFERENCES_AND_GUARDS.md: for
each family of classes, the rows of the guard rules that refuse its members,
by guard word.

Usage: differences_doc.py [--rules wrappers/guards/guards.rules]
                          [--guards wrappers/guards/Guards.h]
                          [--families wrappers/classes] [--exposers wrappers/exposers/exposers.jsonl]
                          --doc wrappers/QT5_DIFFERENCES_AND_GUARDS.md [--check]

The document is written by hand between its generated parts, each between
`<!-- generated: <family> -->` and `<!-- end generated -->`; this rewrites only
those. A row belongs to the family of the first class it names: the family
whose exception tables (<families>/<family>/*.exceptions) name most members of
that class, else the family of its nearest base class (the exposers' level
chains), else FAMILY_OF below; a row for every class (`*`) to `everywhere`.
--check compares instead of writing: exit status 1 while the parts are not
current.
"""
import argparse
import collections
import glob
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guard_rules  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
BEGIN = re.compile(r'^<!-- generated: (\w+) -->$')
END = '<!-- end generated -->'
# Classes that no exception table and no base class places.
FAMILY_OF = {
    'QAbstractItemModel': 'itemviews', 'QAbstractProxyModel': 'itemviews', 'QDirModel': 'itemviews',
    'QRegExp': 'core', 'QUrl': 'core', 'QStringList': 'containers',
    'QMovie': 'painting', 'QImageReader': 'painting', 'QGraphicsTextItem': 'painting',
    'QTextFrameFormat': 'painting', 'QPlainTextEdit': 'painting',
    'QUndoCommand': 'widgets', 'QLayoutItem': 'widgets', 'QSpacerItem': 'widgets',
}


def class_families(families, exposers):
    """class -> family, from the exception tables and the exposers' chains."""
    counts = collections.defaultdict(collections.Counter)
    for path in glob.glob(os.path.join(families, '*', '*.exceptions')):
        family = os.path.basename(os.path.dirname(path))
        with open(path, encoding='utf-8') as f:
            for line in f:
                m = re.match(r'(Q\w+?)_', line)
                if m:
                    counts[m.group(1)][family] += 1
    found = {c: n.most_common(1)[0][0] for c, n in counts.items()}
    with open(exposers, encoding='utf-8') as f:
        chains = {e['class']: e['levels'] for e in map(json.loads, filter(str.strip, f))}
    out = dict(FAMILY_OF)
    for cls, levels in chains.items():
        for level in reversed(levels):
            if level in found:
                out.setdefault(cls, found[level])
                break
    out.update(found)
    return out


def family_of(rule, families):
    if not rule.classes:
        return 'everywhere'
    first = re.sub(r'<.*', '', rule.classes[0])
    if rule.classes[0].endswith('<*>') or first in ('QList', 'QVector', 'QMap', 'QHash', 'QSet'):
        return 'containers'
    return families.get(first, FAMILY_OF.get(first))


def listing(rules, words, families, rules_name):
    """family -> the lines of its generated part."""
    by_family = collections.defaultdict(lambda: collections.defaultdict(list))
    unplaced = []
    for rule in rules:
        if rule.guard.lstrip('+') == '-':
            continue
        family = family_of(rule, families)
        if not family:
            unplaced.append(rule.where)
            continue
        used = [w for w in dict.fromkeys(re.findall(r'\b([A-Z]\w*)(?:<[^>()]*>)?\(', rule.guard)) if w in words]
        for word in used or ['(a statement of its own)']:
            by_family[family][word].append(rule)
    if unplaced:
        raise SystemExit('no family for the rows ' + ', '.join(unplaced) + ': add their class to FAMILY_OF')
    out = {}
    for family, by_word in by_family.items():
        lines = ['Made from `%s` (rows by line; each gives its reason above it).' % rules_name, '',
                 '| guard word | rows | what it guards (class: members (parameter)) |', '| --- | --- | --- |']
        for word in sorted(by_word, key=str.lower):
            rows = by_word[word]
            nos = ', '.join(r.where.rsplit(':', 1)[1] for r in rows)
            guarded = collections.OrderedDict()
            for r in rows:
                cls = '`%s`' % ', '.join(r.classes) if r.classes else 'every class'
                param = ':'.join(filter(None, (r.names, r.ptype)))
                what = ', '.join(r.members) if r.members else 'every member'
                guarded.setdefault(cls, [])
                item = '%s (%s)' % (what, param) if param else what
                if item not in guarded[cls]:
                    guarded[cls].append(item)
            text = '; '.join('%s: %s' % (c, '; '.join(m)) for c, m in guarded.items())
            shown = word if word.startswith('(') else '`%s`' % word
            lines.append('| %s | %s | %s |' % (shown, nos, text.replace('|', '\\|')))
        out[family] = lines
    return out


def rewrite(doc_text, parts):
    """The document with each generated part replaced; the families it lacks."""
    out, lines, seen = [], doc_text.split('\n'), set()
    i = 0
    while i < len(lines):
        m = BEGIN.match(lines[i])
        out.append(lines[i])
        i += 1
        if not m:
            continue
        family = m.group(1)
        seen.add(family)
        while i < len(lines) and lines[i] != END:
            i += 1
        if i == len(lines):
            raise SystemExit('generated part %s has no end line' % family)
        out += parts.get(family, ['No rule row guards this family.'])
        out.append(END)
        i += 1
    return '\n'.join(out), sorted(set(parts) - seen)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--rules', default=os.path.join(ROOT, 'wrappers', 'guards', 'guards.rules'))
    ap.add_argument('--guards', default=os.path.join(ROOT, 'wrappers', 'guards', 'Guards.h'))
    ap.add_argument('--families', default=os.path.join(ROOT, 'wrappers', 'classes'))
    ap.add_argument('--exposers', default=os.path.join(ROOT, 'wrappers', 'exposers', 'exposers.jsonl'))
    ap.add_argument('--doc', required=True)
    ap.add_argument('--check', action='store_true', help='compare with --doc instead of writing it')
    a = ap.parse_args()
    rules = guard_rules.load_rules(a.rules)
    parts = listing(rules, guard_rules.guard_words(a.guards), class_families(a.families, a.exposers),
                    os.path.relpath(os.path.abspath(a.rules), os.path.abspath(ROOT)).replace(os.sep, '/'))
    with open(a.doc, encoding='utf-8') as f:
        current = f.read()
    text, missing = rewrite(current, parts)
    if missing:
        print('%s has no generated part for: %s' % (a.doc, ', '.join(missing)))
        return 1
    if a.check:
        if text != current:
            print('%s is not current: python3 tools/wrappers/differences_doc.py --doc %s' % (a.doc, a.doc))
            return 1
        return 0
    with open(a.doc, 'w', encoding='utf-8') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
