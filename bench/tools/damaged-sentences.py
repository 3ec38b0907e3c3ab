#!/usr/bin/env python3
"""Writes COUNT damaged sentences to standard output, the same ones for the same SEED.

    damaged-sentences.py COUNT [SEED] SOURCE...

Each line is a line of the SOURCE files (receiver logs, the program's own files) changed by
one to four random edits: a byte replaced, inserted or removed (field separators, "*",
digits, signs, zero and 8-bit bytes among them), a field dropped or repeated, the line cut,
two lines joined, the talker or type changed, the line made longer than the tool's line
room. For comparing two builds of marvenna-nmea row for row.
"""
import random
import sys

ALPHABET = b",,,,***0123456789.-+ \t\r\x00\xa0\xe9\xffNSEWAMGPLNV$"
NAMES = [b"$GPGGA", b"$GPGSA", b"$GPGSV", b"$GPRMC", b"$GPVTG", b"$GNGGA", b"$GLGSV", b"$GAGSA",
         b"$GBGSV", b"$BDGSA", b"$GPHOM", b"$GPRT", b"$GPWPT", b"$GPMAP", b"$GPMT", b"$GPMB",
         b"$GPML", b"$GPMR", b"$GPXXX", b"GPGGA", b"$GP"]


def damage(line, other, rnd):
    for _ in range(rnd.randint(1, 4)):
        kind = rnd.randrange(9)
        at = rnd.randrange(len(line) + 1)
        if kind == 0 and line:
            line = line[:min(at, len(line) - 1)] + bytes([rnd.choice(ALPHABET)]) + line[at + 1:]
        elif kind == 1:
            line = line[:at] + bytes([rnd.choice(ALPHABET)]) + line[at:]
        elif kind == 2:
            line = line[:at] + line[at + 1:]
        elif kind == 3:
            fields = line.split(b",")
            i = rnd.randrange(len(fields))
            if rnd.random() < 0.5:
                del fields[i]
            else:
                fields.insert(i, fields[i])
            line = b",".join(fields)
        elif kind == 4:
            line = line[:at]
        elif kind == 5:
            line = line + b"," + other
        elif kind == 6:
            fields = line.split(b",")
            fields[0] = rnd.choice(NAMES)
            line = b",".join(fields)
        elif kind == 7:
            line = line + b"9" * rnd.randrange(200, 300)
        else:
            line = line.replace(b",", b",-", 1) if rnd.random() < 0.5 else line + b"*"
    return line


def main():
    count = int(sys.argv[1])
    seed = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2].isdigit() else 1
    sources = sys.argv[3:] if len(sys.argv) > 2 and sys.argv[2].isdigit() else sys.argv[2:]
    lines = []
    for path in sources:
        with open(path, "rb") as f:
            lines += [l.rstrip(b"\r\n") for l in f if l.strip()]
    rnd = random.Random(seed)
    out = sys.stdout.buffer
    for _ in range(count):
        line = rnd.choice(lines)
        if rnd.random() < 0.85:
            line = damage(line, rnd.choice(lines), rnd)
        out.write(line + (b"\r\n" if rnd.random() < 0.7 else b"\n"))


main()
