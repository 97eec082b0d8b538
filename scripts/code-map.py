#!/usr/bin/env python3
"""Writes CODE-MAP.md: one line per module, from the first sentence of its header comment.
With --check it writes nothing and fails, naming the difference, when CODE-MAP.md is not what
it would write. Usage: code-map.py [--check] (in the tree's root)"""
import difflib
import os
import re
import subprocess
import sys

# The C++ and the scripts outside the tests, benchmarks and fuzz targets; the web page's
# JavaScript everywhere, its tests among them.
LISTED = re.compile(r'\.(h|cpp|js|mjs|py|sh)$')
HARNESS = re.compile(r'/(tests|bench|fuzz)/')
SCRIPT_COMMENT = re.compile(r'\.(py|sh)$')


def listed(path):
    return LISTED.search(path) and (path.endswith(('.js', '.mjs')) or not HARNESS.search(path))


def header_lines(path):
    """The header comment's lines: `// ` lines (C++, JavaScript), or after a #! line the `# `
    lines or the docstring of a script."""
    lines = open(path, encoding='utf-8').read().split('\n')
    if SCRIPT_COMMENT.search(path):
        if lines and lines[0].startswith('#!'):
            lines = lines[1:]
        if lines and lines[0].startswith('"""'):
            docstring = '\n'.join(lines)[3:].split('"""')[0]
            return docstring.split('\n')
        comment = re.compile(r'^#( |$)')
        skip = re.compile(r'^$')
    else:
        comment = re.compile(r'^// ')
        skip = re.compile(r'^(#|$)')
    found = []
    for line in lines:
        if comment.match(line):
            found.append(comment.sub('', line))
        elif found or not skip.match(line):
            break
    return found


def first_sentence(path):
    text = ' '.join(line.strip() for line in header_lines(path)).strip()
    match = re.match(r'(.+?\.)(\s|$)', text)
    return match.group(1) if match else text


def code_map():
    files = subprocess.run(['git', 'ls-files'], capture_output=True, text=True, check=True).stdout.split()
    modules = {}
    for f in filter(listed, files):
        modules.setdefault(re.sub(r'\.(h|cpp)$', '', f), []).append(f)
    out = ['# Code map', '',
           'One line per module (header and source together): the C++, the web page\'s JavaScript and',
           'the scripts. Tests are in each directory\'s `tests/`, benchmarks in `bench/`, fuzz targets in',
           '`fuzz/`; of those only the web page\'s are listed. Made by `scripts/code-map.py`.']
    current = None
    for base in sorted(modules, key=lambda b: (os.path.dirname(b), b)):
        directory = os.path.dirname(base)
        if directory != current:
            out += ['', '## ' + directory + '/', '']
            current = directory
        paths = sorted(modules[base], key=lambda p: not p.endswith('.h'))
        description = next((d for d in map(first_sentence, paths) if d), '')
        out.append(f'- `{os.path.basename(base)}`: {description}')
    return '\n'.join(out) + '\n'


def main():
    wanted = code_map()
    if sys.argv[1:] == ['--check']:
        with open('CODE-MAP.md', encoding='utf-8') as f:
            present = f.read()
        if present == wanted:
            return 0
        sys.stdout.writelines(difflib.unified_diff(present.splitlines(True), wanted.splitlines(True),
                                                   'CODE-MAP.md', 'CODE-MAP.md as scripts/code-map.py writes it'))
        print('CODE-MAP.md is out of date: run python3 scripts/code-map.py')
        return 1
    if sys.argv[1:]:
        print('usage: ' + __doc__.split('Usage: ')[1], file=sys.stderr)
        return 2
    new = 'CODE-MAP.md.new'
    with open(new, 'w', encoding='utf-8') as f:
        f.write(wanted)
    os.replace(new, 'CODE-MAP.md')
    return 0


if __name__ == '__main__':
    sys.exit(main())
