#!/usr/bin/env python3
"""Writes the example mixtape: a folder of eight short songs by made-up
artists, each a tagged WAV file (its title and artist in the RIFF INFO
chunk), and the cue sheet of the folder, which names each song's file with
its TITLE and PERFORMER. The build writes it; no audio is kept in git.

    python3 examples/make_mixtape.py          # (re)writes examples/mixtape
    build/dubsort --tape 4 examples/mixtape   # plans it on a 4-minute side

The songs are tones of 30 to 80 seconds at 8 kHz (8-bit, mono), so the
whole folder stays small while every length is exact.
"""

import math
import os
import struct
import sys

RATE = 8000

# (seconds and hundredths, artist, title); 7:49.75 in all.
SONGS = [
    (61.25, "The Examples", "Opening Night"),
    (47.50, "Nova Street", "Cassette Summer"),
    (72.00, "The Examples", "Side B Blues"),
    (38.75, "Juniper & Finch", "Rewind"),
    (55.00, "Low Tide Radio", "Leader Tape"),
    (80.25, "Nova Street", "Ninety Minutes"),
    (33.00, "Juniper & Finch", "Auto-Reverse"),
    (82.00, "Low Tide Radio", "Fade Out"),
]


def info_chunk(title, artist):
    """A LIST chunk of type INFO with INAM (title) and IART (artist)."""
    body = b"INFO"
    for key, text in ((b"INAM", title), (b"IART", artist)):
        data = text.encode("utf-8") + b"\0"
        if len(data) % 2:
            data += b"\0"
        body += key + struct.pack("<I", len(data)) + data
    return b"LIST" + struct.pack("<I", len(body)) + body


def tone(samples, pitch):
    """8-bit unsigned samples of a quiet tone that fades in and out."""
    fade = RATE // 10
    data = bytearray(samples)
    for i in range(samples):
        level = min(1.0, i / fade, (samples - i) / fade)
        data[i] = 128 + int(40 * level * math.sin(2 * math.pi * pitch * i / RATE))
    return bytes(data)


def wav(samples, pitch, title, artist):
    data = tone(samples, pitch)
    if len(data) % 2:
        data += b"\0"  # the pad byte of an odd chunk, not a sample
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE, 1, 8)
    chunks = (b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", samples) + data +
              info_chunk(title, artist))
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def main():
    root = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "mixtape")
    os.makedirs(folder, exist_ok=True)
    sheet = ['TITLE "Example Mixtape"', 'PERFORMER "Various Artists"']
    for number, (seconds, artist, title) in enumerate(SONGS, start=1):
        name = "%02d %s.wav" % (number, title)
        samples = round(seconds * RATE)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(wav(samples, 220 * 2 ** (number / 12), title, artist))
        sheet += ['FILE "%s" WAVE' % name, "  TRACK %02d AUDIO" % number, '    TITLE "%s"' % title,
                  '    PERFORMER "%s"' % artist, "    INDEX 01 00:00:00"]
    with open(os.path.join(folder, "mixtape.cue"), "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(sheet) + "\n")


if __name__ == "__main__":
    main()
