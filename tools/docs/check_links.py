#!/usr/bin/env python3
"""Checks the relative links of Markdown documents: each names a file that
exists and, with '#anchor', a heading of that file (GitHub's anchors).

    check_links.py [--md-only] FILE.md...

--md-only checks only links to .md files (an installed kit holds the
documents, not the sources they point into)."""
import re
import sys
from pathlib import Path

LINK = re.compile(r'\]\(([^)\s]+)\)')


def anchors(path):
    names, seen = set(), {}
    fenced = False
    for line in path.read_text(encoding='utf-8').splitlines():
        if line.startswith('```'):
            fenced = not fenced
        m = None if fenced else re.match(r'#{1,6} +(.*?) *#*$', line)
        if not m:
            continue
        slug = re.sub(r'[^\w\- ]', '', m.group(1).lower()).replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        names.add(slug if n == 0 else f'{slug}-{n}')
    return names


def main(argv):
    md_only = '--md-only' in argv
    files = [Path(a) for a in argv if a != '--md-only']
    faults = []
    for doc in files:
        text = re.sub(r'`[^`\n]*`', '', doc.read_text(encoding='utf-8'))
        for target in LINK.findall(text):
            if re.match(r'[a-z]+:', target):
                continue
            name, _, anchor = target.partition('#')
            dest = (doc.parent / name).resolve() if name else doc.resolve()
            if md_only and dest.suffix != '.md':
                continue
            if not dest.exists():
                faults.append(f'{doc}: link to {target}: no such file')
            elif anchor and anchor not in anchors(dest):
                faults.append(f'{doc}: link to {target}: no such heading in {dest.name}')
    for f in faults:
        print(f, file=sys.stderr)
    print(f'{len(files)} document(s), {len(faults)} broken link(s)')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
