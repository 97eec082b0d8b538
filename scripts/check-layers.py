#!/usr/bin/env python3
"""Fails when the magazine's code reaches the PC model's inside: a file of shell/, screen/,
soundsetup/ or music/ (tests, benchmarks and fuzz targets aside) that includes, directly or
through the headers it includes, anything of platform/pc/, platform/testing/, the
front-ends, the app or the tools. The magazine sees the model only through its services."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
magazine = ('shell/', 'screen/', 'soundsetup/', 'music/')
forbidden = re.compile(r'^(platform/pc/|platform/testing/|frontends/|app/|tools/)')
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def includes(path):
    full = os.path.join(root, path)
    if not os.path.exists(full):
        return []
    return include.findall(open(full, encoding='utf-8').read())


def first_forbidden(path, seen):
    """The chain of includes from `path` to a forbidden header, or None."""
    for inc in includes(path):
        if forbidden.match(inc):
            return [path, inc]
        if inc not in seen:
            seen.add(inc)
            chain = first_forbidden(inc, seen)
            if chain:
                return [path] + chain[1:] if chain[0] == path else [path] + chain
    return None


failures = []
for directory, _, names in os.walk(root):
    rel = os.path.relpath(directory, root).replace(os.sep, '/') + '/'
    if not rel.startswith(magazine) or re.search(r'/(tests|bench|fuzz)/', rel):
        continue
    for name in sorted(names):
        if name.endswith(('.h', '.cpp')):
            path = rel + name
            chain = first_forbidden(path, set())
            if chain:
                failures.append(' -> '.join(chain))
for failure in failures:
    print('the magazine reaches the model: ' + failure)
print(f'{len(failures)} layering faults')
sys.exit(1 if failures else 0)
