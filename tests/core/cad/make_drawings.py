#!/usr/bin/python3
"""Writes the CAD import tests' drawings with ezdxf, and what each should give, computed with shapely.

    make_drawings.py OUTDIR

Each case is DRAWING.dxf beside an entry of expected.json: the options to import it with, and either the error
text expected (a part of it) or the area in square metres and the area's outlines in world units (x, z), as the
import should make them (world units per metre 10 unless the case says otherwise, centred on the origin).
"""
import json
import math
import os
import sys

import ezdxf
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import unary_union
from shapely import affinity

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
EXPECTED = {}
UNITS = {"mm": (4, 0.001), "cm": (5, 0.01), "m": (6, 1.0), "in": (1, 0.0254)}


def new(version="R2018", unit="m"):
    doc = ezdxf.new(version)
    if unit is not None and version != "R12":
        doc.header["$INSUNITS"] = UNITS[unit][0]
    return doc


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def world_rings(area, metres, per_metre=10.0, centre=True):
    """The area's rings in world units: x = X s, z = -Y s, centred on the origin."""
    s = metres * per_metre
    minx, miny, maxx, maxy = area.bounds
    dx = -(minx + maxx) / 2 * s if centre else 0.0
    dz = (miny + maxy) / 2 * s if centre else 0.0
    polys = [area] if area.geom_type == "Polygon" else list(area.geoms)
    rings = []
    for p in polys:
        for ring in [p.exterior] + list(p.interiors):
            rings.append([[x * s + dx, -y * s + dz] for x, y in ring.coords[:-1]])
    return rings


def expect(name, doc, area, metres, options=None, fmt="asc", tolerance=0.002, per_metre=10.0):
    path = os.path.join(OUT, name + ".dxf")
    if fmt == "bin":
        doc.saveas(path, fmt="bin")
    else:
        doc.saveas(path)
    EXPECTED[name] = {
        "options": options or [],
        "area": area.area * metres * metres,
        "holes": sum(len(p.interiors) for p in ([area] if area.geom_type == "Polygon" else area.geoms)),
        "rings": world_rings(area, metres, per_metre),
        "tolerance": tolerance,  # relative, for the area
    }


def make_valid_polygon(points):
    """The area a self-touching ring stands for, as make-valid mends it."""
    from shapely.validation import make_valid
    return make_valid(Polygon(points))


def expect_error(name, doc, text, options=None):
    doc.saveas(os.path.join(OUT, name + ".dxf"))
    EXPECTED[name] = {"options": options or [], "error": text}


# A hall: one closed polyline, 40 x 20 m.
doc = new()
doc.modelspace().add_lwpolyline(rect(0, 0, 40, 20), close=True, dxfattribs={"layer": "FLOOR"})
expect("hall", doc, Polygon(rect(0, 0, 40, 20)), 1.0)

# An L, in centimetres, off the origin.
doc = new(unit="cm")
l_shape = [(1000, 1000), (4000, 1000), (4000, 2000), (2000, 2000), (2000, 4000), (1000, 4000)]
doc.modelspace().add_lwpolyline(l_shape, close=True)
expect("l_shape", doc, Polygon(l_shape), 0.01)

# A courtyard in a hall, a kiosk in the courtyard (floor again), and the same hall drawn twice.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 60, 40), close=True)
msp.add_lwpolyline(rect(0, 0, 60, 40), close=True)
msp.add_lwpolyline(rect(20, 10, 40, 30), close=True)
msp.add_lwpolyline(rect(28, 18, 32, 22), close=True)
courtyard = Polygon(rect(0, 0, 60, 40), [rect(20, 10, 40, 30)]).union(Polygon(rect(28, 18, 32, 22)))
expect("courtyard", doc, courtyard, 1.0)
expect("courtyard_binary", doc, courtyard, 1.0, fmt="bin")

# Columns: circles on their own layer, cut out as obstacles; a shaft as a polyline with a bulged side.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 30, 20), close=True, dxfattribs={"layer": "FLOOR"})
columns = []
for x in (7.5, 15, 22.5):
    for y in (6, 14):
        msp.add_circle((x, y), 0.4, dxfattribs={"layer": "COLUMNS"})
        columns.append(Point(x, y).buffer(0.4, resolution=512))
msp.add_text("Hall", dxfattribs={"layer": "FLOOR"})
area = Polygon(rect(0, 0, 30, 20)).difference(unary_union(columns))
expect("columns", doc, area, 1.0, ["--floor-layers", "FLOOR", "--obstacle-layers", "COLUMNS"], tolerance=0.001)

# The outline in lines and an arc, with gaps of 2 mm between the pieces, in millimetres.
doc = new(unit="mm")
msp = doc.modelspace()
msp.add_line((0, 0), (20000, 2))
msp.add_line((20000, 0), (20000, 10000))
msp.add_arc((10000, 10000), 10000, 0, 180)  # the top is a half circle
msp.add_line((-2, 10000), (0, 2))
arc = [(10000 + 10000 * math.cos(math.pi * i / 2048), 10000 + 10000 * math.sin(math.pi * i / 2048)) for i in range(2049)]
gapped = Polygon([(0, 0), (20000, 0)] + arc)
expect("gapped_lines", doc, gapped, 0.001, ["--floor-layers", "0"], tolerance=0.001)

# A plan in millimetres: a hall with a rounded corner (a bulge), a stair shaft cut out as an obstacle.
doc = new(unit="mm")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0, 0, 0, 0), (36000, 0, 0, 0, math.tan(math.pi / 8)), (40000, 4000, 0, 0, 0),
                    (40000, 20000, 0, 0, 0), (0, 20000, 0, 0, 0)], format="xyseb", close=True,
                   dxfattribs={"layer": "PLAN"})
msp.add_lwpolyline(rect(5000, 5000, 9000, 12000), close=True, dxfattribs={"layer": "SHAFT"})
corner = Point(36000, 4000).buffer(4000, resolution=1024)
hall = Polygon([(0, 0), (36000, 0), (36000, 4000), (40000, 4000), (40000, 20000), (0, 20000)]).union(
    corner.intersection(Polygon(rect(36000, 0, 40000, 4000))))
expect("millimetres", doc, hall.difference(Polygon(rect(5000, 5000, 9000, 12000))), 0.001,
       ["--floor-layers", "PLAN", "--obstacle-layers", "SHAFT"], tolerance=0.001)

# Blocks: a desk (a closed polyline) inserted rotated, mirrored and scaled, a nested block of two desks, and an
# array of columns (column and row counts).
doc = new()
desk = doc.blocks.new("DESK", base_point=(1, 0.5))
desk.add_lwpolyline(rect(0, 0, 2, 1), close=True, dxfattribs={"layer": "0"})
pair = doc.blocks.new("PAIR")
pair.add_blockref("DESK", (0, 0))
pair.add_blockref("DESK", (0, 3), dxfattribs={"rotation": 180})
col = doc.blocks.new("COL")
col.add_lwpolyline(rect(-0.25, -0.25, 0.25, 0.25), close=True)
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 40, 30), close=True, dxfattribs={"layer": "FLOOR"})
msp.add_blockref("DESK", (10, 10), dxfattribs={"rotation": 30, "layer": "FURNITURE"})
msp.add_blockref("DESK", (20, 10), dxfattribs={"xscale": -1.5, "rotation": 45, "layer": "FURNITURE"})
msp.add_blockref("PAIR", (30, 20), dxfattribs={"rotation": 90, "yscale": -1, "layer": "FURNITURE"})
arr = msp.add_blockref("COL", (5, 25), dxfattribs={"layer": "FURNITURE"})
arr.dxf.column_count = 4
arr.dxf.row_count = 2
arr.dxf.column_spacing = 8
arr.dxf.row_spacing = -3
holes = []
base_desk = affinity.translate(Polygon(rect(0, 0, 2, 1)), -1, -0.5)
holes.append(affinity.translate(affinity.rotate(base_desk, 30, origin=(0, 0)), 10, 10))
holes.append(affinity.translate(affinity.rotate(affinity.scale(base_desk, -1.5, 1, origin=(0, 0)), 45, origin=(0, 0)), 20, 10))
pair_shapes = [base_desk, affinity.translate(affinity.rotate(base_desk, 180, origin=(0, 0)), 0, 3)]
for shape in pair_shapes:
    holes.append(affinity.translate(affinity.rotate(affinity.scale(shape, 1, -1, origin=(0, 0)), 90, origin=(0, 0)), 30, 20))
for c in range(4):
    for r in range(2):
        holes.append(Polygon(rect(5 + 8 * c - 0.25, 25 - 3 * r - 0.25, 5 + 8 * c + 0.25, 25 - 3 * r + 0.25)))
expect("blocks", doc, Polygon(rect(0, 0, 40, 30)).difference(unary_union(holes)), 1.0,
       ["--floor-layers", "FLOOR", "--obstacle-layers", "FURNITURE"])

# A hatched floor: a hatch whose outer path is made of edges (lines and a clockwise arc) and whose inner path is
# a polyline (a hole), and nothing else.
doc = new()
msp = doc.modelspace()
hatch = msp.add_hatch(dxfattribs={"layer": "HATCH"})
edges = hatch.paths.add_edge_path()
edges.add_line((0, 0), (20, 0))
edges.add_line((20, 0), (20, 10))
edges.add_arc((15, 10), 5, 0, 180, ccw=True)
edges.add_line((10, 10), (0, 10))
edges.add_line((0, 10), (0, 0))
hatch.paths.add_polyline_path(rect(2, 2, 6, 6), is_closed=True)
outer = Polygon([(0, 0), (20, 0)] + [(15 + 5 * math.cos(math.pi * i / 1024), 10 + 5 * math.sin(math.pi * i / 1024))
                                     for i in range(1025)] + [(0, 10)])
expect("hatched", doc, outer.difference(Polygon(rect(2, 2, 6, 6))), 1.0, tolerance=0.001)

# Curves: a floor bounded by a closed spline through a fit-free control polygon, and an elliptic pond in it.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 50, 30), close=True, dxfattribs={"layer": "FLOOR"})
msp.add_ellipse((25, 15), major_axis=(8, 0), ratio=0.5, dxfattribs={"layer": "POND"})
pond = affinity.scale(Point(25, 15).buffer(8, resolution=1024), 1, 0.5)
expect("ellipse", doc, Polygon(rect(0, 0, 50, 30)).difference(pond), 1.0,
       ["--floor-layers", "FLOOR", "--obstacle-layers", "POND"], tolerance=0.001)

# A floor large enough to be cut into tiles: a hall with a courtyard and a kiosk in it (floor again), rows of
# round columns, each row shifted against the one before so that lines down the hall run through columns wherever
# they fall (but beside the courtyard), and a long counter across the hall (an obstacle across many tiles).
doc = new()
msp = doc.modelspace()
for r in (rect(0, 0, 60, 40), rect(20, 14, 40, 26), rect(27, 17, 33, 23)):
    msp.add_lwpolyline(r, close=True, dxfattribs={"layer": "FLOOR"})
obstacles = []
for i in range(11):
    for j in range(6):
        x, y = 2.5 + 5 * i + 0.85 * j, 2.5 + 6 * j + 0.4 * (i % 3)
        if 19 < x < 41 and 13 < y < 27:
            continue
        msp.add_circle((x, y), 0.45, dxfattribs={"layer": "COLUMNS"})
        obstacles.append(Point(x, y).buffer(0.45, resolution=512))
msp.add_lwpolyline(rect(1.5, 36.5, 58.5, 37.3), close=True, dxfattribs={"layer": "FURNITURE"})
obstacles.append(Polygon(rect(1.5, 36.5, 58.5, 37.3)))
tiled = Polygon(rect(0, 0, 60, 40), [rect(20, 14, 40, 26)]).union(Polygon(rect(27, 17, 33, 23)))
expect("tiled_courtyard", doc, tiled.difference(unary_union(obstacles)), 1.0,
       ["--floor-layers", "FLOOR", "--obstacle-layers", "COLUMNS,FURNITURE"], tolerance=0.001)

# R12 (no $INSUNITS in its header): refused without --unit, read with it; the POLYLINE with VERTEX records.
doc = new("R12", unit=None)
doc.modelspace().add_polyline2d(rect(0, 0, 12, 8), close=True)
expect_error("r12_unitless", doc, "the drawing does not say its unit")
expect("r12_metres", doc, Polygon(rect(0, 0, 12, 8)), 1.0, ["--unit", "m"])

# Errors.
doc = new(unit="mm")
doc.modelspace().add_lwpolyline([(12040, 3310), (0, 3310), (0, 0), (12040, 0), (12040, 3262)],
                                dxfattribs={"layer": "WALLS"})
expect_error("open_outline", doc, "the outline on layer WALLS is open", ["--floor-layers", "WALLS"])
# The same drawing with no options: WALLS is named as walls, so the polyline is a single-line wall 100 mm thick and
# the floor is what it encloses (the 48 mm gap is far narrower than a door).
expect("open_outline_default", doc, Polygon(rect(50, 50, 11990, 3260)), 0.001)

doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 40, 20), close=True)
msp.add_lwpolyline(rect(10, 5, 20, 15), close=True)
msp.add_lwpolyline(rect(15, 8, 50, 12), close=True)
expect_error("crossing", doc, "outlines cross at (20, 12)")

# An outline that crosses itself: mended into its two triangles, with a warning naming it.
doc = new()
doc.modelspace().add_lwpolyline([(0, 0), (10, 10), (10, 0), (0, 10)], close=True, dxfattribs={"layer": "BOW"})
doc.saveas(os.path.join(OUT, "self_crossing.dxf"))
EXPECTED["self_crossing"] = {"options": [], "warning": "the outline on layer BOW (LWPOLYLINE", "area": 50.0}

doc = new()
a = doc.blocks.new("A")
b = doc.blocks.new("B")
a.add_blockref("B", (1, 0))
b.add_blockref("A", (0, 1))
doc.modelspace().add_blockref("A", (0, 0))
expect_error("block_cycle", doc, "is inserted inside itself")

# ---- Floors from layers by role: walls and doors as architects draw them, faults, units, hidden layers ----


def expect_floor(name, doc, area, metres, options=None, tolerance=0.005, pieces=1, says=None, labels=None,
                 openings=None):
    """A drawing whose floor is checked by its area (within `tolerance`), its pieces, what the import says and the
    exits it finds: (kind, x, z, width, direction) in world units, in the plan's order (x and z None: not checked)."""
    doc.saveas(os.path.join(OUT, name + ".dxf"))
    EXPECTED[name] = {"options": options or [], "floor_area": area.area * metres * metres, "tolerance": tolerance,
                      "pieces": pieces, "says": says or "", "labels": labels or [],
                      "openings": [{"kind": k, "x": x, "z": z, "width": w, "direction": d}
                                   for k, x, z, w, d in (openings or [])]}


def band(x0, y0, x1, y1):
    return Polygon(rect(x0, y0, x1, y1))


def draw_faces(msp, material, layer):
    """The boundary of wall material as LINEs: face lines, with jambs where the walls end at openings."""
    polys = [material] if material.geom_type == "Polygon" else list(material.geoms)
    for p in polys:
        for ring in [p.exterior] + list(p.interiors):
            pts = list(ring.coords)
            for a, b in zip(pts, pts[1:]):
                msp.add_line(a, b, dxfattribs={"layer": layer})


def door_block(doc, name="DOOR"):
    """A door of 900 mm: its leaf and its swing."""
    block = doc.blocks.new(name)
    block.add_line((0, 0), (0, 900), dxfattribs={"layer": "0"})
    block.add_arc((0, 0), 900, 0, 90, dxfattribs={"layer": "0"})
    return block


# An architect's storey, 30 x 16 m in millimetres: walls drawn as face lines with jambs at their openings (300 mm
# outside, 120 mm inside, meeting in T-junctions), door gaps with door blocks on the door layer, an exit in the
# outer wall, columns in the corridor, desks, a solid fill of one wall, room names, a dimension, and a frozen
# grid frame around everything. With no options it gives its rooms and corridor as one floor.
doc = new(unit="mm")
msp = doc.modelspace()
outer = band(0, 0, 30000, 16000).difference(band(300, 300, 29700, 15700))
outer = outer.difference(band(14000, -1, 15000, 301))  # the exit
inner = unary_union([band(300, 6880, 29700, 7000), band(300, 9000, 29700, 9120), band(9940, 300, 10060, 6880),
                     band(19940, 300, 20060, 6880), band(14940, 9120, 15060, 15700)])
for gap in (band(4000, 6870, 4900, 7010), band(14000, 6870, 14900, 7010), band(24000, 6870, 24900, 7010),
            band(7000, 8990, 7900, 9130), band(22000, 8990, 22900, 9130)):
    inner = inner.difference(gap)
material = unary_union([outer, inner])
draw_faces(msp, material, "A-WALL")
door_block(doc)
for x, y, rotation in ((4000, 7000, 0), (14000, 7000, 0), (24000, 7000, 0), (7000, 9000, 0), (22000, 9000, 0),
                       (14000, 300, 0)):
    msp.add_blockref("DOOR", (x, y), dxfattribs={"layer": "A-DOOR", "rotation": rotation})
columns = [band(x - 200, 7800, x + 200, 8200) for x in (5000, 15000, 25000)]
for c in columns:
    msp.add_lwpolyline(list(c.exterior.coords)[:-1], close=True, dxfattribs={"layer": "S-COLS"})
desk = doc.blocks.new("DESK")
desk.add_lwpolyline(rect(0, 0, 1600, 800), close=True)
desks = []
for x, y in ((2000, 2000), (12000, 2000), (22000, 2000), (3000, 12000), (18000, 12000)):
    msp.add_blockref("DESK", (x, y), dxfattribs={"layer": "A-FURN"})
    desks.append(band(x, y, x + 1600, y + 800))
poche = msp.add_hatch(color=1, dxfattribs={"layer": "A-WALL"})
poche.paths.add_polyline_path(rect(9940, 300, 10060, 6880), is_closed=True)
for text, x, y in (("Office 1", 5000, 3500), ("Office 2", 15000, 3500), ("Office 3", 25000, 3500),
                   ("Corridor", 10000, 8300)):
    msp.add_text(text, dxfattribs={"layer": "A-ANNO-TEXT", "height": 250, "insert": (x, y)})
msp.add_mtext("Meeting\\Proom", dxfattribs={"layer": "A-ANNO-TEXT", "char_height": 250, "insert": (7000, 12500)})
msp.add_linear_dim(base=(0, -1500), p1=(0, 0), p2=(30000, 0), dxfattribs={"layer": "A-ANNO-DIMS"}).render()
grid = doc.layers.add("A-GRID")
grid.freeze()
msp.add_lwpolyline(rect(-2000, -2000, 32000, 18000), close=True, dxfattribs={"layer": "A-GRID"})
floor = band(0, 0, 30000, 16000).difference(material).difference(unary_union(columns + desks))
floor = unary_union([p for p in getattr(floor, "geoms", [floor]) if p.area > 1e6])  # not the wall's own outside
# Its one exit is the door in the outer wall (the five between rooms lead nowhere out): 1 m wide, along x.
expect_floor("architect", doc, floor, 0.001, tolerance=0.003,
             labels=["Office 1", "Office 2", "Office 3", "Corridor", "Meeting room"],
             openings=[("door", None, None, 10, 0)])

# Each way of drawing walls: the same two rooms, 10 x 6 m and 6 x 6 m, joined by a 900 mm door gap in the
# partition, in metres.
two_rooms = unary_union([band(0, 0, 16.2, 0.2), band(0, 6.2, 16.2, 6.4), band(0, 0, 0.2, 6.4), band(16, 0, 16.2, 6.4),
                         band(10.1, 0.2, 10.3, 2.0), band(10.1, 2.9, 10.3, 6.2)])
two_rooms_floor = band(0.2, 0.2, 16.0, 6.2).difference(two_rooms)
# closed wall outlines, one per wall piece (overlapping at the corners)
doc = new()
msp = doc.modelspace()
for piece in (band(0, 0, 16.2, 0.2), band(0, 6.2, 16.2, 6.4), band(0, 0, 0.2, 6.4), band(16, 0, 16.2, 6.4),
              band(10.1, 0.2, 10.3, 2.0), band(10.1, 2.9, 10.3, 6.2)):
    msp.add_lwpolyline(list(piece.exterior.coords)[:-1], close=True, dxfattribs={"layer": "Walls"})
expect_floor("walls_outlines", doc, two_rooms_floor, 1.0)
# face lines with jambs
doc = new()
draw_faces(doc.modelspace(), two_rooms, "A-WALL")
expect_floor("walls_face_lines", doc, two_rooms_floor, 1.0)
# The plan's exits, kept where the drawing has them (--no-centre: world x = 10 X, z = -10 Y): a door block in a
# 0.9 m gap of the 0.3 m outer wall (runs along z), a 1.1 m gap with no door (along x), a line on the exit layer
# across the outer wall of the other room (2 m, along z); the door gap in the partition and a door into a shaft
# are no exits.
doc = new()
msp = doc.modelspace()
exits_walls = unary_union([band(0, 0, 16.3, 6.6).difference(band(0.3, 0.3, 16.0, 6.3)), band(10.1, 0.3, 10.3, 2.0),
                           band(10.1, 2.9, 10.3, 6.3)])
exits_walls = exits_walls.difference(band(-0.01, 4.0, 0.31, 4.9)).difference(band(3.0, -0.01, 4.1, 0.31))
draw_faces(msp, exits_walls, "A-WALL")
door_m = doc.blocks.new("DOOR_M")
door_m.add_line((0, 0), (0, 0.9), dxfattribs={"layer": "0"})
door_m.add_arc((0, 0), 0.9, 0, 90, dxfattribs={"layer": "0"})
msp.add_blockref("DOOR_M", (0.3, 4.0), dxfattribs={"layer": "A-DOOR"})
msp.add_line((16.15, 2.0), (16.15, 4.0), dxfattribs={"layer": "EXIT"})
# a shaft in the first room with a door into it: inside the building, so no exit
msp.add_lwpolyline(rect(6.0, 3.0, 8.0, 5.0), close=True, dxfattribs={"layer": "A-SHAFT"})
msp.add_blockref("DOOR_M", (8.0, 3.5), dxfattribs={"layer": "A-DOOR"})
expect_floor("exits_from_plan", doc, band(0.3, 0.3, 16.0, 6.3).difference(exits_walls).difference(
             band(6.0, 3.0, 8.0, 5.0)), 1.0, tolerance=0.01,
             options=["--no-centre", "--exit-layers", "EXIT"],
             openings=[("door", 1.5, -44.5, 9, 90), ("exit line", 161.5, -30, 20, 90), ("gap", 35.5, -1.5, 11, 0)])
# polylines with their width (wall axes), on a French layer
doc = new()
msp = doc.modelspace()
for axis in ([(0.1, 0.1), (16.1, 0.1), (16.1, 6.3), (0.1, 6.3)],):
    msp.add_lwpolyline(axis, close=True, dxfattribs={"layer": "MUR", "const_width": 0.2})
msp.add_lwpolyline([(10.2, 0.2), (10.2, 2.0)], dxfattribs={"layer": "MUR", "const_width": 0.2})
msp.add_lwpolyline([(10.2, 2.9), (10.2, 6.2)], dxfattribs={"layer": "MUR", "const_width": 0.2})
expect_floor("walls_wide_polylines", doc, two_rooms_floor, 1.0)
# solid hatches
doc = new()
msp = doc.modelspace()
for piece in (two_rooms if two_rooms.geom_type == "MultiPolygon" else [two_rooms]):
    h = msp.add_hatch(color=8, dxfattribs={"layer": "A-WALL-PATT"})
    h.paths.add_polyline_path(list(piece.exterior.coords)[:-1], is_closed=True)
    for hole in piece.interiors:
        h.paths.add_polyline_path(list(hole.coords)[:-1], is_closed=True)
expect_floor("walls_hatched", doc, two_rooms_floor, 1.0, options=["--wall-layers", "A-WALL-PATT"])
# single lines without a width: 100 mm walls about each line
doc = new()
msp = doc.modelspace()
for a, b in (((0, 0), (16, 0)), ((16, 0), (16, 6)), ((16, 6), (0, 6)), ((0, 6), (0, 0)), ((10, 0), (10, 2)),
             ((10, 2.9), (10, 6))):
    msp.add_line(a, b, dxfattribs={"layer": "WALLS"})
single = unary_union([LineString([a, b]).buffer(0.05, cap_style=2) for a, b in (
    ((0, 0), (16, 0)), ((16, 0), (16, 6)), ((16, 6), (0, 6)), ((0, 6), (0, 0)), ((10, 0), (10, 2)),
    ((10, 2.9), (10, 6)))])
expect_floor("walls_single_lines", doc, band(0, 0, 16, 6).difference(single), 1.0, tolerance=0.003)

# Doors: rooms drawn as lines, each room on a layer of its own, closed by the door line on the door layer.
doc = new()
msp = doc.modelspace()
for a, b in (((0, 0), (10, 0)), ((10, 0), (10, 2)), ((10, 2.9), (10, 6)), ((10, 6), (0, 6)), ((0, 6), (0, 0))):
    msp.add_line(a, b, dxfattribs={"layer": "Raum_1"})
for a, b in (((10, 0), (16, 0)), ((16, 0), (16, 6)), ((16, 6), (10, 6))):
    msp.add_line(a, b, dxfattribs={"layer": "Raum_2"})
msp.add_line((10, 2), (10, 2.9), dxfattribs={"layer": "Tueren"})
expect_floor("rooms_closed_by_doors", doc, band(0, 0, 16, 6), 1.0)
# a door block with its swing inserted on the wall layer: a door, not a wall across its gap
doc = new(unit="mm")
msp = doc.modelspace()
for a, b in (((0, 0), (16000, 0)), ((16000, 0), (16000, 6000)), ((16000, 6000), (0, 6000)), ((0, 6000), (0, 0)),
             ((10000, 0), (10000, 2000)), ((10000, 2900), (10000, 6000))):
    msp.add_line(a, b, dxfattribs={"layer": "WALLS"})
door_block(doc, "A-DOOR-SINGLE")
msp.add_blockref("A-DOOR-SINGLE", (10000, 2000), dxfattribs={"layer": "WALLS", "rotation": 0})
single_mm = unary_union([LineString([a, b]).buffer(50, cap_style=2) for a, b in (
    ((0, 0), (16000, 0)), ((16000, 0), (16000, 6000)), ((16000, 6000), (0, 6000)), ((0, 6000), (0, 0)),
    ((10000, 0), (10000, 2000)), ((10000, 2900), (10000, 6000)))])
expect_floor("door_block_on_wall_layer", doc, band(0, 0, 16000, 6000).difference(single_mm), 0.001,
             tolerance=0.003)

# Faults: a wall outline that touches itself (mended), one without area (left out), and a stray open line on a
# chosen floor layer (not fatal): the floor, with one warning that counts them.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 20, 10), close=True, dxfattribs={"layer": "FLOOR"})
msp.add_line((2, 2), (3, 3), dxfattribs={"layer": "FLOOR"})
msp.add_lwpolyline([(5, 5), (7, 5), (7, 7), (6, 5), (5, 7)], close=True, dxfattribs={"layer": "WALLS"})
msp.add_lwpolyline([(12, 5), (14, 5), (16, 5)], close=True, dxfattribs={"layer": "WALLS"})
bow = make_valid_polygon([(5, 5), (7, 5), (7, 7), (6, 5), (5, 7)])
expect_floor("faulty_outlines", doc, band(0, 0, 20, 10).difference(bow), 1.0,
             options=["--floor-layers", "FLOOR", "--wall-layers", "WALLS"],
             says="2 outlines could not be used as drawn (1 mended, 1 left out): the outline on layer WALLS")

# Units: a 40 m hall with 0.9 m door swings in a file that says millimetres (read in metres, and said so);
# the same unitless (refused, naming metres); a plan in units of 10 m given as --unit 10m.
doc = new(unit="mm")
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 40, 20), close=True, dxfattribs={"layer": "FLOOR"})
for x in (5, 15, 25):
    msp.add_arc((x, 20), 0.9, 270, 360, dxfattribs={"layer": "DOORS"})
expect_floor("unit_says_mm", doc, band(0, 0, 40, 20), 1.0, says="the drawing says mm, but its door swings are "
             "0.9 units wide")
doc.header["$INSUNITS"] = 0
expect_error("unit_unitless", doc, "probably metres (--unit m)")
doc = new(unit=None)
doc.header["$INSUNITS"] = 0
doc.modelspace().add_lwpolyline(rect(0, 0, 4, 2), close=True, dxfattribs={"layer": "FLOOR"})
expect_floor("unit_of_ten_metres", doc, band(0, 0, 4, 2), 10.0, options=["--unit", "10m"])

# Layers that are off or frozen are not read: an off layer's frame would otherwise be the floor's outline.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 20, 10), close=True, dxfattribs={"layer": "FLOOR"})
frame = doc.layers.add("FRAME")
frame.off()
msp.add_lwpolyline(rect(-10, -10, 40, 30), close=True, dxfattribs={"layer": "FRAME"})
expect_floor("off_layer", doc, band(0, 0, 20, 10), 1.0)

# A layer name in the drawing's code page (R2000, ANSI_1252): decoded, and typed in any case it matches.
doc = new("R2000")
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 20, 10), close=True, dxfattribs={"layer": "BODEN"})
msp.add_lwpolyline(rect(5, 5, 7, 7), close=True, dxfattribs={"layer": "AUSSTELLUNGSMÖBEL"})
expect_floor("code_page", doc, band(0, 0, 20, 10).difference(band(5, 5, 7, 7)), 1.0,
             options=["--floor-layers", "Boden", "--obstacle-layers", "ausstellungsmöbel"])

# A sheet's frame on a layer whose name says nothing, around a floor with a courtyard on another such layer: a
# lone rectangle beside layers that hold more is left out, and the floor is the one within.
doc = new()
msp = doc.modelspace()
msp.add_lwpolyline(rect(0, 0, 20, 10), close=True, dxfattribs={"layer": "0"})
msp.add_lwpolyline(rect(8, 4, 12, 6), close=True, dxfattribs={"layer": "0"})
msp.add_lwpolyline(rect(-5, -5, 25, 15), close=True, dxfattribs={"layer": "Layer1"})
expect_floor("sheet_frame", doc, band(0, 0, 20, 10).difference(band(8, 4, 12, 6)), 1.0)

# The same frame on a layer named as the floor: its rectangle shapes the outline, around the building too, and
# the import says it may be a frame.
doc = new()
msp = doc.modelspace()
draw_faces(msp, two_rooms, "A-WALL")
msp.add_lwpolyline(rect(-5, -5, 21.2, 11.4), close=True, dxfattribs={"layer": "A-FLOOR"})
expect_floor("frame_as_floor", doc, band(-5, -5, 21.2, 11.4).difference(band(0, 0, 16.2, 6.4)).union(
    two_rooms_floor), 1.0, pieces=2, says="layer A-FLOOR holds only a rectangle")

# A site plan whose only wall layer is its fence (open at its gate) and a guard house: the walls enclose the house
# alone, and the import names the layers it left out that hold the buildings' rooms as closed outlines.
doc = new()
msp = doc.modelspace()
doc.layers.add("Offices")
doc.layers.add("Labs")
msp.add_lwpolyline([(10, 0), (100, 0), (100, 80), (0, 80), (0, 0)], dxfattribs={"layer": "Walls"})
for a, b in (((50, 40), (54, 40)), ((54, 40), (54, 44)), ((54, 44), (50, 44)), ((50, 44), (50, 40))):
    msp.add_line(a, b, dxfattribs={"layer": "Walls"})
for x in (10, 30):
    msp.add_lwpolyline(rect(x, 10, x + 15, 30), close=True, dxfattribs={"layer": "Offices"})
msp.add_lwpolyline(rect(60, 50, 90, 70), close=True, dxfattribs={"layer": "Labs"})
expect_floor("site_fence", doc, band(50.05, 40.05, 53.95, 43.95), 1.0,
             says="choose the layers of the floor (of those left out, Offices, Labs hold closed outlines)")

with open(os.path.join(OUT, "expected.json"), "w") as f:
    json.dump(EXPECTED, f, indent=1, sort_keys=True)
