#!/usr/bin/python3
"""Writes a hall of N x N square columns as a DXF drawing in millimetres: a floor outline (layer FLOOR) 1.4 m per
column each way, each column 20 cm square (layer COLUMNS). 71 columns a side give a floor of 20,248 outline edges
once imported with --floor-layers FLOOR --obstacle-layers COLUMNS.

    make_hall.py N OUT.dxf
"""
import sys

side = int(sys.argv[1])
size = 1400 * side


def square(x0, y0, x1, y1, layer):
    return ("0\nLWPOLYLINE\n8\n%s\n90\n4\n70\n1\n10\n%r\n20\n%r\n10\n%r\n20\n%r\n10\n%r\n20\n%r\n10\n%r\n20\n%r\n"
            % (layer, x0, y0, x1, y0, x1, y1, x0, y1))


parts = ["0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n",
         square(0, 0, size, size, "FLOOR")]
for i in range(side):
    for j in range(side):
        x, y = 700 + i * 1400, 700 + j * 1400
        parts.append(square(x, y, x + 200, y + 200, "COLUMNS"))
parts.append("0\nENDSEC\n0\nEOF\n")
with open(sys.argv[2], "w") as out:
    out.write("".join(parts))
