#!/usr/bin/python3
"""The floor areas the real drawings' test table expects, computed with ezdxf and shapely (not with Egressa).

    real_drawings_oracle.py REAL_DXF_DIR [NAME...]

Prints, per drawing, the area in square metres that its lines enclose less its walls and obstacles, with the
layers a planner chooses (the same roles as the table in RealDrawingsTest.cpp), and how many pieces of more than
1 m2 it has. Run by hand when the table is made or a drawing's roles change; the tests never run it.
- Blocks are expanded (an entity on layer 0 inside a block takes the INSERT's layer); layers that are off or
  frozen, and Defpoints, are left out; solid hatches count only on wall layers.
- Floor layers: closed outlines nest even-odd (a ring inside another is a hole), and the lines of the floor and
  door layers, noded at a 1 mm grid, enclose faces; the floor region is their union (faces narrower than 0.6 m
  left out).
- Walls: closed outlines and hatches as polygons (made valid), lines buffered by half the wall thickness (0.1 m),
  with faces of the wall lines narrower than 0.6 m as wall material; an ARC of a quarter turn and a door's reach is
  a door's swing, not wall (a rounded corner drawn as a polyline or spline is wall).
- Without floor layers, the region is the walls' material closed over openings up to the door width (a
  dilation and erosion by a disc of half the door width: mitred corners would leave some such openings open),
  filled.
- Obstacles: closed outlines, merged. The floor is the region less walls and obstacles.
"""
import collections, math, sys
import ezdxf
from ezdxf import disassemble
from shapely.geometry import LineString, Polygon, MultiPolygon, Point
from shapely.ops import unary_union, polygonize
from shapely.validation import make_valid

UNITS = {"mm": 0.001, "cm": 0.01, "m": 1.0, "in": 0.0254, "10m": 10.0}
HEADER = {4: "mm", 5: "cm", 6: "m", 1: "in"}

# name: (unit or None for the header's, floor, walls, doors, obstacles, door width in mm)
ROLES = {
    "einkaufsebene_qcad": (None, ["Raum_*"], [], ["Tueren"], ["Treppen", "Rolltreppen"], 2500),
    "ship_deck_acad2000": (None, ["Raum_*"], [], ["Tueren"], [], 2500),
    "stadium_entrance_sib2023": (None, ["jps-walkablearea"], [], [], ["jps-obstacles"], 2500),
    "medialab_e14_l3_acad2018": ("cm", ["Floor"], ["Walls"], [], ["0_VOID", "Elevators", "Stairs", "Furniture", "Chair"], 2500),
    "medialab_e14_l3_chairs_acad2013": (None, ["Floor"], ["Walls"], [], ["0_Void", "Elevators_Primary", "Elevators_Secondary", "Stairs", "Furniture", "Chair"], 2500),
    "hotel_dieu_lyon_acad2010": (None, ["Floor"], ["Walls"], [], ["Stairs", "Elevators", "Toilets_Details"], 2500),
    "idb_office_l1_acad2013": ("cm", ["Floor"], ["Walls"], [], ["0_VOID", "Stairs", "Furniture", "Chair", "Railings"], 2500),
    "ensal_lyon_acad2010": (None, ["Floor"], ["Walls"], [], ["Stairs", "Elevators", "Furnitures"], 2500),
    "medialab_e14_l2_inch": ("cm", [], ["Walls"], [], ["Void", "Elevators_Primary"], 2500),
    "factory_acad2007": (None, [], ["Walls"], ["Doors"], ["Furnitures", "Toilets_Details"], 6000),
    "learning_center_archicad": (None, [], ["Walls"], [], [], 4000),
    "school_escaldes_acad2013": ("m", [], ["Walls"], ["Doors"], ["Stairs"], 8000),
    "campus_cut_revit_acad2018": ("cm", [], ["Walls"], ["Doors"], ["Furniture", "Chair", "Stairs"], 2500),
    "sansebastian_r14": ("10m", [], ["Walls"], ["Doors"], ["Stairs", "Elevators", "Furnitures"], 2500),
    "campus_cusur_3d_acad2018": (None, ["Offices", "Labs", "Classrooms", "Library", "Meeting rooms", "Storage"], ["Walls"], [],
                                 ["Furniture", "Chair", "Stairs"], 2500),
    "hall_plan_acad2018": ("m", [], ["MUR"], ["ENTREE_ SORTIE"], ["NO ENTREE"], 2500),
    "hall_plan_r14_proxy": ("m", [], ["MUR"], ["ENTREE__SORTIE"], ["NO_ENTREE"], 2500),
    "mixed_usage_room_acad2013": ("m", [], ["0"], [], ["FURNITURE", "CPU", "CHAIRS"], 2500),
    "college_d_block_cloudconvert": (None, [], ["0"], [], [], 2500),
}
SKIP = {"TEXT", "MTEXT", "DIMENSION", "ATTRIB", "ATTDEF", "POINT", "IMAGE", "MULTILEADER", "LEADER", "3DSOLID",
        "3DFACE", "SOLID", "ACAD_PROXY_ENTITY", "VIEWPORT", "WIPEOUT", "MESH", "REGION", "BODY", "TRACE"}


def matches(layer, patterns):
    import fnmatch
    return any(fnmatch.fnmatchcase(layer.upper(), p.upper()) for p in patterns)


def placed(doc):
    state = {l.dxf.name.upper(): (l.is_on(), l.is_frozen()) for l in doc.layers}

    def shown(layer):
        on, frozen = state.get(layer.upper(), (True, False))
        return on and not frozen and layer.upper() != "DEFPOINTS"

    out = []

    def walk(e, inherited, depth):
        layer = e.dxf.get("layer", "0")
        if inherited is not None and layer == "0":
            layer = inherited
        if e.dxftype() == "INSERT":
            if state.get(layer.upper(), (True, False))[1] or depth > 16:
                return
            try:
                for v in e.virtual_entities():
                    walk(v, layer, depth + 1)
            except Exception:
                pass
            return
        if shown(layer):
            out.append((layer, e))

    for e in doc.modelspace():
        walk(e, None, 0)
    return out


def shapes(entities, metres):
    """(layer, closed, points in metres, is solid hatch, is an ARC) per primitive."""
    res = []
    for layer, e in entities:
        t = e.dxftype()
        if t in SKIP:
            continue
        solid = t == "HATCH" and bool(e.dxf.get("solid_fill", 0))
        try:
            prims = list(disassemble.to_primitives([e]))
        except Exception:
            continue
        for prim in prims:
            try:
                vs = [(v.x * metres, v.y * metres) for v in prim.vertices()]
            except Exception:
                continue
            if len(vs) < 2:
                continue
            closed = (len(vs) > 2 and math.dist(vs[0], vs[-1]) < 1e-9) or t in ("CIRCLE", "HATCH") or \
                (t in ("LWPOLYLINE", "POLYLINE") and getattr(e, "closed", False))
            if t == "ELLIPSE" and abs((e.dxf.end_param - e.dxf.start_param) % (2 * math.pi)) < 1e-9:
                closed = True
            # A hatch boundary that crosses itself (edges out of order) encloses nothing a planner sees.
            if t == "HATCH" and len(vs) >= 3 and not Polygon(vs).is_valid:
                continue
            res.append((layer, closed, vs, solid, t == "ARC"))
    return res


def polygon(vs):
    if len(vs) < 3:
        return None
    p = Polygon(vs)
    if not p.is_valid:
        p = make_valid(p)
    parts = [g for g in getattr(p, "geoms", [p]) if g.geom_type in ("Polygon", "MultiPolygon")]
    p = unary_union(parts) if parts else None
    return p if p is not None and p.area > 0 else None


def grid(vs, g=0.001):
    return [(round(x / g) * g, round(y / g) * g) for x, y in vs]


def joined(lines, tolerance=0.005):
    """Lines whose ends lie within the join tolerance of another line, snapped onto it, and noded."""
    from shapely.ops import snap
    lines = [l for l in lines if l.length > 0]
    everything = unary_union(lines)
    return unary_union([snap(l, everything, tolerance) for l in lines])


def door_swing(vs):
    """A quarter arc of 0.55 to 1.4 m radius: a door's swing (only ARCs are asked: a wall's rounded corner drawn
    as a polyline or spline of that size is wall)."""
    if len(vs) < 3:
        return False
    (ax, ay), (bx, by), (cx, cy) = vs[0], vs[len(vs) // 2], vs[-1]
    d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
    if d == 0:
        return False
    ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d
    uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d
    r = math.hypot(ax - ux, ay - uy)
    sweep = 2 * math.degrees(math.asin(min(1.0, math.dist(vs[0], vs[-1]) / (2 * r))))
    return 0.55 <= r <= 1.4 and 70 <= sweep <= 110


def thin(face, least=0.6):
    return face.buffer(-least / 2).is_empty


def even_odd(polys):
    """Closed outlines nested: depth by containment of whole outlines, even depths floor, odd ones holes."""
    polys = [p for p in polys if p is not None]
    depth = []
    for i, p in enumerate(polys):
        depth.append(sum(1 for j, q in enumerate(polys) if j != i and q.contains(p) and not p.equals(q)))
    area = None
    for k in sorted(set(depth), reverse=True):
        level = unary_union([p for p, d in zip(polys, depth) if d == k])
        area = level if area is None else level.difference(area)
    return area if area is not None else Polygon()


def oracle(path, name):
    unit, floor, walls, doors, obstacles, door_width = ROLES[name]
    doc = ezdxf.readfile(path)
    metres = UNITS[unit or HEADER[doc.header.get("$INSUNITS", 0)]]
    all_shapes = shapes(placed(doc), metres)
    pick = lambda pats: [s for s in all_shapes if matches(s[0], pats)]
    region = None
    if floor:
        fs = pick(floor)
        ds = pick(doors)
        lines = [LineString(grid(vs + ([vs[0]] if c else []))) for l, c, vs, solid, arc in fs + ds if not (solid and not c)]
        faces = [f for f in polygonize(joined(lines)) if not thin(f)]
        closed = [polygon(vs) for l, c, vs, solid, arc in fs if c]
        region = unary_union(faces + [even_odd(closed)])
    w_parts = []
    ws = pick(walls)
    for l, c, vs, solid, arc in ws:
        if c:
            p = polygon(vs)
            if p is not None:
                w_parts.append(p)
    wall_lines = [LineString(grid(vs)) for l, c, vs, solid, arc in ws if not c and not (arc and door_swing(vs))]
    if wall_lines:
        noded = joined(wall_lines)
        faces = list(polygonize(noded))
        w_parts += [f for f in faces if thin(f)]
        w_parts.append(noded.buffer(0.05, cap_style=2, join_style=2))
    wall = unary_union(w_parts) if w_parts else Polygon()
    if region is None:
        r = door_width / 2000
        closed = wall.buffer(r, 4).buffer(-r, 4)
        outline = unary_union([Polygon(p.exterior) for p in getattr(closed, "geoms", [closed]) if p.geom_type == "Polygon"])
        inside = outline.difference(wall)
        pieces = [p for p in getattr(inside, "geoms", [inside]) if p.geom_type == "Polygon" and p.difference(closed).area > 1e-6]
        # A piece in a hole of another (a courtyard in the ring of rooms around it) is not floor; in a hole of such
        # a piece, floor again.
        shells = [Polygon(p.exterior) for p in pieces]
        depth = [sum(1 for j, sh in enumerate(shells) if j != i and sh.contains(p.representative_point()))
                 for i, p in enumerate(pieces)]
        region = unary_union([p for p, d in zip(pieces, depth) if d % 2 == 0])
    os_ = pick(obstacles)
    obstacle_lines = [LineString(grid(vs)) for l, c, vs, solid, arc in os_ if not c]
    blocked = unary_union([polygon(vs) for l, c, vs, solid, arc in os_ if c and polygon(vs) is not None] +
                          (list(polygonize(joined(obstacle_lines))) if obstacle_lines else []))
    floor_area = region.difference(wall).difference(blocked) if not blocked.is_empty else region.difference(wall)
    parts = [p for p in getattr(floor_area, "geoms", [floor_area]) if p.geom_type == "Polygon"]
    return floor_area.area, len([p for p in parts if p.area > 1.0]), max((p.area for p in parts), default=0)


if __name__ == "__main__":
    folder = sys.argv[1]
    for name in (sys.argv[2:] or sorted(ROLES)):
        area, pieces, largest = oracle(folder + "/" + name + ".dxf", name)
        print("%s %.1f m2, %d pieces over 1 m2, the largest %.1f m2" % (name, area, pieces, largest), flush=True)
