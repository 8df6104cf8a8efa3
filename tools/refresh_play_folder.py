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
it. Each folder under FOLDER is opened as the game opens them, one name at a time and never
through a link: a folder link there (sfx/sounds leading elsewhere) has nothing written, renamed or
removed through it. What can't be refreshed (a folder at a file's name, a configuration larger
than the game reads, a folder that is a link) is left as it is and named in one line; the next
build tries again.
"""
import argparse
import hashlib
import json
import os
import re
import stat
import secrets
import sys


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


class PlayFolder:
    """The play folder's folders, each opened as the game opens them: one name at a time below the
    play folder, never through a link. A link at a folder's name (sfx/sounds leading to another
    folder) is not followed: nothing is written, renamed or removed through it, and its name is
    given once. Missing folders are made where a file is to be written."""

    def __init__(self, root):
        self.root = root
        self.opened = {}  # a folder's path under the play folder -> its descriptor

    def close(self):
        for fd in self.opened.values():
            os.close(fd)
        self.opened.clear()

    def folder(self, rel, create):
        """The descriptor of the folder rel ('' for the play folder itself); LeftAsItIs where it is
        a link or no folder, or can't be opened or made; None where it is missing and not made."""
        if rel in self.opened:
            return self.opened[rel]
        if rel == '':
            try:
                if create:
                    os.makedirs(self.root, exist_ok=True)
                fd = os.open(self.root, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
            except FileNotFoundError:
                return None
            except OSError as error:
                raise LeftAsItIs(f'folder {self.root} is left as it is ({error.strerror})') from error
            self.opened[rel] = fd
            return fd
        parent_rel, name = os.path.split(rel)
        parent = self.folder(parent_rel, create)
        if parent is None:
            return None
        path = os.path.join(self.root, rel)
        flags = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC
        for _ in range(2):
            try:
                fd = os.open(name, flags, dir_fd=parent)
                break
            except FileNotFoundError:
                if not create:
                    return None
                try:
                    os.mkdir(name, 0o777, dir_fd=parent)
                except FileExistsError:
                    pass  # made meanwhile: opened as it stands
                except OSError as error:
                    raise LeftAsItIs(f'folder {path} can\'t be made ({error.strerror})') from error
            except OSError as error:
                try:
                    st = os.lstat(name, dir_fd=parent)
                except OSError:
                    st = None
                if st is not None and stat.S_ISLNK(st.st_mode):
                    raise LeftAsItIs(f'folder {path} is a link; nothing is written or removed through it') from error
                if st is not None and not stat.S_ISDIR(st.st_mode):
                    raise LeftAsItIs(f'{path} is not a folder; nothing under it is refreshed') from error
                raise LeftAsItIs(f'folder {path} is left as it is ({error.strerror})') from error
        else:
            raise LeftAsItIs(f'folder {path} keeps being removed')
        self.opened[rel] = fd
        return fd


def replace_at(folder, name, data, mode, times=None, shown=None):
    """Replaces the file `name` of the open folder whole with data by a rename, so a link standing
    there is replaced, not followed. The temporary file is new: made exclusively (O_EXCL never
    follows a link) under a random name no one else uses, in the same folder."""
    shown = shown or name
    for _ in range(100):
        temporary = f'{name}.refresh.{secrets.token_hex(8)}.tmp'
        try:
            fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600,
                         dir_fd=folder)
            break
        except FileExistsError:
            continue
        except OSError as error:
            raise LeftAsItIs(f'{shown} is left as it is ({error.strerror})') from error
    else:
        raise LeftAsItIs(f'{shown} is left as it is (no temporary name is free beside it)')
    try:
        with os.fdopen(fd, 'wb') as f:
            f.write(data)
            os.fchmod(f.fileno(), mode)
            if times is not None:
                os.utime(f.fileno(), ns=times)
        os.replace(temporary, name, src_dir_fd=folder, dst_dir_fd=folder)
    except OSError as error:
        try:
            os.unlink(temporary, dir_fd=folder)
        except OSError:
            pass
        raise LeftAsItIs(f'{shown} is left as it is ({error.strerror})') from error


def replace_file(target, data, mode, times=None):
    """replace_at for a path of its own (the state file), its folder opened as it is named."""
    folder = os.path.dirname(target) or '.'
    try:
        os.makedirs(folder, exist_ok=True)
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError as error:
        raise LeftAsItIs(f'{target} is left as it is ({error.strerror})') from error
    try:
        replace_at(fd, os.path.basename(target), data, mode, times, target)
    finally:
        os.close(fd)


def read_source(source):
    with open(source, 'rb') as f:
        data = f.read()
        st = os.fstat(f.fileno())
    return data, st


def copy_in(source, play, rel):
    """Copies one file of the set over its place in the play folder, with its mode and times."""
    data, st = read_source(source)
    folder = play.folder(os.path.dirname(rel), create=True)
    replace_at(folder, os.path.basename(rel), data, stat.S_IMODE(st.st_mode), (st.st_atime_ns, st.st_mtime_ns),
               os.path.join(play.root, rel))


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


def read_kept_config(folder, name, shown):
    """The player's configuration and its mode, or None where there is none of theirs: nothing, or a
    link (replaced by the set's, never read through). Anything else that is no file is left."""
    try:
        fd = os.open(name, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC, dir_fd=folder)
    except FileNotFoundError:
        return None
    except OSError as error:
        try:
            if stat.S_ISLNK(os.lstat(name, dir_fd=folder).st_mode):
                return None
        except OSError:
            pass
        raise LeftAsItIs(f'{shown} is left as it is ({error.strerror})') from error
    st = os.fstat(fd)
    why = ('is a folder, not a file' if stat.S_ISDIR(st.st_mode) else
           'is not a regular file' if not stat.S_ISREG(st.st_mode) else
           f'is larger than the {MAX_CONFIG_BYTES >> 20} MB the game reads' if st.st_size > MAX_CONFIG_BYTES else None)
    if why is not None:
        os.close(fd)
        raise LeftAsItIs(f'{shown} {why}; it is left as it is')
    with os.fdopen(fd, 'rb') as f:
        return f.read(MAX_CONFIG_BYTES + 1), stat.S_IMODE(st.st_mode)


def refresh_config(source, play, rel):
    """Merges the set's configuration into the player's, or copies it where there is none of theirs."""
    folder = play.folder(os.path.dirname(rel), create=True)
    name, shown = os.path.basename(rel), os.path.join(play.root, rel)
    kept = read_kept_config(folder, name, shown)
    if kept is None:
        copy_in(source, play, rel)
        return
    shipped, _ = read_source(source)
    replace_at(folder, name, merge_config(shipped, kept[0]), kept[1], shown=shown)


def remove_old(play, rel):
    """Removes a file an earlier refresh brought, in its folder as opened: never through a link."""
    folder = play.folder(os.path.dirname(rel), create=False)
    if folder is None:
        return
    try:
        os.remove(os.path.basename(rel), dir_fd=folder)
    except OSError:
        pass  # gone already, or the player's to keep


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
    play = PlayFolder(args.play)
    reasons = []  # each named once: a folder that is a link stands for every file under it

    def leave(reason):
        if str(reason) not in reasons:
            reasons.append(str(reason))
            print(f'refresh_play_folder: {reason}', file=sys.stderr)

    try:
        for rel in files:
            refresh = refresh_config if rel == CONFIG else copy_in
            try:
                refresh(os.path.join(args.data, rel), play, rel)
            except LeftAsItIs as reason:
                leave(reason)
        kept = set(files)
        for rel in state.get('files', []):
            if (isinstance(rel, str) and rel not in kept and not os.path.isabs(rel) and os.path.normpath(rel) == rel
                    and '..' not in rel.split(os.sep)):
                try:
                    remove_old(play, rel)
                except LeftAsItIs as reason:
                    leave(reason)
    finally:
        play.close()
    left = len(reasons)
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
