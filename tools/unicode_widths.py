#!/usr/bin/env python3
"""Prints the two range tables of src/console/unicode.cpp: the characters a
terminal gives no column (combining marks, format characters, the vowels and
finals of conjoining Hangul) and those it gives two (East Asian Wide and
Fullwidth, and the two planes of CJK ideographs). Unassigned code points join
the ranges around them, which keeps the tables short.

Usage: tools/unicode_widths.py   (the Unicode version is that of Python's
unicodedata, printed first)
"""
import unicodedata

# Format characters that are seen: the soft hyphen, and the signs written
# before Arabic and Syriac numbers.
SHOWN_FORMAT = {0x00AD, 0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD, 0x070F, 0x0890, 0x0891, 0x08E2,
                0x110BD, 0x110CD}
CJK_PLANES = ((0x20000, 0x2FFFD), (0x30000, 0x3FFFD))


def width(point):
    character = chr(point)
    if point in SHOWN_FORMAT:
        return 1
    if unicodedata.category(character) in ('Mn', 'Me', 'Cf'):
        return 0
    if 0x1160 <= point <= 0x11FF or 0xD7B0 <= point <= 0xD7FF:
        return 0
    if unicodedata.east_asian_width(character) in ('W', 'F'):
        return 2
    if any(low <= point <= high for low, high in CJK_PLANES):
        return 2
    return 1


def unassigned(point):
    return unicodedata.category(chr(point)) == 'Cn' and not any(low <= point <= high for low, high in CJK_PLANES)


def ranges(wanted):
    found, start, last = [], None, None
    for point in range(0x0300, 0x110000):
        if 0xD800 <= point <= 0xDFFF or unassigned(point):
            continue
        if width(point) == wanted:
            if start is None:
                start = point
            last = point
        elif start is not None:
            found.append((start, last))
            start = None
    if start is not None:
        found.append((start, last))
    return found


def table(name, found):
    print(f'constexpr CodePointRange {name}[] = {{')
    line = ''
    for low, high in found:
        item = f'{{0x{low:04X}, 0x{high:04X}}}, '
        if len(line) + len(item) > 114:
            print('    ' + line.rstrip())
            line = ''
        line += item
    print('    ' + line.rstrip())
    print('};')


print(f'// Unicode {unicodedata.unidata_version}')
table('kNoColumn', ranges(0))
table('kTwoColumns', ranges(2))
