#!/usr/bin/env python3
"""A rebuild's refresh of the play folder, as a player meets it: what the game wrote there stays,
the player's settings in "config.ini" stay, what the data set adds comes in, and the first-run
conversion is asked for again after the set changed."""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = sys.argv[1]
SCRIPT = os.path.join(SOURCE, 'tools', 'refresh_play_folder.py')
failures = 0


def expect(what, cond, detail=''):
    global failures
    if not cond:
        failures += 1
        print(f'FAILED: {what}\n{detail}')


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


root = tempfile.mkdtemp(prefix='refresh test ')  # a space, as a clone's folder may have
data, play, state = (os.path.join(root, name) for name in ('bundled data', 'play', 'state.json'))


def refresh(err=''):
    run = subprocess.run([sys.executable, SCRIPT, '--data', data, '--play', play, '--state', state],
                         capture_output=True, text=True)
    expect('the refresh ends well', run.returncode == 0 and run.stderr == err, run.stderr)


write(os.path.join(data, 'config.ini'), b'[System]\r\ncnv=1\r\n32bits=0\r\n')
write(os.path.join(data, 'sol_max.ini'), b'[Level1]\r\n')
write(os.path.join(data, 'gfx', 'card.png'), b'old picture')
refresh()
expect('the first refresh copies the set', read(os.path.join(play, 'config.ini')) == b'[System]\r\ncnv=1\r\n32bits=0\r\n')

# The game converts the pictures (cnv=0) and saves; the player asks for 32 bits and a note.
write(os.path.join(play, 'config.ini'), b'[System]\r\ncnv=0\r\n32bits=1\r\n; mine\r\n')
write(os.path.join(play, 'data', 'save.dat'), b'progress')
refresh()
expect('an unchanged set touches nothing', read(os.path.join(play, 'config.ini')) == b'[System]\r\ncnv=0\r\n32bits=1\r\n; mine\r\n')

# The set changes: a picture, and a key its configuration adds in a section of its own.
write(os.path.join(data, 'gfx', 'card.png'), b'new picture')
write(os.path.join(data, 'config.ini'), b'[System]\r\ncnv=1\r\n32bits=0\r\n[Sound]\r\nmusic=1\r\n')
refresh()
expect('the player keeps their keys, the conversion is asked for again, the added key comes in',
       read(os.path.join(play, 'config.ini')) == b'[System]\r\ncnv=1\r\n32bits=1\r\n; mine\r\n[Sound]\r\nmusic=1\r\n',
       read(os.path.join(play, 'config.ini')))
expect('the changed picture comes in', read(os.path.join(play, 'gfx', 'card.png')) == b'new picture')
expect('the progress stays', read(os.path.join(play, 'data', 'save.dat')) == b'progress')

# A link at the configuration's name is replaced by the set's, never followed.
elsewhere = os.path.join(root, 'elsewhere.ini')
write(elsewhere, b'[System]\r\nsecret=1\r\n')
os.remove(os.path.join(play, 'config.ini'))
os.symlink(elsewhere, os.path.join(play, 'config.ini'))
for name in ('config.ini', 'sol_max.ini', os.path.join('gfx', 'card.png')):  # nor are links at temporary names
    os.symlink(elsewhere, os.path.join(play, name + '.refresh.tmp'))
write(os.path.join(data, 'gfx', 'card.png'), b'newer picture')
refresh()
expect('a link at config.ini is replaced', not os.path.islink(os.path.join(play, 'config.ini')) and
       read(os.path.join(play, 'config.ini')) == read(os.path.join(data, 'config.ini')))
expect('and what it led to is as it was', read(elsewhere) == b'[System]\r\nsecret=1\r\n')

# A configuration of 2 MB (a long comment) keeps the player's keys; one larger than the game reads
# and a folder at its name are left as they are, named in one line at each build.
write(os.path.join(data, 'config.ini'), b'[System]\r\ncnv=1\r\n32bits=0\r\n[Sound]\r\nmusic=1\r\nvoice=1\r\n')
config = os.path.join(play, 'config.ini')
big = b'; ' + b'x' * (2 << 20) + b'\r\n[System]\r\ncnv=0\r\n32bits=1\r\n'
write(config, big)
refresh()
expect('a 2 MB configuration keeps the player\'s keys and takes in the added one',
       read(config) == big.replace(b'cnv=0', b'cnv=1') + b'[Sound]\r\nmusic=1\r\nvoice=1\r\n')
os.truncate(config, (64 << 20) + 1)
for make, why in ((lambda: None, 'is larger than the 64 MB the game reads'),
                  (lambda: (os.remove(config), os.mkdir(config)), 'is a folder, not a file')):
    make()
    write(os.path.join(data, 'gfx', 'card.png'), why.encode())
    for build in (1, 2):  # not noted as done: the next build tries again
        refresh(f'refresh_play_folder: {config} {why}; it is left as it is\n')
    expect(f'{why}: the rest came in', read(os.path.join(play, 'gfx', 'card.png')) == why.encode())
expect('the folder is as it was', os.path.isdir(config) and not os.listdir(config))

# A folder of the play folder that is a link (sfx/sounds leading to a folder of the player's) is
# not followed: nothing is made, written, renamed or removed in what it leads to, it is named in
# one line at each build, and the rest comes in.
os.rmdir(config)
for rel in ('a.ogg', 'b.ogg', 'old.ogg'):
    write(os.path.join(data, 'sfx', 'sounds', rel), b'set ' + rel.encode())
refresh()
mine = os.path.join(root, 'her sounds')
write(os.path.join(mine, 'a.ogg'), b'hers')
write(os.path.join(mine, 'old.ogg'), b'hers too')
shutil.rmtree(os.path.join(play, 'sfx', 'sounds'))
os.symlink(mine, os.path.join(play, 'sfx', 'sounds'))
os.remove(os.path.join(data, 'sfx', 'sounds', 'old.ogg'))  # an older set listed it
write(os.path.join(data, 'sfx', 'sounds', 'a.ogg'), b'set a, changed')
write(os.path.join(data, 'gfx', 'card.png'), b'beside the link')
for build in (1, 2):
    refresh(f'refresh_play_folder: folder {os.path.join(play, "sfx", "sounds")} is a link; '
            'nothing is written or removed through it\n')
    expect('her folder is as it was', sorted(os.listdir(mine)) == ['a.ogg', 'old.ogg'] and
           read(os.path.join(mine, 'a.ogg')) == b'hers' and read(os.path.join(mine, 'old.ogg')) == b'hers too',
           sorted(os.listdir(mine)))
    expect('the rest came in beside the link', read(os.path.join(play, 'gfx', 'card.png')) == b'beside the link')
# A link at a folder higher up, to a folder holding one of the same name: nothing below it is reached.
os.remove(os.path.join(play, 'sfx', 'sounds'))
elsewhere_sfx = os.path.join(root, 'her sfx')
write(os.path.join(elsewhere_sfx, 'sounds', 'a.ogg'), b'hers')
shutil.rmtree(os.path.join(play, 'sfx'))
os.symlink(elsewhere_sfx, os.path.join(play, 'sfx'))
refresh(f'refresh_play_folder: folder {os.path.join(play, "sfx")} is a link; nothing is written or removed through it\n')
expect('what the higher link leads to is as it was', os.listdir(os.path.join(elsewhere_sfx, 'sounds')) == ['a.ogg'] and
       read(os.path.join(elsewhere_sfx, 'sounds', 'a.ogg')) == b'hers')
os.remove(os.path.join(play, 'sfx'))
refresh()
expect('once the link is gone the sounds come in', sorted(os.listdir(os.path.join(play, 'sfx', 'sounds'))) == ['a.ogg', 'b.ogg'])

shutil.rmtree(root)
print('refresh_play_folder: ' + ('FAILED' if failures else 'all checks passed'))
sys.exit(1 if failures else 0)
