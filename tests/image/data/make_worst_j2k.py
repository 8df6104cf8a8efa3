#!/usr/bin/python3
"""Writes worst_small.j2k: the JPEG-2000 file under 64 KiB that costs the decoder the most, against
which the GIF reader's worst small files are timed (HostileInputTest).

A 3000 x 2000 colour picture like a photograph (smooth, with a little grain) in the smallest
code-blocks (4 x 4) at 280:1, as opj_compress writes it: about 64 KB of packet data for some
half a gigabyte of the decoder's structures. Needs python3-pil and opj_compress (libopenjp2-tools);
the encode takes about a minute.
"""
import os
import random
import subprocess
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 3000, 2000


def photo_plane(w, h, seed):
    rnd = random.Random(seed)
    sw, sh = max(2, w // 48), max(2, h // 48)
    small = Image.frombytes("L", (sw, sh), bytes(rnd.randrange(256) for _ in range(sw * sh)))
    grain = Image.effect_noise((w, h), 24).convert("L")
    return Image.blend(small.resize((w, h), Image.BICUBIC), grain, 0.12)


with tempfile.TemporaryDirectory() as tmp:
    raw = os.path.join(tmp, "photo.raw")
    with open(raw, "wb") as f:
        for c in range(3):
            f.write(photo_plane(W, H, 7 * c + W).tobytes())
    out = os.path.join(HERE, "worst_small.j2k")
    subprocess.run(["opj_compress", "-i", raw, "-o", out, "-F", "%d,%d,3,8,u" % (W, H), "-b", "4,4", "-r", "280"],
                   check=True, stdout=subprocess.DEVNULL)
    assert os.path.getsize(out) < 65536
