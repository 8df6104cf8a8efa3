#!/usr/bin/python3
"""Writes worst_small.j2k, the JPEG-2000 file under 64 KiB that costs the decoder most: the picture
matrix's 3000 x 2000 photograph in 4 x 4 code-blocks at 280:1 (opj_compress; about a minute)."""
import os, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "app"))
from picture_matrix import write_raw  # noqa: E402

with tempfile.TemporaryDirectory() as tmp:
    write_raw(os.path.join(tmp, "photo.raw"), 3000, 2000, 3, 8)
    subprocess.run(["opj_compress", "-i", os.path.join(tmp, "photo.raw"), "-o", os.path.join(HERE, "worst_small.j2k"),
                    "-F", "3000,2000,3,8,u", "-b", "4,4", "-r", "280"], check=True, stdout=subprocess.DEVNULL)
