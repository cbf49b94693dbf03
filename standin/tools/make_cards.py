#!/usr/bin/env python3
"""Writes the service's own exercise cards: for each card id a question page and an answer
page as enhanced metafiles (EMF), and data/content/cards.tsv naming them.

The program makes cards with its own card generator and asks the service only when that
fails; these files are what the service then sends. Pages are A4 (210 x 297 mm, frame in
0.01 mm) on a 96-dpi reference device (794 x 1123 pixels). Records used: header, SETBKMODE,
SETTEXTCOLOR, EXTCREATEFONTINDIRECTW, CREATEPEN, SELECTOBJECT, DELETEOBJECT, MOVETOEX, LINETO,
RECTANGLE, EXTTEXTOUTW, EOF. Questions are drawn from a fixed seed, so the files do not change
from run to run.

Usage: make_cards.py [--root REPO]
"""

import argparse
import os
import random
import struct

W, H = 794, 1123
CARDS = [
    ("小学数学题-一年级-20以内进位加法", "card_carry20", "20以内进位加法"),
    ("小学数学题-一年级-100以内加法", "card_add100", "100以内加法"),
    ("小学数学题-二年级-表内乘法", "card_times", "表内乘法"),
    ("汉字笔画-一年级上册", "card_strokes1", "数一数笔画"),
    ("提高注意力-读数字", "card_digits", "读数字"),
]
STROKES = [("山", 3), ("天", 4), ("木", 4), ("水", 4), ("禾", 5), ("目", 5), ("耳", 6),
           ("米", 6), ("竹", 6), ("羊", 6)]


class Emf:
    def __init__(self):
        self.records = []
        self.handles = 0

    def rec(self, rtype, payload):
        self.records.append(struct.pack("<II", rtype, 8 + len(payload)) + payload)

    def bk_transparent(self):
        self.rec(18, struct.pack("<I", 1))

    def text_colour(self, rgb):
        self.rec(24, struct.pack("<I", rgb[0] | rgb[1] << 8 | rgb[2] << 16))

    def font(self, height, face="楷体", weight=400):
        self.handles += 1
        name = face.encode("utf-16-le").ljust(64, b"\0")[:64]
        logfont = struct.pack("<iiiiiBBBBBBBB", -height, 0, 0, 0, weight, 0, 0, 0, 134,
                              0, 0, 0, 0) + name
        self.rec(82, struct.pack("<I", self.handles) + logfont)
        return self.handles

    def pen(self, width, rgb=(0, 0, 0)):
        self.handles += 1
        self.rec(38, struct.pack("<IIiiI", self.handles, 0, width, 0,
                                 rgb[0] | rgb[1] << 8 | rgb[2] << 16))
        return self.handles

    def select(self, handle):
        self.rec(37, struct.pack("<I", handle))

    def delete(self, handle):
        self.rec(40, struct.pack("<I", handle))

    def line(self, x0, y0, x1, y1):
        self.rec(27, struct.pack("<ii", x0, y0))
        self.rec(54, struct.pack("<ii", x1, y1))

    def rectangle(self, l, t, r, b):
        self.rec(43, struct.pack("<iiii", l, t, r, b))

    def text(self, x, y, s, size):
        """One line of text with its top-left at (x, y); advances: CJK full, ASCII half."""
        adv = [size if ord(c) > 0x7F else size // 2 for c in s]
        data = s.encode("utf-16-le")
        data += b"\0" * (-len(data) % 4)
        off_string = 8 + 16 + 12 + 40
        off_dx = off_string + len(data)
        bounds = (x, y, x + sum(adv), y + size)
        emrtext = struct.pack("<iiIIIiiiiI", x, y, len(s), off_string, 0, *bounds, off_dx)
        payload = struct.pack("<iiiiIff", *bounds, 1, 0.0, 0.0) + emrtext + data + \
            struct.pack("<%dI" % len(adv), *adv)
        self.rec(84, payload)

    def bytes(self):
        eof = struct.pack("<IIIII", 14, 20, 0, 16, 20)
        body = b"".join(self.records) + eof
        count = len(self.records) + 2
        header = struct.pack("<II", 1, 108) + struct.pack("<iiii", 0, 0, W - 1, H - 1) + \
            struct.pack("<iiii", 0, 0, 21000, 29700) + \
            struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, 108 + len(body), count,
                        self.handles + 1, 0, 0, 0, 0) + \
            struct.pack("<iiii", W, H, 210, 297) + struct.pack("<III", 0, 0, 0) + \
            struct.pack("<ii", 210000, 297000)
        assert len(header) == 108
        return header + body


def page(title, lines, answers=None):
    """A card page: title, then one question per line; answers are written in red."""
    e = Emf()
    e.bk_transparent()
    big = e.font(36, weight=700)
    body = e.font(28)
    thin = e.pen(1)
    e.select(thin)
    e.rectangle(60, 60, W - 60, H - 60)
    e.select(big)
    e.text_colour((0, 0, 0))
    heading = title + ("答案" if answers is not None else "")
    e.text((W - 36 * len(heading)) // 2, 90, heading, 36)
    e.line(80, 150, W - 80, 150)
    e.select(body)
    for k, line in enumerate(lines):
        y = 190 + k * 80
        e.text_colour((0, 0, 0))
        e.text(110, y, "%d." % (k + 1), 28)
        e.text(170, y, line, 28)
        if answers is not None and answers[k]:
            e.text_colour((220, 0, 0))
            e.text(560, y, answers[k], 28)
    e.delete(big)
    e.delete(body)
    e.delete(thin)
    return e.bytes()


def questions(kind, rnd):
    if kind == "card_carry20":
        qs = []
        for _ in range(10):
            a = rnd.randrange(2, 10)
            b = rnd.randrange(11 - a, 10)
            qs.append(("%d + %d = (    )" % (a, b), str(a + b)))
        return qs
    if kind == "card_add100":
        qs = []
        for _ in range(10):
            a = rnd.randrange(10, 90)
            b = rnd.randrange(1, 100 - a)
            qs.append(("%d + %d = (    )" % (a, b), str(a + b)))
        return qs
    if kind == "card_times":
        return [("%d × %d = (    )" % (x, y), str(x * y))
                for x, y in ((rnd.randrange(1, 10), rnd.randrange(1, 10)) for _ in range(10))]
    if kind == "card_strokes1":
        return [("“%s”共(    )画" % c, str(n)) for c, n in STROKES]
    digits = ["".join(str(rnd.randrange(10)) for _ in range(12)) for _ in range(10)]
    return [(" ".join(d), "") for d in digits]


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    a = ap.parse_args()
    content = os.path.join(a.root, "data", "content")
    os.makedirs(os.path.join(content, "files", "cards"), exist_ok=True)
    rows = []
    for cid, stem, title in CARDS:
        qs = questions(stem, random.Random(stem))
        q_name, a_name = "cards/%s_q.emf" % stem, "cards/%s_a.emf" % stem
        with open(os.path.join(content, "files", q_name), "wb") as f:
            f.write(page(title, [q for q, _ in qs]))
        with open(os.path.join(content, "files", a_name), "wb") as f:
            f.write(page(title, [q for q, _ in qs], [ans for _, ans in qs]))
        rows.append("%s\t%s\t%s\n" % (cid, q_name, a_name))
    with open(os.path.join(content, "cards.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# generated by standin/tools/make_cards.py: card id, question file, answer file\n")
        f.writelines(rows)


if __name__ == "__main__":
    main()
