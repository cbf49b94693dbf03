#!/usr/bin/env python3
"""Glyph-data converter: stroke outlines and painting strips for the tracing view.

Input: the npm package hanzi-writer-data (one JSON file per character, derived from
Arphic's fonts): per stroke an SVG outline path ("M", "L", "Q", "C", "Z" commands) and a
median polyline, both in a 1024-unit box whose y axis points up, baseline at y = 900.

Conversion, per character and face:
1. Coordinates go to the 768-unit design square, y down: X = 0.75 x, Y = 0.75 (900 - y).
   The face "仿宋" is derived from the same data by the affine map
   X' = 384 + 0.90 (X - 384), Y' = 384 + 0.95 (Y - 384) - 0.04 (X - 384)
   (narrower, horizontals rising slightly to the right); "楷体" uses the data as it is.
   The map is applied before step 2, so both faces go through the same checks.
2. Outline ("lk"): each stroke's path is flattened (quadratic and cubic curves split into
   chords of about 12 units), simplified (Douglas-Peucker, 1 unit), rounded to integers.
   One closed polygon per stroke, in stroke order.
3. Strips ("mh"): the median is cut at sharp turns (more than 50 degrees) into runs; each
   run is resampled every 14 units. At each sample a cross-section is cast along the normal
   to the outline on both sides and pulled in by 1.5 units; consecutive cross-sections form
   the quads of a strip, written zig-zag (L0 R0 R1 L1 L2 R2 ...) so that every quad of four
   consecutive points is a simple quadrilateral. A quad whose corners, edge midpoints or
   centre leave the outline, or that crosses itself, is narrowed step by step; one that
   cannot be made to fit ends the strip (a new strip starts after it). Samples outside the
   outline are dropped.
4. Stroke kinds ("hzbh"): from the median: a sharp turn gives z (折), otherwise the
   direction start to end gives h (横, 提), s (竖), p (撇) or d (点, 捺).

Text forms (see data/content/FORMAT.md): an lk entry is "N:(x,y) (x,y) ..."; an mh entry
is "N:" followed by strips "x y x y ...;". A coordinate text is every entry followed by
"\r\n".
"""

import json
import math
import os
import re

DESIGN = 768
FACES = {"楷体": "kaiti", "仿宋": "fangsong"}

FLATTEN_STEP = 12.0
SIMPLIFY_EPS = 1.0
SAMPLE_STEP = 14.0
INSET = 1.5
SHARP_TURN_DEG = 50.0


# ---------------------------------------------------------------- geometry helpers

def face_transform(face):
    """The map from the hanzi-writer box to the face's 768 square."""
    def kai(x, y):
        return 0.75 * x, 0.75 * (900.0 - y)

    if face == "楷体":
        return kai

    def fang(x, y):
        X, Y = kai(x, y)
        return (384.0 + 0.90 * (X - 384.0),
                384.0 + 0.95 * (Y - 384.0) - 0.04 * (X - 384.0))
    if face == "仿宋":
        return fang
    raise ValueError("unknown face: " + face)


_TOKEN = re.compile(r"[MLQCZ]|-?\d+(?:\.\d+)?")


def parse_path(path):
    """SVG path of one stroke -> list of closed sub-paths, each a list of segments.
    Segments are ('L', p0, p1), ('Q', p0, c, p1), ('C', p0, c1, c2, p1)."""
    tokens = _TOKEN.findall(path)
    subpaths, segs = [], []
    cur = start = None
    i = 0

    def num():
        nonlocal i
        v = float(tokens[i])
        i += 1
        return v

    cmd = None
    while i < len(tokens):
        t = tokens[i]
        if t in "MLQCZ":
            cmd = t
            i += 1
            if cmd == "Z":
                if cur is not None and start is not None and cur != start:
                    segs.append(("L", cur, start))
                if segs:
                    subpaths.append(segs)
                segs, cur = [], start
                continue
        if cmd == "M":
            if segs:
                subpaths.append(segs)
                segs = []
            cur = start = (num(), num())
            cmd = "L"  # further pairs after M are line-tos
        elif cmd == "L":
            p = (num(), num())
            segs.append(("L", cur, p))
            cur = p
        elif cmd == "Q":
            c = (num(), num())
            p = (num(), num())
            segs.append(("Q", cur, c, p))
            cur = p
        elif cmd == "C":
            c1 = (num(), num())
            c2 = (num(), num())
            p = (num(), num())
            segs.append(("C", cur, c1, c2, p))
            cur = p
        else:
            raise ValueError("bad path: " + path[:40])
    if segs:
        subpaths.append(segs)
    return subpaths


def _dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def flatten(segs, tf):
    """Segments in source units -> polygon points in design units (closing point dropped)."""
    pts = []
    for s in segs:
        kind = s[0]
        if kind == "L":
            p0, p1 = tf(*s[1]), tf(*s[2])
            if not pts:
                pts.append(p0)
            pts.append(p1)
            continue
        ctrl = [tf(*p) for p in s[1:]]
        length = sum(_dist(ctrl[k], ctrl[k + 1]) for k in range(len(ctrl) - 1))
        n = max(1, int(math.ceil(length / FLATTEN_STEP)))
        if not pts:
            pts.append(ctrl[0])
        for k in range(1, n + 1):
            t = k / n
            u = 1.0 - t
            if kind == "Q":
                a, c, b = ctrl
                x = u * u * a[0] + 2 * u * t * c[0] + t * t * b[0]
                y = u * u * a[1] + 2 * u * t * c[1] + t * t * b[1]
            else:
                a, c1, c2, b = ctrl
                x = (u ** 3 * a[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0]
                     + t ** 3 * b[0])
                y = (u ** 3 * a[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1]
                     + t ** 3 * b[1])
            pts.append((x, y))
    if len(pts) > 1 and _dist(pts[0], pts[-1]) < 1e-6:
        pts.pop()
    return pts


def _seg_point_dist(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    L2 = dx * dx + dy * dy
    if L2 == 0:
        return _dist(p, a)
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / L2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def simplify(pts, eps):
    """Douglas-Peucker on an open polyline (iterative, no recursion limit)."""
    if len(pts) < 3:
        return list(pts)
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    stack = [(0, len(pts) - 1)]
    while stack:
        i, j = stack.pop()
        best, idx = -1.0, -1
        for k in range(i + 1, j):
            d = _seg_point_dist(pts[k], pts[i], pts[j])
            if d > best:
                best, idx = d, k
        if best > eps:
            keep[idx] = True
            stack.append((i, idx))
            stack.append((idx, j))
    return [p for p, k in zip(pts, keep) if k]


def simplify_closed(pts, eps):
    if len(pts) < 4:
        return list(pts)
    # split at the point farthest from the first so both halves are open polylines
    far = max(range(len(pts)), key=lambda k: _dist(pts[0], pts[k]))
    a = simplify(pts[:far + 1], eps)
    b = simplify(pts[far:] + [pts[0]], eps)
    return a[:-1] + b[:-1]


def round_polygon(pts):
    out = []
    for x, y in pts:
        q = (min(DESIGN, max(0, int(round(x)))), min(DESIGN, max(0, int(round(y)))))
        if not out or out[-1] != q:
            out.append(q)
    if len(out) > 1 and out[0] == out[-1]:
        out.pop()
    return out


def point_in_polygon(p, poly):
    """Even-odd rule, as the alternate fill mode paints it."""
    x, y = p
    inside = False
    n = len(poly)
    j = n - 1
    for i in range(n):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y):
            xc = xi + (y - yi) * (xj - xi) / (yj - yi)
            if x < xc:
                inside = not inside
        j = i
    return inside


def distance_to_polygon(p, poly):
    n = len(poly)
    return min(_seg_point_dist(p, poly[i], poly[(i + 1) % n]) for i in range(n))


def inside_with_tolerance(p, poly, tol):
    return point_in_polygon(p, poly) or distance_to_polygon(p, poly) <= tol


def _cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def segments_cross(a, b, c, d):
    """Proper crossing of segments ab and cd (touching does not count)."""
    d1, d2 = _cross(c, d, a), _cross(c, d, b)
    d3, d4 = _cross(a, b, c), _cross(a, b, d)
    return ((d1 > 0 and d2 < 0) or (d1 < 0 and d2 > 0)) and \
           ((d3 > 0 and d4 < 0) or (d3 < 0 and d4 > 0))


def quad_is_simple(q):
    return not segments_cross(q[0], q[1], q[2], q[3]) and \
        not segments_cross(q[1], q[2], q[3], q[0])


def quad_probe_points(q):
    pts = list(q)
    for k in range(4):
        a, b = q[k], q[(k + 1) % 4]
        pts.append(((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0))
    pts.append((sum(p[0] for p in q) / 4.0, sum(p[1] for p in q) / 4.0))
    return pts


def quad_fits(q, poly, tol):
    """A quad fits a stroke when it is simple, its probe points lie in the outline and
    none of its edges crosses the outline."""
    if not quad_is_simple(q):
        return False
    if not all(inside_with_tolerance(p, poly, tol) for p in quad_probe_points(q)):
        return False
    n = len(poly)
    for k in range(4):
        a, b = q[k], q[(k + 1) % 4]
        for i in range(n):
            if segments_cross(a, b, poly[i], poly[(i + 1) % n]):
                # rounding may let an edge graze the outline: accept when close
                mid = ((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0)
                if distance_to_polygon(mid, poly) > tol and not point_in_polygon(mid, poly):
                    return False
                if distance_to_polygon(a, poly) > tol and distance_to_polygon(b, poly) > tol:
                    return False
    return True


def ray_hit(p, d, poly):
    """Distance from p along unit direction d to the nearest outline edge, or None."""
    best = None
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        ex, ey = b[0] - a[0], b[1] - a[1]
        den = d[0] * ey - d[1] * ex
        if abs(den) < 1e-12:
            continue
        wx, wy = a[0] - p[0], a[1] - p[1]
        t = (wx * ey - wy * ex) / den
        u = (wx * d[1] - wy * d[0]) / den
        if t > 1e-9 and -1e-9 <= u <= 1 + 1e-9:
            if best is None or t < best:
                best = t
    return best


# ---------------------------------------------------------------- strips

def split_median(median, sharp_deg=SHARP_TURN_DEG):
    """Cut the median polyline at sharp turns; the corner point belongs to both runs."""
    pts = [median[0]]
    for p in median[1:]:
        if _dist(p, pts[-1]) > 1e-6:
            pts.append(p)
    if len(pts) < 2:
        return [pts]
    runs, cur = [], [pts[0]]
    for k in range(1, len(pts) - 1):
        cur.append(pts[k])
        a, b, c = pts[k - 1], pts[k], pts[k + 1]
        v1 = (b[0] - a[0], b[1] - a[1])
        v2 = (c[0] - b[0], c[1] - b[1])
        ang = abs(math.degrees(math.atan2(v1[0] * v2[1] - v1[1] * v2[0],
                                          v1[0] * v2[0] + v1[1] * v2[1])))
        if ang > sharp_deg:
            runs.append(cur)
            cur = [pts[k]]
    cur.append(pts[-1])
    runs.append(cur)
    return runs


def resample(run, step):
    """Points every `step` units along a polyline, with its ends kept, and the tangent
    at each point."""
    seglen = [_dist(run[k], run[k + 1]) for k in range(len(run) - 1)]
    total = sum(seglen)
    if total < 1e-6:
        return []
    n = max(1, int(math.ceil(total / step)))
    out = []
    for k in range(n + 1):
        s = total * k / n
        acc = 0.0
        for i, L in enumerate(seglen):
            if acc + L >= s - 1e-9 or i == len(seglen) - 1:
                t = 0.0 if L == 0 else min(1.0, max(0.0, (s - acc) / L))
                a, b = run[i], run[i + 1]
                out.append(((a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])), i))
                break
            acc += L
    samples = []
    for k, (p, i) in enumerate(out):
        # tangent from the neighbouring samples, which smooths gentle curves
        prev = out[k - 1][0] if k > 0 else p
        nxt = out[k + 1][0] if k + 1 < len(out) else p
        tx, ty = nxt[0] - prev[0], nxt[1] - prev[1]
        L = math.hypot(tx, ty)
        if L < 1e-9:
            a, b = run[i], run[i + 1]
            tx, ty = b[0] - a[0], b[1] - a[1]
            L = math.hypot(tx, ty) or 1.0
        samples.append((p, (tx / L, ty / L)))
    return samples


def cross_section(p, t, poly):
    """(left point, right point) of the stroke's cross-section at p, or None."""
    if not point_in_polygon(p, poly):
        return None
    n = (-t[1], t[0])
    dl = ray_hit(p, n, poly)
    dr = ray_hit(p, (-n[0], -n[1]), poly)
    if dl is None or dr is None:
        return None
    return p, n, max(0.0, dl - INSET), max(0.0, dr - INSET)


def _pair(sec, scale_l, scale_r):
    p, n, dl, dr = sec
    a = (p[0] + n[0] * dl * scale_l, p[1] + n[1] * dl * scale_l)
    b = (p[0] - n[0] * dr * scale_r, p[1] - n[1] * dr * scale_r)
    return (int(round(a[0])), int(round(a[1]))), (int(round(b[0])), int(round(b[1])))


def build_strips(poly, median, tol=1.0):
    """Strips of one stroke: list of lists of integer points in zig-zag order."""
    if len(poly) < 3 or not median:
        return []
    strips = []
    for run in split_median(median):
        if len(run) < 2:
            continue
        sections = []
        for p, t in resample(run, SAMPLE_STEP):
            sec = cross_section(p, t, poly)
            sections.append(sec)
        cur = []       # pairs (first point, second point) of the strip being built
        for sec in sections:
            if sec is None:
                if len(cur) >= 2:
                    strips.append(cur)
                cur = []
                continue
            if not cur:
                cur.append(_pair(sec, 1.0, 1.0))
                continue
            # the previous pair stays; the new one is narrowed until the quad fits.
            # The quad joins the pairs along the same sides; the zig-zag is applied
            # when the strip is written.
            f, placed = 1.0, None
            while f > 0.05:
                nxt = _pair(sec, f, f)
                if quad_fits([cur[-1][0], cur[-1][1], nxt[1], nxt[0]], poly, tol):
                    placed = nxt
                    break
                f *= 0.7
            if placed is not None:
                cur.append(placed)
            else:
                if len(cur) >= 2:
                    strips.append(cur)
                cur = [_pair(sec, 1.0, 1.0)]
        if len(cur) >= 2:
            strips.append(cur)
    result = []
    for pairs in strips:
        # narrowing a pair after its earlier quad was checked may spoil that quad:
        # check the whole strip again and cut where a quad fails
        good = [pairs[0]]
        for k in range(1, len(pairs)):
            q = [good[-1][0], good[-1][1], pairs[k][1], pairs[k][0]]
            if quad_fits(q, poly, tol):
                good.append(pairs[k])
            else:
                if len(good) >= 2:
                    result.append(_zigzag(good))
                good = [pairs[k]]
        if len(good) >= 2:
            result.append(_zigzag(good))
    return result


def _zigzag(pairs):
    pts = []
    for k, (a, b) in enumerate(pairs):
        pts.extend([a, b] if k % 2 == 0 else [b, a])
    return pts


def strip_quads(strip):
    """The quads the tracing view fills for one strip: points 2k .. 2k+3."""
    return [strip[2 * k:2 * k + 4] for k in range(len(strip) // 2 - 1)]


# ---------------------------------------------------------------- stroke kinds

def stroke_kind(median_design):
    pts = simplify(median_design, 12.0)
    for k in range(1, len(pts) - 1):
        a, b, c = pts[k - 1], pts[k], pts[k + 1]
        v1 = (b[0] - a[0], b[1] - a[1])
        v2 = (c[0] - b[0], c[1] - b[1])
        ang = abs(math.degrees(math.atan2(v1[0] * v2[1] - v1[1] * v2[0],
                                          v1[0] * v2[0] + v1[1] * v2[1])))
        if ang > 60 and min(_dist(a, b), _dist(b, c)) >= 15:
            return "z"
    dx = pts[-1][0] - pts[0][0]
    dy = pts[-1][1] - pts[0][1]
    if dx > 0 and dy < 0.4 * dx:
        return "h"
    if dy > 0 and abs(dx) < 0.35 * dy:
        return "s"
    if dx < 0:
        return "p"
    return "d"


# ---------------------------------------------------------------- per character

def convert_char(data, face):
    """hanzi-writer record -> (outlines, strips, kinds) for one face.
    outlines: list of integer polygons; strips: per stroke a list of strips."""
    tf = face_transform(face)
    outlines, strips, kinds = [], [], []
    for path, median in zip(data["strokes"], data["medians"]):
        subs = parse_path(path)
        # a stroke is one closed outline; keep the largest sub-path if there are more
        best = []
        for segs in subs:
            pts = flatten(segs, tf)
            if len(pts) > len(best):
                best = pts
        poly = round_polygon(simplify_closed(best, SIMPLIFY_EPS))
        med = [tf(x, y) for x, y in median]
        outlines.append(poly)
        strips.append(build_strips(poly, med))
        kinds.append(stroke_kind(med))
    return outlines, strips, kinds


def lk_entries(outlines):
    return ["%d:%s" % (i, " ".join("(%d,%d)" % p for p in poly))
            for i, poly in enumerate(outlines)]


def mh_entries(strips):
    out = []
    for i, stroke in enumerate(strips):
        out.append("%d:%s" % (i, "".join(
            " ".join("%d %d" % p for p in strip) + ";" for strip in stroke)))
    return out


def coordinate_text(entries):
    """The text the service sends and the program stores: every entry ended by CR LF."""
    return "".join(e + "\r\n" for e in entries)


def parse_lk_text(text):
    """Reader of an lk coordinate text (as the tracing view reads it): list of polygons."""
    polys = []
    for line in text.split("\r")[:-1] if text.endswith("\r\n") or text.endswith("\r") \
            else text.split("\r"):
        nums = [int(v) for v in re.findall(r"\((\d+),(\d+)\)", line) for v in v]
        polys.append(list(zip(nums[0::2], nums[1::2])))
    return polys


def parse_mh_text(text):
    """Reader of an mh coordinate text: per stroke a list of strips of points."""
    strokes = []
    lines = text.split("\r")
    if lines and lines[-1].strip("\n") == "":
        lines = lines[:-1]
    for line in lines:
        line = line.lstrip("\n")
        body = line.split(":", 1)[1] if ":" in line else ""
        stroke = []
        for part in body.split(";"):
            if not part.strip():
                continue
            nums = [int(v) for v in part.split()]
            stroke.append(list(zip(nums[0::2], nums[1::2])))
        strokes.append(stroke)
    return strokes


def load_hanzi_writer(data_dir, ch):
    path = os.path.join(data_dir, ch + ".json")
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def face_record(ch, data, face):
    outlines, strips, kinds = convert_char(data, face)
    return ch + "\t" + "|".join(lk_entries(outlines)) + "\t" + "|".join(mh_entries(strips)), kinds


def record_texts(line):
    """A face-file record -> (char, lk text, mh text)."""
    ch, lk, mh = line.rstrip("\n").split("\t")
    return ch, coordinate_text(lk.split("|")), coordinate_text(mh.split("|"))
