#!/usr/bin/env python3
"""The web site from the page and the module: every file named by its content, so that a cache
never pairs one file with another's older version, and index.html naming them all.

Usage: make_site.py PAGE_DIRECTORY MODULE_DIRECTORY SITE_DIRECTORY

index.html itself keeps its name (a server sends it to be checked again at every load). The
site ends up holding these files alone; a file is replaced only by a complete new one. Prints
the site's size, and what a server that compresses with gzip sends.
"""
import gzip
import hashlib
import os
import re
import sys
import tempfile

PAGE_FILES = ['molvane.css', 'molvane.js', 'sound_worklet.js']
MODULE_FILES = ['molvane2.js', 'molvane2.wasm', 'molvane2.data']
# The length of the content's hash in a name: 64 bits, as hex.
HASH_LENGTH = 16


def write_whole(path, data):
    """Writes `data` to `path` through a temporary file renamed over it."""
    directory = os.path.dirname(path)
    handle, temporary = tempfile.mkstemp(dir=directory, prefix='.site-')
    try:
        with os.fdopen(handle, 'wb') as out:
            out.write(data)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def hashed_name(name, data):
    stem, extension = name.split('.', 1)
    return f'{stem}.{hashlib.sha256(data).hexdigest()[:HASH_LENGTH]}.{extension}'


def main(page, module, site):
    os.makedirs(site, exist_ok=True)
    names = {}
    sizes = []
    for directory, name in [(page, n) for n in PAGE_FILES] + [(module, n) for n in MODULE_FILES]:
        with open(os.path.join(directory, name), 'rb') as file:
            data = file.read()
        names[name] = hashed_name(name, data)
        sizes.append(data)
        target = os.path.join(site, names[name])
        if not os.path.exists(target):
            write_whole(target, data)

    with open(os.path.join(page, 'index.html'), encoding='utf-8') as file:
        index = file.read()
    # Every attribute that names one of the files names it by its content instead.
    pattern = re.compile(r'="(' + '|'.join(re.escape(n) for n in names) + r')"')
    index = pattern.sub(lambda m: f'="{names[m.group(1)]}"', index)
    missing = [n for n in names if f'="{names[n]}"' not in index]
    if missing:
        sys.exit(f'make_site.py: index.html does not name {", ".join(missing)}')
    index_bytes = index.encode('utf-8')
    write_whole(os.path.join(site, 'index.html'), index_bytes)
    sizes.append(index_bytes)

    # Of an earlier build's files only ours go: the site may be a directory of the reader's.
    ours = re.compile(r'(molvane|molvane2|sound_worklet)(\.[0-9a-f]{%d})?\.(css|js|wasm|data)' % HASH_LENGTH)
    for entry in os.listdir(site):
        if ours.fullmatch(entry) and entry not in names.values():
            os.unlink(os.path.join(site, entry))

    total = sum(len(data) for data in sizes)
    compressed = sum(len(gzip.compress(data, 9)) for data in sizes)
    print(f'The web site in {site}: {total / 1000:.1f} KB, {compressed / 1000:.1f} KB sent with gzip')


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit('usage: make_site.py PAGE_DIRECTORY MODULE_DIRECTORY SITE_DIRECTORY')
    main(*sys.argv[1:])
