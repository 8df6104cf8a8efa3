#!/usr/bin/env python3
"""Refreshes the folder the game plays in by default from the data set the build made.

    refresh_play_folder.py --data BUILT --play FOLDER --state FILE

The build makes the data set in a folder no game run writes to (the tests copy that one). The
game plays in FOLDER and writes there: the player's saves, the log, the converted pictures, the
byte-code cache and its key. Whenever the built set changed since the last refresh, every one of
its files is copied into FOLDER again (with its times, so that an unchanged script keeps its
cache), and the files that an earlier refresh brought and the set no longer has are removed;
nothing else in FOLDER is touched, so a player's progress survives a rebuild.

"config.ini" is the player's too (the colour depth, say): the one in FOLDER keeps its keys and
values, takes in the keys the set adds, and takes the set's value of the keys that ask for work
to be done again, such as [System] cnv, the first-run conversion that takes in changed pictures.

Every file is written as the game writes its own: a new temporary file beside it, made exclusively
under a name no one else uses (a link standing at a name is never followed), then renamed over
it. What can't be refreshed (a folder at a file's name, a configuration larger than the game
reads) is left as it is and named in one line; the next build tries again.
"""
import argparse
import hashlib
import json
import os
import re
import stat
import sys
import tempfile


def data_files(root):
    """Relative paths of the regular files under root, sorted."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in files:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                found.append(os.path.relpath(path, root))
    return sorted(found)


def fingerprint(root, files):
    digest = hashlib.sha256()
    for rel in files:
        st = os.stat(os.path.join(root, rel))
        digest.update(f'{rel}\0{st.st_size}\0{st.st_mtime_ns}\n'.encode())
    return digest.hexdigest()


def read_state(path):
    try:
        with open(path, encoding='utf-8') as f:
            state = json.load(f)
        return state if isinstance(state, dict) else {}
    except (OSError, ValueError):
        return {}


class LeftAsItIs(Exception):
    """A file of the play folder that is not refreshed; the message names it and says why."""


def replace_file(target, data, mode, times=None):
    """Replaces target whole with data by a rename, so a link standing there is replaced, not
    followed. The temporary file is new: mkstemp makes it exclusively (O_EXCL never follows a
    link) under a name no one else uses."""
    try:
        os.makedirs(os.path.dirname(target), exist_ok=True)
        fd, temporary = tempfile.mkstemp(prefix=os.path.basename(target) + '.refresh.', suffix='.tmp',
                                         dir=os.path.dirname(target))
    except OSError as error:
        raise LeftAsItIs(f'{target} is left as it is ({error.strerror})') from error
    try:
        with os.fdopen(fd, 'wb') as f:
            f.write(data)
            os.fchmod(f.fileno(), mode)
            if times is not None:
                os.utime(f.fileno(), ns=times)
        os.replace(temporary, target)
    except OSError as error:
        os.unlink(temporary)
        raise LeftAsItIs(f'{target} is left as it is ({error.strerror})') from error


def copy_in(source, target):
    """Copies one file over target with its mode and times."""
    with open(source, 'rb') as f:
        data = f.read()
        st = os.fstat(f.fileno())
    replace_file(target, data, stat.S_IMODE(st.st_mode), (st.st_atime_ns, st.st_mtime_ns))


CONFIG = 'config.ini'
REDONE = {('system', 'cnv')}  # (section, key), in lower case: INI names are found in any case
MAX_CONFIG_BYTES = 64 << 20    # what the game reads of it; a larger one is left as it is


# The line breaks of str.splitlines that Latin-1 text can hold.
LINE_BREAK = re.compile('\r\n|[\n\r\v\f\x1c\x1d\x1e\x85]')


def ini_lines(text):
    """(line, section, key, end) for each line, end the offset after it; key is None where the line
    sets none, names in lower case. One line at a time: a large file's lines are not all held."""
    section = ''
    start = 0
    while start < len(text):
        brk = LINE_BREAK.search(text, start)
        end = brk.end() if brk else len(text)
        line = text[start:end]
        stripped = line.strip()
        key = None
        if stripped.startswith('[') and ']' in stripped:
            section = stripped[1:stripped.index(']')].strip().lower()
        elif '=' in stripped and not stripped.startswith((';', '#')):
            key = stripped.split('=', 1)[0].strip().lower()
        yield line, section, key, end
        start = end


def merge_config(shipped, kept):
    """The player's configuration with the keys the shipped one adds and the values it redoes.

    Both are bytes, taken as Latin-1 so that every byte comes back as it was; the player's line
    breaks are kept, and an added key goes after the last line of its section. One pass over the
    player's lines finds where each change goes, so the time grows with the file, not with its
    lines times the set's keys."""
    kept_text, shipped_text = kept.decode('latin-1'), shipped.decode('latin-1')
    newline = '\n' if '\n' in kept_text and '\r\n' not in kept_text else '\r\n'
    headers, wanted = {}, {}  # the set's section lines; its lines by (section, key), in its order
    for line, section, key, _ in ini_lines(shipped_text):
        if key is None and line.strip().startswith('['):
            headers[section] = line.strip()
        elif key is not None and ((section, key) not in wanted or (section, key) in REDONE):
            wanted[(section, key)] = line.strip() + newline
    found, section_ends, changes = set(), {}, []  # changes: (offset, order, text, offset after)
    for line, section, key, end in ini_lines(kept_text):
        if line.strip():
            section_ends[section] = end
        if (section, key) in wanted:
            found.add((section, key))
            if (section, key) in REDONE:
                changes.append((end - len(line), 2, wanted[(section, key)], end))
    if kept_text and not kept_text.endswith('\n') and not (changes and changes[-1][3] == len(kept_text)):
        changes.append((len(kept_text), 0, newline, len(kept_text)))  # the last line gets its break
    added = {}  # sections the player's file lacks, with their lines
    for (section, key), own in wanted.items():
        if (section, key) in found:
            continue
        if section in section_ends:
            changes.append((section_ends[section], 1, own, section_ends[section]))
        else:
            added.setdefault(section, [headers.get(section, '') + newline]).append(own)
    pieces, at = [], 0
    for offset, _, text, after in sorted(changes, key=lambda change: change[:2]):
        pieces += [kept_text[at:offset], text]
        at = after
    pieces.append(kept_text[at:])
    pieces += [line for lines in added.values() for line in lines]
    return ''.join(pieces).encode('latin-1')


def read_kept_config(target):
    """The player's configuration and its mode, or None where there is none of theirs: nothing, or a
    link (replaced by the set's, never read through). Anything else that is no file is left."""
    try:
        fd = os.open(target, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    except FileNotFoundError:
        return None
    except OSError as error:
        if os.path.islink(target):
            return None
        raise LeftAsItIs(f'{target} is left as it is ({error.strerror})') from error
    st = os.fstat(fd)
    why = ('is a folder, not a file' if stat.S_ISDIR(st.st_mode) else
           'is not a regular file' if not stat.S_ISREG(st.st_mode) else
           f'is larger than the {MAX_CONFIG_BYTES >> 20} MB the game reads' if st.st_size > MAX_CONFIG_BYTES else None)
    if why is not None:
        os.close(fd)
        raise LeftAsItIs(f'{target} {why}; it is left as it is')
    with os.fdopen(fd, 'rb') as f:
        return f.read(MAX_CONFIG_BYTES + 1), stat.S_IMODE(st.st_mode)


def refresh_config(source, target):
    """Merges the set's configuration into the player's, or copies it where there is none of theirs."""
    kept = read_kept_config(target)
    if kept is None:
        copy_in(source, target)
        return
    with open(source, 'rb') as f:
        shipped = f.read()
    replace_file(target, merge_config(shipped, kept[0]), kept[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--data', required=True)
    parser.add_argument('--play', required=True)
    parser.add_argument('--state', required=True)
    args = parser.parse_args()

    files = data_files(args.data)
    if not files:
        print(f'refresh_play_folder: {args.data} holds no data set', file=sys.stderr)
        return 1
    mark = fingerprint(args.data, files)
    state = read_state(args.state)
    if state.get('fingerprint') == mark and os.path.isfile(os.path.join(args.play, 'sol_max.ini')):
        return 0
    left = 0
    for rel in files:
        refresh = refresh_config if rel == CONFIG else copy_in
        try:
            refresh(os.path.join(args.data, rel), os.path.join(args.play, rel))
        except LeftAsItIs as reason:
            print(f'refresh_play_folder: {reason}', file=sys.stderr)
            left += 1
    kept = set(files)
    for rel in state.get('files', []):
        if isinstance(rel, str) and rel not in kept and not os.path.isabs(rel) and '..' not in rel.split(os.sep):
            try:
                os.remove(os.path.join(args.play, rel))
            except OSError:
                pass
    if left:
        return 0  # not noted as done: the next build tries again
    state_text = json.dumps({'fingerprint': mark, 'files': files}).encode('utf-8')
    try:
        replace_file(os.path.abspath(args.state), state_text, 0o644)
    except LeftAsItIs as reason:
        print(f'refresh_play_folder: {reason}', file=sys.stderr)
    print(f'Play folder {args.play}: {len(files)} files of the data set copied in')
    return 0


if __name__ == '__main__':
    sys.exit(main())
