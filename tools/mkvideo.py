#!/usr/bin/env python3
"""Makes the MPEG-1 video files kept in the repository: the test streams in
tests/fixtures/mpeg/ and the show's clip shows/ralvento/data/clip.m1v.

The frames are drawn here and piped into ffmpeg as raw YUV 4:2:0 (grey: the
chroma planes stay 128); ffmpeg only encodes. Every file ends with a
sequence end code, which ffmpeg leaves out. Needs python3 and ffmpeg; run
from anywhere, the results are committed. Neither the build nor the tests
run this script.

Test frames are 40 by 24 (coded 48 by 32): frame k has columns 0..15 at
level 24 + 32 k and columns 16..39 at 255 minus that, flat 8 by 8 blocks
that survive lossy coding, so a test can tell frames and row pitches apart.
"""
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "mpeg")
SEQUENCE_END = b"\x00\x00\x01\xb7"


def yuv(width, height, luma):
    """One raw 4:2:0 frame from a luma byte string."""
    return luma + bytes([128]) * (2 * (width // 2) * (height // 2))


def encode(frames, width, height, options):
    raw = b"".join(yuv(width, height, f) for f in frames)
    cmd = ["ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "yuv420p",
           "-s", f"{width}x{height}", "-r", "25", "-i", "-",
           "-c:v", "mpeg1video", "-bitexact", "-flags", "+bitexact", "-sc_threshold", "1000000000"] + options + ["-f", "mpeg1video", "-"]
    out = subprocess.run(cmd, input=raw, stdout=subprocess.PIPE, check=True).stdout
    return out if out.endswith(SEQUENCE_END) else out + SEQUENCE_END


def test_frame(k):
    left = 24 + 32 * k
    row = bytes([left]) * 16 + bytes([255 - left]) * 24
    return row * 24


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"{os.path.relpath(path, ROOT)}: {len(data)} bytes")


def make_fixtures():
    q = ["-q:v", "2"]
    write(os.path.join(FIXTURES, "i_only.m1v"), encode([test_frame(k) for k in range(5)], 40, 24, q + ["-g", "1"]))
    ipp = encode([test_frame(k) for k in range(6)], 40, 24, q + ["-g", "100", "-bf", "0"])
    write(os.path.join(FIXTURES, "ipp.m1v"), ipp)
    write(os.path.join(FIXTURES, "ibbp.m1v"),
          encode([test_frame(k) for k in range(7)], 40, 24, q + ["-g", "100", "-bf", "2"]))
    write(os.path.join(FIXTURES, "one.m1v"), encode([test_frame(3)], 40, 24, q))
    # Damaged: a stretch in the middle overwritten with a fixed pattern that
    # holds start codes, then the stream cut short (no end code).
    bad = bytearray(ipp)
    middle = len(bad) // 2
    pattern = bytes([0, 0, 1, 0x00, 0xFF, 0x13, 0, 0, 1, 0xB3, 0x7F, 0xFF] * 4)
    bad[middle:middle + len(pattern)] = pattern
    write(os.path.join(FIXTURES, "damaged.m1v"), bytes(bad[:len(bad) - 40]))


def clip_frame(t, width=160, height=120):
    """A ball circling over a sweeping bar pattern, frame t of 64."""
    a = 2 * math.pi * t / 64
    bx = width / 2 + 50 * math.cos(a)
    by = height / 2 + 35 * math.sin(2 * a)
    out = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            v = 40 + 30 * math.sin((x + 2 * y) / 9 + a * 3)
            d = math.hypot(x - bx, y - by)
            if d < 18:
                v = 230 - 4 * d
            out[y * width + x] = max(0, min(255, int(v)))
    return bytes(out)


def make_clip():
    frames = [clip_frame(t) for t in range(64)]
    write(os.path.join(ROOT, "shows", "ralvento", "data", "clip.m1v"),
          encode(frames, 160, 120, ["-q:v", "4", "-g", "16", "-bf", "2"]))


if __name__ == "__main__":
    make_fixtures()
    if "--fixtures-only" not in sys.argv:
        make_clip()
