#!/usr/bin/python3
"""Writes the CAD import benchmark's drawing: a multi-storey office, 100,000 entities, in millimetres.

    make_office.py OUT.dxf [STOREYS]

Ten storeys side by side, each a 200 x 100 m floor outline (layer FLOOR) with a grid of columns (CIRCLE, layer
COLUMNS), partition walls (closed thin LWPOLYLINEs, layer WALLS), 4,000 desks (INSERTs of a block holding the
desk, a chair and a screen, layer FURNITURE) each numbered (TEXT, layer LABELS), and dimension lines (LINE, layer
DIMS). Import it with --floor-layers FLOOR --obstacle-layers COLUMNS,WALLS,FURNITURE.
"""
import sys

import ezdxf

out = sys.argv[1]
storeys = int(sys.argv[2]) if len(sys.argv) > 2 else 10
doc = ezdxf.new("R2018")
doc.header["$INSUNITS"] = 4
desk = doc.blocks.new("DESK")
desk.add_lwpolyline([(0, 0), (1600, 0), (1600, 800), (0, 800)], close=True)
desk.add_circle((800, 1150), 300)
desk.add_line((400, 600), (1200, 600))
msp = doc.modelspace()
entities = 0
for s in range(storeys):
    ox = s * 220000
    msp.add_lwpolyline([(ox, 0), (ox + 200000, 0), (ox + 200000, 100000), (ox, 100000)], close=True,
                       dxfattribs={"layer": "FLOOR"})
    entities += 1
    for cx in range(10):
        for cy in range(10):
            msp.add_circle((ox + 10000 + cx * 20000, 5000 + cy * 10000), 400, dxfattribs={"layer": "COLUMNS"})
            entities += 1
    for w in range(200):
        x = ox + 2000 + (w % 40) * 5000
        y = 2000 + (w // 40) * 20000
        msp.add_lwpolyline([(x, y), (x + 4000, y), (x + 4000, y + 150), (x, y + 150)], close=True,
                           dxfattribs={"layer": "WALLS"})
        entities += 1
    n = 0
    for i in range(80):
        for j in range(50):
            x = ox + 1000 + i * 2480
            y = 3000 + j * 1940
            msp.add_blockref("DESK", (x, y), dxfattribs={"layer": "FURNITURE", "rotation": 0 if j % 2 else 180})
            msp.add_text(str(n), dxfattribs={"layer": "LABELS", "insert": (x, y)})
            n += 1
            entities += 2
    for d in range(1690):
        msp.add_line((ox + d * 100, -3000), (ox + d * 100 + 90, -3000), dxfattribs={"layer": "DIMS"})
        entities += 1
doc.saveas(out)
print(entities, "entities")
