#!/usr/bin/python3
"""Writes worst_small.j2k, the JPEG-2000 file under 64 KiB that costs the decoder the most
(HostileInputTest times small GIFs beside it): the picture matrix's 3000 x 2000 photograph in
4 x 4 code-blocks at 280:1, by opj_compress (libopenjp2-tools; about a minute)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
from picture_matrix import write_raw  # noqa: E402

W, H = 3000, 2000

with tempfile.TemporaryDirectory() as tmp:
    raw = os.path.join(tmp, "photo.raw")
    write_raw(raw, W, H, 3, 8)
    out = os.path.join(HERE, "worst_small.j2k")
    subprocess.run(["opj_compress", "-i", raw, "-o", out, "-F", "%d,%d,3,8,u" % (W, H), "-b", "4,4", "-r", "280"],
                   check=True, stdout=subprocess.DEVNULL)
    assert os.path.getsize(out) < 65536
