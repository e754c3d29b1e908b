"""Reader for the exposer table (wrappers/exposers/exposers.jsonl).

One JSON object per exposer class, in factory order:
  index       factory index, 1 to 581
  type_name   the Qt type name the type-name factory matches, exactly
  class       <Class>: names <Class>Exposer (and Iwrp_<Class>, wrp_<Class>)
  levels      the wrapper classes AttachInstance builds, as <Class> parts,
              root base first
  attach_as   present only where the class has no AttachInstance body of its
              own: the <Class> of the exposer whose body it uses
"""
import argparse
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'typelib'))
from typelib_data import Library  # noqa: E402,F401


def class_part(type_name):
    """Factory type name -> <Class>: "::" to "_", then any other non-identifier character to "_"."""
    return re.sub(r'[^A-Za-z0-9_]', '_', type_name.replace('::', '_'))


def load(path):
    out = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.strip():
                out.append(json.loads(line))
    return out


def type_names_text(exposers):
    """The factory's list as the frame's tests include it: KVQT_WRAPPER_TYPE(index, name, exposer class)."""
    lines = ['// Generated from exposers.jsonl by exposer_data.py; do not edit.',
             '// KVQT_WRAPPER_TYPE(index, name, exposer class) in factory order; undefined at the end.']
    lines += ['KVQT_WRAPPER_TYPE(%d, u"%s", %sExposer)' % (e['index'], e['type_name'].replace('"', '\\"'), e['class'])
              for e in exposers]
    lines.append('#undef KVQT_WRAPPER_TYPE')
    return '\n'.join(lines) + '\n'


def main():
    ap = argparse.ArgumentParser(description='Writes the type-name list of the exposer table.')
    ap.add_argument('--exposers', required=True)
    ap.add_argument('--type-names', required=True, metavar='OUT', help='the list for the frame\'s tests')
    a = ap.parse_args()
    text = type_names_text(load(a.exposers))
    try:
        with open(a.type_names, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(a.type_names, 'w', encoding='utf-8') as f:
        f.write(text)


if __name__ == '__main__':
    main()
