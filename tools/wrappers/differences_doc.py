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

Both modes also check the prose under each "Refusals" heading: a limit is named as
the guards name it (`kItemText`), not written as a bare figure. A figure of
100 or more (2^24, 2^24 - 1, 16,777,216, 256 MB) equal to the value of a
constant of the guards (wrappers/guards/*.h, as GUARD_LIMITS.md lists them)
is reported with the names to use, unless it follows such a name directly
(`kItemText` (32,767)), stands in code, or is one of FIGURES_KEPT below.
Smaller figures are the guards' step weights or ordinary counts.
"""
import argparse
import collections
import glob
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guard_limits  # noqa: E402
import guard_rules  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
BEGIN = re.compile(r'^<!-- generated: (\w+) -->$')
END = '<!-- end generated -->'
# Classes that no exception table and no base class places.
FAMILY_OF = {
    'QAbstractItemModel': "itemviews", 'QAbstractProxyModel': "itemviews", 'QDirModel': "itemviews",
    'QRegExp': "core", 'QUrl': "core", 'QStringList': "containers",
    'QMovie': "painting", 'QImageReader': "painting", 'QGraphicsTextItem': "painting",
    'QTextFrameFormat': "painting", 'QPlainTextEdit': "painting",
    'QUndoCommand': "widgets", 'QLayoutItem': "widgets", 'QSpacerItem': "widgets",
}


# Figures in the refusals that equal a limit's value and are not that limit:
# the words around each (as the document writes them, its lines joined by a
# space), and why it stays a figure.
FIGURES_KEPT = {
    # What Qt did when it was measured.
    '65,536 asked for all memory': "measured: arg at 65,536 places",
    '2^22 characters each made two held': "measured: a replacement's moves",
    'a text of 2^18 characters held the thread': "measured: a search for the last occurrence",
    '2,048 Hangul syllables': "measured: a normalization",
    '65,536 letters `h` took': "measured: a date format",
    'a million rows before 32,767 held': "measured: rows inserted before others",
    '2^20 rows given 9 columns stalled': "measured: columns added row by row",
    '2^16 rows of 9 columns took': "measured: rows sized to their contents",
    '2^16 rows of 3 columns, or 1000 rows of 500, pass': "measured: rows sized to their contents",
    '16,777,216 labels held the GUI thread': "measured: header sections sized to contents",
    'past some 65,536 pixels the layout': "measured: frames at a negative height",
    'read up to 2 GB': "measured: an image file without end",
    '4 by 1,048,576 image scaled smoothly to 2 by 524,288': "measured: a smooth scale",
    # Texts a guard refuses, as examples.
    'along 16,384 `x`s': "an example of a refused search",
    'along 65,536 `a`s': "an example of a refused search",
    # Qt's own figures.
    'each batch of 1,024 occurrences': "Qt's batch of replacements",
    'fixed point (+-2^25 pixels)': "Qt's 26.6 fixed point",
    "side times 16,384 plus the source's": "Qt's weights of a smooth scale",
    'for a range of 2^31': "Qt's range in 32 bits",
    # Bounds the rules, tables and members write as figures (no constant names them).
    '65,536 characters of paths': "the library paths' rule",
    'a path past 1,048,576 characters': "the file model's path rule",
    'longer than 1,024 characters (Qt lays it out with each value': "the spin boxes' texts rule",
    'longer than 2^20 rows or take more than': "ListRows",
    'a file name of 4,096 characters or more': "the file names' rule (the system's longest path)",
    'more than 65,536 tiles': "the tiled pixmap's exception line",
    'stretch 65,536 times or more': "SourceSteps (Qt's 16 bits of fraction)",
    'of more than 4,096 cells: `E_INVALIDARG`, as Qt lays each': "the text tables' members",
    'on its character, 4,096) / 256': "LaidOutText's weight of combining marks",
    'within the first 4,096 cells walked': "the model indexes' walk (the kernel's)",
    # Bounds that follow from a named limit.
    '65,536 or more (the memory budget at 4,096 bytes a column': "kMemoryBudget at 4,096 bytes a column",
    'past 2^20 rows (the memory budget at 256 bytes a row': "kMemoryBudget at 256 bytes a row",
    'any single run up to 32,768 characters': "a run whose square is kLayoutWork",
    'one run of more than 32,768 characters': "a run whose square is kLayoutWork",
}
SMALLEST_CHECKED = 100
FIGURE = re.compile(r'(?<![\w.^])(2\^(\d+)(?: ?- ?1(?!\d|,\d))?|\d{1,3}(?:,\d{3})+|\d+)(?: ?([KMG]B)\b)?(?![\w^]|[.,]\d)')
NAMED_BEFORE = re.compile(r'`(k\w+)`(?:\]\([^)]*\))?[\s(,:=]{1,4}(?:\+-|±)?$')


def limit_values(guards_dir):
    """value -> the names of the guards' constants that have it."""
    known, out = {}, collections.defaultdict(list)
    for _, path in guard_limits.sections(guards_dir):
        for name, value, _ in guard_limits.constants(path, known):
            out[value].append(name)
    return out


def figure_value(m):
    text, power, unit = m.group(1), m.group(2), m.group(3)
    if power:
        value = (1 << int(power)) - (1 if text.replace(' ', '').endswith('-1') else 0)
    else:
        value = int(text.replace(',', ''))
    return value << {None: 0, 'KB': 10, 'MB': 20, 'GB': 30}[unit]


def refusal_sections(lines):
    """(first line number, lines) of each "Refusals" part, to its family's next part."""
    out, start = [], None
    for i, line in enumerate(lines + ['## '], 1):
        if start is not None and re.match(r'#{2,3} ', line):
            out.append((start, lines[start - 1:i - 1]))
            start = None
        if line.strip() == '### Refusals':
            start = i
    return out


def joined(start, lines):
    """The lines as one text, each run of white space one space; the line of each place."""
    text, line_of = [], []
    for n, line in enumerate(lines, start):
        for word in line.split():
            if text:
                text.append(' ')
                line_of.append(n)
            text.append(word)
            line_of.extend([n] * len(word))
    return ''.join(text), line_of


def bare_limits(doc_text, values, doc_name):
    """Each bare figure of a limit in the refusals; the kept figures not met."""
    found, met = [], set()
    for start, lines in refusal_sections(doc_text.split('\n')):
        text, line_of = joined(start, lines)
        # Code and link targets hold no figures of the prose.
        plain = re.sub(r'`[^`]*`|\]\([^)]*\)', lambda m: m.group(0)[0] + ' ' * (len(m.group(0)) - 2) + m.group(0)[-1],
                       text)
        kept = [(k, i, i + len(k)) for k in FIGURES_KEPT for i in [m.start() for m in re.finditer(re.escape(k), text)]]
        for m in FIGURE.finditer(plain):
            value = figure_value(m)
            if value < SMALLEST_CHECKED or value not in values:
                continue
            named = NAMED_BEFORE.search(text[max(0, m.start() - 100):m.start()])
            if named and named.group(1) in values[value]:
                continue
            around = [k for k, i, j in kept if i <= m.start() and m.end() <= j]
            if around:
                met.update(around)
                continue
            found.append('%s:%d: %s is a limit the guards name: write %s' % (
                doc_name, line_of[m.start()], m.group(0), ' or '.join('`%s`' % n for n in values[value])))
    return found, sorted(set(FIGURES_KEPT) - met)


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
    bare, unmet = bare_limits(text, limit_values(os.path.dirname(os.path.abspath(a.guards))), a.doc)
    for line in bare:
        print(line)
    for kept in unmet:
        print('FIGURES_KEPT names words no refusal holds: %r' % kept)
    status = 1 if bare or unmet else 0
    if a.check:
        if text != current:
            print('%s is not current: python3 tools/wrappers/differences_doc.py --doc %s' % (a.doc, a.doc))
            return 1
        return status
    with open(a.doc, 'w', encoding='utf-8') as f:
        f.write(text)
    return status


if __name__ == '__main__':
    sys.exit(main())
