#!/usr/bin/env python3
"""Writes the demo disc: a folder of TRACKnn.CDA files for a made-up
12-track album, as the CD file system of the DOS-era Windows family showed an
audio disc's root folder. Map a drive letter to it to try the program without
a CD:

    python3 examples/make_demo_disc.py            # (re)writes examples/demo-disc
    DUBSORT_DRIVE_D=examples/demo-disc dubsort    # answer D and, say, 30

Each file is the 44-byte RIFF "CDDA" record of one track, little-endian:
 0 "RIFF", 4 size 36, 8 "CDDA", 12 "fmt ", 16 chunk size 24, 20 version 1,
22 track number, 24 disc serial, 28 start sector, 32 length in sectors,
36 start as frame/second/minute/0 (from the disc's absolute zero, 150
sectors before the first track), 40 length as frame/second/minute/0.
A sector is one frame: 1/75 of a second.
"""

import os
import struct
import sys

FRAMES_PER_SECOND = 75
PREGAP = 2 * FRAMES_PER_SECOND

# (minutes, seconds, frames) of each track: an album of 54:45 in all, so
# that on a C60 (30 minutes a side) it fits only when split well, and on a
# C90 (45 minutes a side) it does not fit on side one alone.
LENGTHS = [
    (3, 42, 18),
    (4, 17, 5),
    (5, 3, 61),
    (3, 28, 40),
    (6, 12, 7),
    (2, 55, 74),
    (4, 41, 33),
    (3, 59, 12),
    (5, 26, 50),
    (4, 8, 29),
    (3, 14, 66),
    (7, 35, 2),
]


def sectors(minutes, seconds, frames):
    return (minutes * 60 + seconds) * FRAMES_PER_SECOND + frames


def msf(count):
    return (count % FRAMES_PER_SECOND, count // FRAMES_PER_SECOND % 60, min(count // (60 * FRAMES_PER_SECOND), 255))


def disc_serial(starts, lead_out):
    """The number that family gave an audio disc: every track's absolute
    start as 0x00MMSSFF, summed; for fewer than three tracks the first start
    and the lead-out, in sectors, are added as well."""
    serial = 0
    for start in starts:
        frames, seconds, minutes = msf(start + PREGAP)
        serial += minutes << 16 | seconds << 8 | frames
    if len(starts) < 3:
        serial += starts[0] + PREGAP + lead_out + PREGAP
    return serial & 0xFFFFFFFF


def records():
    lengths = [sectors(*length) for length in LENGTHS]
    starts = [sum(lengths[:n]) for n in range(len(lengths))]
    serial = disc_serial(starts, starts[-1] + lengths[-1])
    for number, (start, length) in enumerate(zip(starts, lengths), start=1):
        yield number, (
            b"RIFF" + struct.pack("<I", 36) + b"CDDAfmt " + struct.pack("<IHHIII", 24, 1, number, serial, start, length)
            + bytes(msf(start + PREGAP)) + b"\0" + bytes(msf(length)) + b"\0"
        )


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "demo-disc")
    os.makedirs(folder, exist_ok=True)
    for number, record in records():
        assert len(record) == 44
        with open(os.path.join(folder, "TRACK%02d.CDA" % number), "wb") as file:
            file.write(record)
    print("wrote %d track files to %s" % (len(LENGTHS), folder))


if __name__ == "__main__":
    main()
