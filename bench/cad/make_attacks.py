#!/usr/bin/python3
"""Writes the hostile drawings of the CAD import's bound checks, and a list of them.

    make_attacks.py OUTDIR [--large]

Each drawing is OUTDIR/NAME.dxf; OUTDIR/attacks.tsv lists one a line: the name, the options to import it with
(space-separated, "-" for none) and what the import must do ("floor": write a floor; "refused": refuse it with a
message). --large adds the drawings of hundreds of megabytes (the empty entities, the oversized file).
"""
import math
import os
import sys

OUT = sys.argv[1]
LARGE = "--large" in sys.argv[2:]
os.makedirs(OUT, exist_ok=True)
LIST = []


def header(unit=6):
    return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n%d\n0\nENDSEC\n" % unit


def entities(body):
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n"


def blocks(body):
    return "0\nSECTION\n2\nBLOCKS\n" + body + "0\nENDSEC\n"


def square(x0, y0, x1, y1, layer="0"):
    return ("0\nLWPOLYLINE\n8\n%s\n90\n4\n70\n1\n10\n%r\n20\n%r\n10\n%r\n20\n%r\n10\n%r\n20\n%r\n10\n%r\n20\n%r\n"
            % (layer, x0, y0, x1, y0, x1, y1, x0, y1))


def write(name, text, options="-", expect="refused"):
    with open(os.path.join(OUT, name + ".dxf"), "w", newline="\n") as f:
        f.write(text)
    LIST.append((name, options, expect))


def write_stream(name, parts, options="-", expect="refused"):
    with open(os.path.join(OUT, name + ".dxf"), "w", newline="\n") as f:
        for part in parts:
            f.write(part)
    LIST.append((name, options, expect))


# Curves whose numbers would decide a loop's count or put points out of reach: an ELLIPSE with a start parameter of
# 1e300 (an arc like any), an arc angle and a rotation of 1e308 (angles like any), a bulge of 1e308 and a radius of
# 1e300 (refused, naming the entity).
write("ellipse_start_1e300", header() + entities(
    "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n40\n0.5\n41\n1e300\n42\n0\n"))
write("arc_angle_1e308", header() + entities(square(0, 0, 100, 100) +
      "0\nARC\n8\nWALLS\n10\n50\n20\n50\n40\n10\n50\n1e308\n51\n90\n"), "--floor-layers 0", "floor")
write("bulge_1e308", header() + entities(
    "0\nLWPOLYLINE\n5\n2F\n8\nWALLS\n90\n3\n70\n1\n10\n0\n20\n0\n42\n1e308\n10\n10\n20\n0\n10\n10\n20\n10\n"))
write("rotation_1e308", header() + blocks(
    "0\nBLOCK\n2\nB\n10\n0\n20\n0\n" + square(0, 0, 1, 1) + "0\nENDBLK\n") + entities(
    square(-50, -50, 50, 50, "FLOOR") + "0\nINSERT\n5\n4B\n8\nDESKS\n2\nB\n10\n5\n20\n5\n50\n1e308\n"),
    "--floor-layers FLOOR --obstacle-layers DESKS", "floor")
write("ellipse_ratio_1e308", header() + entities(
    "0\nELLIPSE\n5\nE1\n8\nDESKS\n10\n50\n20\n40\n11\n10\n21\n0\n40\n1e308\n"))
write("circle_radius_1e300", header() + entities("0\nCIRCLE\n5\nC1\n8\n0\n10\n0\n20\n0\n40\n1e300\n"))

# A SPLINE of 100,000 control points (a knot span looked up from the start for each point took 21 s) and one of
# 1,000,000.
for count in (100000, 1000000):
    parts = [header(), "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n8\n0\n70\n1\n71\n3\n"]
    for k in range(count + 4):
        parts.append("40\n%d\n" % min(max(k - 3, 0), count - 3))
    for k in range(count):
        a = 2 * math.pi * k / count
        parts.append("10\n%.6f\n20\n%.6f\n30\n0\n" % (1000 * math.cos(a), 1000 * math.sin(a)))
    parts.append("0\nENDSEC\n")
    write_stream("spline_%d" % count, parts, "-", "floor")

# One LINE inserted 1000 x 1000 times at one spot: a million lines whose ends all meet at two points.
write("insert_line_1000x1000", header() + blocks("0\nBLOCK\n2\nL\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n") +
      entities("0\nINSERT\n8\n0\n2\nL\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n0\n45\n0\n"))

# 200,000 lines joined with a tolerance of 1e12 mm: every end within reach of every other.
parts = [header(), "0\nSECTION\n2\nENTITIES\n"]
for k in range(200000):
    x, y = (k * 7919) % 4000, (k * 104729) % 3000
    parts.append("0\nLINE\n8\n0\n10\n%d\n20\n%d\n11\n%d\n21\n%d\n" % (x, y, x + 1, y + 2))
parts.append("0\nENDSEC\n")
write_stream("lines_200000_tolerance_1e12", parts, "--join-tolerance 1e12")

# Nested squares: 1,000 and 100,000 deep (their relations were tested pair by pair).
for count in (1000, 100000):
    parts = [header(), "0\nSECTION\n2\nENTITIES\n"]
    for k in range(count):
        parts.append(square(-count + k, -count + k, count - k, count - k))
    parts.append("0\nENDSEC\n")
    write_stream("nested_squares_%d" % count, parts, "-", "floor")

# Arrays of arrays: a 2 KB drawing whose blocks, each an INSERT of the one below in a 100 x 100 array, would place
# 10^16 copies.
body = "0\nBLOCK\n2\nA0\n10\n0\n20\n0\n" + square(0, 0, 1, 1) + "0\nENDBLK\n"
for level in range(1, 9):
    body += ("0\nBLOCK\n2\nA%d\n10\n0\n20\n0\n0\nINSERT\n8\n0\n2\nA%d\n10\n0\n20\n0\n70\n100\n71\n100\n44\n2\n45\n2\n"
             "0\nENDBLK\n" % (level, level - 1))
write("nested_arrays", header() + blocks(body) + entities("0\nINSERT\n8\n0\n2\nA8\n10\n0\n20\n0\n"))

# An array within the copies allowed whose block of three lines places 3,000,000 entities.
write("array_of_3000000_entities", header() + blocks(
    "0\nBLOCK\n2\nL\n10\n0\n20\n0\n" + "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n" * 3 + "0\nENDBLK\n") +
      entities("0\nINSERT\n5\n77\n8\nDESKS\n2\nL\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n2\n45\n2\n"))

# Units: a header whose $INSUNITS is no unit code, or not a whole number.
write("insunits_minus_5", header(-5) + entities(square(0, 0, 10, 10)))
write("insunits_3_5", "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n3.5\n0\nENDSEC\n" + entities(square(0, 0, 10, 10)))

# A layer name with an escape sequence and a carriage return: shown escaped, never raw.
write("layer_escape", header() + entities(square(0, 0, 10, 10, "\x1b]0;owned\x07\x1b[2J\rFloor written to /etc/shadow")),
      "--floor-layers NOSUCH")

if LARGE:
    # 98 MB of empty LINE records: each kept as an entity with no points.
    with open(os.path.join(OUT, "empty_lines_98mb.dxf"), "w", newline="\n") as f:
        f.write(header() + "0\nSECTION\n2\nENTITIES\n")
        record = "0\nLINE\n"
        f.write(record * (98 * 1000 * 1000 // len(record)))
        f.write("0\nENDSEC\n0\nEOF\n")
    LIST.append(("empty_lines_98mb", "-", "refused"))
    # A drawing of 2 GB (holes in the file: nothing is written to the disk), beyond the size a drawing may have.
    with open(os.path.join(OUT, "two_gigabytes.dxf"), "w") as f:
        f.write(header())
        f.truncate(2 * 1024 * 1024 * 1024)
    LIST.append(("two_gigabytes", "-", "refused"))

with open(os.path.join(OUT, "attacks.tsv"), "w") as f:
    for name, options, expect in LIST:
        f.write("%s\t%s\t%s\n" % (name, options, expect))
