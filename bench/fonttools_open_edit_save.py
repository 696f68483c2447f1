#!/usr/bin/python3
"""fontTools' side of the open, edit, save benchmark.

Usage: fonttools_open_edit_save.py FONT OUT [REPEATS]

Opens FONT lazily (a collection through TTCollection), sets head.fontRevision
of every member font, saves to OUT, and prints the median milliseconds of one
such round over REPEATS rounds (after one warm-up round): wall-clock time,
then processor time. Bounding boxes are
not recomputed on save (KYV does not recompute them either); the modified
date is stamped, as KYV does.
"""
import statistics
import sys
import time

from fontTools.ttLib import TTCollection, TTFont


def round_trip(src, dst, revision):
    with open(src, "rb") as f:
        collection = f.read(4) == b"ttcf"
    if collection:
        ttc = TTCollection(src, lazy=True, recalcBBoxes=False)
        for font in ttc.fonts:
            font["head"].fontRevision = revision
        ttc.save(dst)
        ttc.close()
    else:
        font = TTFont(src, lazy=True, recalcBBoxes=False)
        font["head"].fontRevision = revision
        font.save(dst)
        font.close()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    src, dst = sys.argv[1], sys.argv[2]
    repeats = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    round_trip(src, dst, 2.0)
    wall, cpu = [], []
    for n in range(max(repeats, 1)):
        start, start_cpu = time.perf_counter(), time.process_time()
        round_trip(src, dst, 2.0 + n / 1000.0)
        wall.append((time.perf_counter() - start) * 1000.0)
        cpu.append((time.process_time() - start_cpu) * 1000.0)
    print("%.3f %.3f" % (statistics.median(wall), statistics.median(cpu)))


if __name__ == "__main__":
    main()
