#!/usr/bin/env python3
"""Fails when a source file reaches, directly or through the headers it includes, a folder its
own folder may not see. Each file belongs to the first group in GROUPS whose pattern matches
its path; ALLOWED says which groups each group may reach. Includes in "..." and in <...> count
alike when they name a file of the project's folders. A benchmark or a fuzz target (in bench/
or fuzz/) may reach what the libraries of its folder may, and the test helpers (platform/testing/
and headers in a tests/ folder), whose own includes are not followed: a fresh machine is the
model, and tests are not checked. Usage: check-layers.py [ROOT]"""
import os
import re
import sys

# The groups, in the order they are tried against a path relative to the root.
GROUPS = [
    ('the VU meters', r'music/vu_meters\.'),
    ('the kit', r'music/'),
    ('the shell', r'shell/'),
    ('the screen', r'screen/'),
    ('the sound setup', r'soundsetup/'),
    ('the shared words', r'platform/common/'),
    ('the host files', r'platform/host_files/'),
    ('the model', r'platform/pc/'),
    ('the test helpers', r'platform/testing/'),
    ('the served machine', r'platform/served_machine\.h$'),
    ('the binding', r'platform/bound_machine\.h$'),
    ('the service headers', r'platform/.*\.h$'),
    ('the services', r'platform/'),
    ('the front-ends', r'frontends/'),
    ('the app', r'app/'),
    ('the tool commands', r'tools/commands/'),
    ('the issue tools', r'tools/issue/'),
    ('the music tools', r'tools/music/'),
    ('the picture tools', r'tools/ans2pic/'),
    ('the tools', r'tools/'),
]

# What the magazine may see of the platform: the services' headers and the words they use.
SERVICES = {'the service headers', 'the shared words'}
MAGAZINE = {'the VU meters', 'the kit', 'the shell', 'the screen', 'the sound setup'}
# The host's one whole-file writer, which the model's DOS, the front-ends and the tools share.
PLATFORM = SERVICES | {'the host files', 'the model', 'the binding', 'the services'}
# A machine of its own, bound while it lives: for the hosts that run the magazine's code.
HOSTS = PLATFORM | {'the served machine'}
# What every room of the tools reaches; the commands also reach the other rooms, which do not
# reach the commands nor each other.
TOOLS = MAGAZINE | HOSTS | {'the front-ends'}
TOOL_ROOMS = {'the issue tools', 'the music tools', 'the picture tools'}

# Each group reaches itself and these.
ALLOWED = {
    'the kit': SERVICES | {'the sound setup'},  # the sound-card record that KitInit reads
    'the VU meters': SERVICES | {'the kit', 'the sound setup', 'the screen'},
    'the screen': SERVICES,
    'the sound setup': SERVICES | {'the screen'},
    'the shell': SERVICES | MAGAZINE,
    'the shared words': set(),
    'the host files': set(),
    'the model': {'the shared words', 'the host files'},
    'the service headers': {'the shared words'},
    'the binding': set(),
    'the served machine': PLATFORM,
    'the services': PLATFORM,
    'the test helpers': HOSTS,
    'the front-ends': PLATFORM,
    'the app': MAGAZINE | HOSTS | {'the front-ends'},
    'the issue tools': TOOLS,
    'the music tools': TOOLS,
    'the picture tools': TOOLS,
    'the tool commands': TOOLS | TOOL_ROOMS,
    'the tools': TOOLS | TOOL_ROOMS | {'the tool commands'},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]', re.M)
UNCHECKED = re.compile(r'(^|/)tests/')
HARNESS = re.compile(r'(^|/)(bench|fuzz)/')


def group_of(path):
    for name, pattern in GROUPS:
        if re.match(pattern, path):
            return name
    return None


def includes(root, path):
    """The project files that `path` includes (others, such as the standard library's, drop out)."""
    full = os.path.join(root, path)
    if not os.path.isfile(full):
        return []
    with open(full, encoding='utf-8') as f:
        return [inc for inc in INCLUDE.findall(f.read()) if group_of(inc)]


def is_test_helper(path):
    return group_of(path) == 'the test helpers' or UNCHECKED.search(path) is not None


def first_fault(root, path, allowed, helpers=False):
    """The chain of includes from `path` to the first header outside `allowed`, or None; with
    `helpers`, the test helpers are allowed too and their includes not followed."""
    seen = set()
    stack = [[path]]
    while stack:
        chain = stack.pop()
        for inc in includes(root, chain[-1]):
            helper = helpers and is_test_helper(inc)
            if group_of(inc) not in allowed and not helper:
                return chain + [inc]
            if inc not in seen and not helper:
                seen.add(inc)
                stack.append(chain + [inc])
    return None


def sources(root):
    """Every .h and .cpp file of the project's folders outside tests/, as (folder, path)."""
    for directory, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and not d.startswith('build'))
        rel = os.path.relpath(directory, root).replace(os.sep, '/')
        rel = '' if rel == '.' else rel + '/'
        if UNCHECKED.search(rel):
            continue
        for name in sorted(names):
            if group_of(rel + name) is not None and name.endswith(('.h', '.cpp')):
                yield rel, rel + name


def faults(root):
    found = []
    files = list(sources(root))
    for rel, path in files:
        group = group_of(path)
        harness = HARNESS.search(rel)
        if harness:
            folder = rel[:harness.start()] + (harness.group(1) or '')
            allowed = {g for f, p in files if f.startswith(folder) and not HARNESS.search(f)
                       for g in ALLOWED[group_of(p)] | {group_of(p)}}
            chain = first_fault(root, path, allowed | {group}, helpers=True)
        else:
            chain = first_fault(root, path, ALLOWED[group] | {group})
        if chain:
            found.append(f'{group} may not reach {group_of(chain[-1])}: ' + ' -> '.join(chain))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    found = faults(root)
    for fault in found:
        print(fault)
    print(f'{len(found)} layering faults')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
