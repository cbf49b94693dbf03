"""Tests of the glyph-data converter on characters of 1, 2, 10 and 24 strokes, read back the
way the tracing view, the sheet pages and the card generator read the texts."""

import json
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.environ.get("KVR_TEST_SOURCE_DIR", os.path.normpath(os.path.join(HERE, "..", "..", "..")))
sys.path.insert(0, os.path.join(ROOT, "standin", "tools"))
import glyphconv as g  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")
CHARS = {"一": 1, "十": 2, "人": 2, "口": 3, "水": 4, "家": 10, "矗": 24}


def load(ch):
    with open(os.path.join(FIXTURES, "u%04x.json" % ord(ch)), encoding="utf-8") as f:
        return json.load(f)


# --- readers written after the program's own rules, character by character --------------

def read_outlines_like_tracing_view(text):
    """Lines end with CR (a LF after it is skipped); groups "(" n "," n ... ")"; other
    characters skipped up to the next "("; an empty line is an empty stroke."""
    strokes, i, n = [], 0, len(text)
    while i < n:
        if text[i] == "\n" and i > 0 and text[i - 1] == "\r":
            i += 1
            continue
        nums = []
        while i < n and text[i] != "\r":
            if text[i] == "(":
                i += 1
                val, digits = 0, False
                while i < n and text[i] != ")":
                    if text[i] == ",":
                        nums.append(val)
                        val, digits = 0, False
                    elif text[i].isdigit():
                        val, digits = val * 10 + int(text[i]), True
                    i += 1
                if i >= n:
                    break
                if digits or nums:
                    nums.append(val)
            i += 1
        strokes.append(nums)
        i += 1
    return strokes


def read_strips_like_tracing_view(text):
    """Label up to ':' skipped; strips of numbers separated by single spaces, ended by ';'."""
    strokes, i, n = [], 0, len(text)
    while i < n:
        j = text.find(":", i)
        if j < 0:
            break
        i, stroke = j + 1, []
        while i < n and text[i] != "\r":
            strip = []
            while i < n and text[i] not in ";\r":
                val = 0
                while i < n and text[i].isdigit():
                    val = val * 10 + int(text[i])
                    i += 1
                strip.append(val)
                if i < n and text[i] == " ":
                    i += 1
                elif i < n and text[i] not in ";\r":
                    raise AssertionError("unexpected %r in strip text" % text[i])
            stroke.append(strip)
            if i < n and text[i] == ";":
                i += 1
        strokes.append(stroke)
        i += 1
    return strokes


def read_outlines_like_card_generator(text):
    """Strokes between ':' marks (the character before each ':' is its number), points
    "(x,y)" with spaces removed."""
    colons = [k for k, c in enumerate(text) if c == ":"]
    strokes = []
    for k, c in enumerate(colons):
        end = colons[k + 1] - 1 if k + 1 < len(colons) else len(text)
        body = text[c + 1:end].replace(" ", "")
        pts, pos = [], 0
        while True:
            a = body.find("(", pos)
            if a < 0:
                break
            comma = body.index(",", a)
            close = body.index(")", comma)
            pts.append((int(body[a + 1:comma]), int(body[comma + 1:close])))
            pos = close + 1
        strokes.append(pts)
    return strokes


class ConverterTest(unittest.TestCase):
    def converted(self):
        for ch, strokes in CHARS.items():
            for face in g.FACES:
                outlines, strips, kinds = g.convert_char(load(ch), face)
                yield ch, face, strokes, outlines, strips, kinds

    def test_one_outline_and_strips_per_stroke_in_the_square(self):
        for ch, face, strokes, outlines, strips, kinds in self.converted():
            with self.subTest(ch=ch, face=face):
                self.assertEqual(len(outlines), strokes)
                self.assertEqual(len(strips), strokes)
                self.assertEqual(len(kinds), strokes)
                for poly, stroke in zip(outlines, strips):
                    self.assertGreaterEqual(len(poly), 3)
                    self.assertTrue(all(0 <= x <= 768 and 0 <= y <= 768 for x, y in poly))
                    self.assertTrue(stroke, "a stroke without strips cannot be traced")
                    for strip in stroke:
                        self.assertGreaterEqual(len(strip), 4)
                        self.assertEqual(len(strip) % 2, 0)

    def test_every_quad_is_simple_and_inside_its_stroke(self):
        for ch, face, _, outlines, strips, _ in self.converted():
            with self.subTest(ch=ch, face=face):
                for s, (poly, stroke) in enumerate(zip(outlines, strips)):
                    for strip in stroke:
                        for q in g.strip_quads(strip):
                            self.assertTrue(g.quad_is_simple(q), (s, q))
                            for p in g.quad_probe_points(q):
                                self.assertTrue(g.inside_with_tolerance(p, poly, 1.0), (s, p))

    def test_strips_cover_most_of_each_character(self):
        # paint reaches the stroke, not only a thin line along its middle
        for ch, face, _, outlines, strips, _ in self.converted():
            with self.subTest(ch=ch, face=face):
                inside = covered = 0
                for poly, stroke in zip(outlines, strips):
                    xs = [p[0] for p in poly]
                    ys = [p[1] for p in poly]
                    quads = [q for strip in stroke for q in g.strip_quads(strip)]
                    for x in range(min(xs), max(xs) + 1, 4):
                        for y in range(min(ys), max(ys) + 1, 4):
                            if g.point_in_polygon((x, y), poly):
                                inside += 1
                                covered += any(g.point_in_polygon((x, y), q) for q in quads)
                self.assertGreater(covered / inside, 0.8)

    def test_strips_run_in_stroke_order_from_start_to_end(self):
        data = load("十")
        for face in g.FACES:
            _, strips, _ = g.convert_char(data, face)
            horizontal, vertical = strips
            first, last = horizontal[0][:2], horizontal[-1][-2:]
            self.assertLess(max(p[0] for p in first), min(p[0] for p in last))  # left to right
            first, last = vertical[0][:2], vertical[-1][-2:]
            self.assertLess(max(p[1] for p in first), min(p[1] for p in last))  # top to bottom

    def test_texts_read_back_the_same_by_every_reader(self):
        for ch, face, strokes, outlines, strips, _ in self.converted():
            with self.subTest(ch=ch, face=face):
                lk = g.coordinate_text(g.lk_entries(outlines))
                mh = g.coordinate_text(g.mh_entries(strips))
                for text in (lk, mh):
                    self.assertNotIn("#", text)  # the transport splits at '#'
                    self.assertTrue(text.endswith("\r\n"))
                    self.assertEqual(text.count("\r\n"), strokes)
                self.assertNotIn(";", lk)  # the card generator appends ";" and an index
                flat = [[v for p in poly for v in p] for poly in outlines]
                self.assertEqual(read_outlines_like_tracing_view(lk), flat)
                self.assertEqual(read_outlines_like_card_generator(lk), outlines)
                flat = [[[v for p in strip for v in p] for strip in stroke] for stroke in strips]
                self.assertEqual(read_strips_like_tracing_view(mh), flat)
                self.assertEqual(g.parse_lk_text(lk), outlines)
                self.assertEqual(g.parse_mh_text(mh), strips)

    def test_second_face_is_narrower_and_stays_in_the_square(self):
        data = load("家")
        kai, _, _ = g.convert_char(data, "楷体")
        fang, _, _ = g.convert_char(data, "仿宋")
        width = lambda polys: max(p[0] for q in polys for p in q) - min(p[0] for q in polys for p in q)
        self.assertLess(width(fang), width(kai) * 0.95)
        self.assertTrue(all(0 <= v <= 768 for q in fang for p in q for v in p))
        with self.assertRaises(ValueError):
            g.face_transform("宋体")

    def test_stroke_kinds(self):
        # 横 h, 竖 s, 撇 p, 点 and 捺 d, turns and hooks z
        cases = {"一": "h", "十": "hs", "人": "pd", "口": "szh", "水": "zzpd", "家": "ddzhpzpppd"}
        for ch, want in cases.items():
            _, _, kinds = g.convert_char(load(ch), "楷体")
            self.assertEqual("".join(kinds), want, ch)

    def test_record_round_trip(self):
        data = load("家")
        line, _ = g.face_record("家", data, "楷体")
        ch, lk, mh = g.record_texts(line + "\n")
        outlines, strips, _ = g.convert_char(data, "楷体")
        self.assertEqual(ch, "家")
        self.assertEqual(lk, g.coordinate_text(g.lk_entries(outlines)))
        self.assertEqual(mh, g.coordinate_text(g.mh_entries(strips)))


class PathTest(unittest.TestCase):
    def test_commands_and_flattening(self):
        tf = g.face_transform("楷体")
        subs = g.parse_path("M 0 900 L 100 900 Q 100 800 0 800 C -10 820 -10 880 0 900 Z")
        self.assertEqual(len(subs), 1)
        self.assertEqual([s[0] for s in subs[0]], ["L", "Q", "C"])
        pts = g.flatten(subs[0], tf)
        self.assertEqual(pts[0], (0.0, 0.0))        # y = 900 is the top of the square
        self.assertEqual(pts[1], (75.0, 0.0))
        self.assertTrue(all(-8 <= x <= 76 and 0 <= y <= 76 for x, y in pts))

    def test_bad_path_is_refused(self):
        with self.assertRaises(ValueError):
            g.parse_path("M 1 2 X 3 4")


if __name__ == "__main__":
    unittest.main()
