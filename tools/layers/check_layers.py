#!/usr/bin/env python3
"""Checks that the product folders form one chain: a file may include its own folder and the
folders below it, never one above. The chain is read from layers.txt beside this script.
Checks too that the feedback client opens no file by its path itself: its files go through
platform/files, which opens what a name leads to only once it is checked (no link followed where
none may be, a regular file told by its descriptor, bounded reads, another user's file told apart).

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository holding this script)
Prints every offending include or open as FILE:LINE and exits 1 when there is one."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inl')
# Folders that open files only through platform/files, and what opens one by its path.
OPEN_THROUGH_PLATFORM = ('feedback',)
OPEN_BY_PATH = re.compile(r'\bstd::(?:i|o)?fstream\b|\bstd::filebuf\b'
                          r'|(?<![\w.>])(?:std::|::)?(?:fopen|freopen|open|openat|creat)\s*\(')


def read_chain(path):
    chain = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                chain.append(line)
    return chain


def source_lines(root, folder):
    """(path relative to root, line number, text) of every source line under the folder."""
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, text in enumerate(f, 1):
                    yield os.path.relpath(path, root), number, text


def check_opens(root):
    faults = []
    for folder in OPEN_THROUGH_PLATFORM:
        for rel, number, text in source_lines(root, folder):
            m = OPEN_BY_PATH.search(text.split('//', 1)[0])
            if m:
                faults.append(f'{rel}:{number}: {folder}/ opens a file by its path ({m.group(0).rstrip("( ")}); '
                              f'open it through platform/files (host_files::ReadFile, OpenRegularForReading...)')
    return faults


def check(root, chain):
    rank = {folder: i for i, folder in enumerate(chain)}
    faults = []
    for folder in chain:
        for rel, number, text in source_lines(root, folder):
            m = INCLUDE.match(text)
            if not m:
                continue
            target = m.group(1)
            if target in rank:
                if rank[target] > rank[folder]:
                    faults.append(f'{rel}:{number}: {folder}/ includes {target}/, '
                                  f'which stands above it in the chain')
            elif os.path.isdir(os.path.join(root, target)):
                # tests/, tools/, bench/...: the product is never built from them
                faults.append(f'{rel}:{number}: {folder}/ includes {target}/, '
                              f'which is not part of the product')
    return faults


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(here, '..', '..'))
    chain = read_chain(os.path.join(here, 'layers.txt'))
    faults = check(root, chain)
    opens = check_opens(root)
    for fault in faults + opens:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) point up the chain: ' + ' < '.join(chain))
    if opens:
        print(f'{len(opens)} file open(s) by path outside platform/files in: ' + ', '.join(OPEN_THROUGH_PLATFORM))
    if faults or opens:
        return 1
    print('layers ok: ' + ' < '.join(chain) + '; ' + ', '.join(OPEN_THROUGH_PLATFORM) + ' opens files through platform/files')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
