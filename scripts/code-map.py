#!/usr/bin/env python3
"""Writes CODE-MAP.md: one line per module, from the first sentence of its header comment."""
import os
import re
import subprocess

files = subprocess.run(['git', 'ls-files'], capture_output=True, text=True, check=True).stdout.split()
files = [f for f in files if re.search(r'\.(h|cpp)$', f) and not re.search(r'/(tests|bench|fuzz)/', f)]
modules = {}
for f in files:
    modules.setdefault(re.sub(r'\.(h|cpp)$', '', f), []).append(f)


def first_sentence(path):
    lines = []
    for line in open(path, encoding='utf-8'):
        if line.startswith('// '):
            lines.append(line[3:].strip())
        elif lines or not (line.startswith('#') or not line.strip()):
            break
    text = ' '.join(lines)
    match = re.match(r'(.+?\.)(\s|$)', text)
    return match.group(1) if match else text


out = ['# Code map', '',
       'One line per module (header and source together). Tests are in each directory\'s `tests/`,',
       'benchmarks in `bench/`, fuzz targets in `fuzz/`. Made by `scripts/code-map.py`.']
current = None
for base in sorted(modules, key=lambda b: (os.path.dirname(b), b)):
    directory = os.path.dirname(base)
    if directory != current:
        out += ['', '## ' + directory + '/', '']
        current = directory
    paths = sorted(modules[base], key=lambda p: not p.endswith('.h'))
    description = next((d for d in map(first_sentence, paths) if d), '')
    out.append(f'- `{os.path.basename(base)}`: {description}')
open('CODE-MAP.md', 'w', encoding='utf-8').write('\n'.join(out) + '\n')
