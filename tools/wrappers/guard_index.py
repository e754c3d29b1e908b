"""The index of guard words, read where it is kept.

Each guard word's contract is one line above its declaration in the header of
its section (wrappers/guards/<Section>Guards.h), marked `//:`; the comment at
the top of Guards.h, which includes those headers, lists the words of the
kernel's headers. index_lines() gives both as the comment lines of one index
(`//   Word(args)  what it checks`, continuation lines indented further).
"""
import os
import re


def index_lines(path):
    """The index's lines: the top comment of Guards.h, then the `//:` lines
    of each header of its folder that it includes, as `//` lines."""
    folder = os.path.dirname(path)
    with open(path, encoding='utf-8') as f:
        text = f.read().split('\n')
    lines = []
    for line in text:
        if not line.startswith('//'):
            break
        lines.append(line)
    for line in text:
        m = re.match(r'#include "(\w+\.h)"', line)
        header = os.path.join(folder, m.group(1)) if m else None
        if not header or not os.path.exists(header):
            continue
        with open(header, encoding='utf-8') as f:
            lines += ['//' + l[3:].rstrip('\n') for l in f if l.startswith('//:')]
    return lines
