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
