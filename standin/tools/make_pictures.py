#!/usr/bin/python3
"""Draws the stand-in service's pictures: the home picture, the nine download-preview
pictures, the eight exercise-book covers, the stick drawings and the printable pictures.

All are simple drawings of our own, written as baseline JPEGs into data/content/files/.
Printable pictures are drawn at 72 dpi (the resolution data/content/imgdpi.tsv gives them):
a stick drawing is 504 pixels wide and two bands of 598 rows high (the drawing above, an
empty frame to copy it into below); a picture is 504 x 720 (7 x 10 inches).
Needs Pillow (Debian package python3-pil); run with the system interpreter.

Usage: make_pictures.py [--root REPO]
"""

import argparse
import math
import os

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/arphic/ukai.ttc"
BOOKS = ["笔记本", "数学作业本", "拼音本", "生字本", "田字格练习本", "作文本", "五线谱", "英文本"]
COLOURS = [(231, 111, 81), (42, 157, 143), (233, 196, 106), (38, 70, 83), (244, 162, 97),
           (106, 76, 147), (25, 130, 196), (138, 201, 38)]
BAND = 598


def font(size):
    return ImageFont.truetype(FONT, size)


def centred_text(d, box, text, size, fill):
    f = font(size)
    l, t, r, b = d.textbbox((0, 0), text, font=f)
    x = box[0] + (box[2] - box[0] - (r - l)) // 2 - l
    y = box[1] + (box[3] - box[1] - (b - t)) // 2 - t
    d.text((x, y), text, font=f, fill=fill)


def save(img, path, dpi=72):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, "JPEG", quality=82, optimize=True, dpi=(dpi, dpi))


def sun(d, cx, cy, r, fill=(255, 200, 40), rays=True):
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=fill, outline=(230, 150, 0), width=3)
    if rays:
        for k in range(12):
            a = k * math.pi / 6
            d.line((cx + math.cos(a) * r * 1.3, cy + math.sin(a) * r * 1.3,
                    cx + math.cos(a) * r * 1.7, cy + math.sin(a) * r * 1.7),
                   fill=(230, 150, 0), width=4)


def home(path):
    img = Image.new("RGB", (800, 600), (214, 236, 250))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 430, 800, 600), fill=(150, 205, 120))
    sun(d, 710, 110, 45)
    for x in (120, 300, 520):  # hills
        d.ellipse((x - 160, 360, x + 160, 560), fill=(110, 180, 95))
    # a grid cell with the character 写 in red tracing ink
    d.rectangle((300, 150, 500, 350), fill="white", outline=(244, 166, 187), width=3)
    d.line((300, 250, 500, 250), fill=(244, 166, 187), width=1)
    d.line((400, 150, 400, 350), fill=(244, 166, 187), width=1)
    centred_text(d, (300, 150, 500, 350), "写", 170, (220, 40, 40))
    # a pencil
    d.polygon([(540, 330), (700, 200), (720, 222), (560, 352)], fill=(255, 205, 60),
              outline=(120, 90, 0))
    d.polygon([(540, 330), (560, 352), (528, 364)], fill=(240, 210, 170), outline=(120, 90, 0))
    centred_text(d, (0, 20, 620, 110), "描红练字  快乐成长", 56, (40, 70, 120))
    centred_text(d, (0, 470, 800, 560), "打开课文、唐诗或生字表，点一笔，描一笔", 30, (30, 80, 30))
    save(img, path)


def ruling(d, kind, box):
    """A small sketch of an exercise book's ruling inside box."""
    l, t, r, b = box
    grey, black = (140, 140, 140), (0, 0, 0)
    if kind in ("笔记本", "数学作业本"):
        for y in range(t + 10, b, 12):
            d.line((l, y, r, y), fill=grey)
        if kind == "数学作业本":
            m = (l + r) // 2
            for x in (l + 14, m, m + 14):
                d.line((x, t + 10, x, b - 4), fill=grey)
    elif kind in ("拼音本", "英文本"):
        for y0 in range(t + 8, b - 24, 30):
            for k in range(4):
                d.line((l, y0 + 6 * k, r, y0 + 6 * k), fill=black)
            if kind == "拼音本":
                for x in range(l, r + 1, (r - l) // 6):
                    d.line((x, y0, x, y0 + 18), fill=black)
    elif kind in ("生字本", "田字格练习本"):
        s = (r - l) // 6
        y0 = t + 6
        while y0 + s <= b:
            if kind == "生字本":
                for k in range(3):
                    d.line((l, y0 + 4 * k, l + 6 * s, y0 + 4 * k), fill=black)
                y0 += 10
            for i in range(6):
                x = l + i * s
                d.rectangle((x, y0, x + s, y0 + s), outline=black)
                d.line((x + s // 2, y0, x + s // 2, y0 + s), fill=grey)
                d.line((x, y0 + s // 2, x + s, y0 + s // 2), fill=grey)
            y0 += s + 4
    elif kind == "作文本":
        s = (r - l) // 10
        for y0 in range(t + 6, b - s, s + 4):
            for i in range(10):
                d.rectangle((l + i * s, y0, l + i * s + s, y0 + s), outline=black)
    elif kind == "五线谱":
        for y0 in range(t + 10, b - 30, 36):
            for k in range(5):
                d.line((l, y0 + 5 * k, r, y0 + 5 * k), fill=black)


def preview(path, kind):
    img = Image.new("RGB", (160, 220), "white")
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, 159, 219), outline=(120, 120, 120))
    if kind is None:
        centred_text(d, (0, 40, 160, 120), "预览", 40, (120, 120, 120))
        d.rectangle((30, 130, 130, 190), outline=(170, 170, 170), width=2)
        d.line((30, 190, 70, 150), fill=(170, 170, 170), width=2)
        d.line((70, 150, 95, 175), fill=(170, 170, 170), width=2)
        d.line((95, 175, 130, 140), fill=(170, 170, 170), width=2)
    else:
        centred_text(d, (0, 2, 160, 26), kind, 16, (60, 60, 60))
        ruling(d, kind, (10, 30, 150, 210))
    save(img, path)


def cover(path, kind, colour):
    w, h = 420, 594
    img = Image.new("RGB", (w, h), colour)
    d = ImageDraw.Draw(img)
    d.rectangle((20, 20, w - 20, h - 20), outline="white", width=4)
    d.rectangle((60, 90, w - 60, 230), fill="white")
    centred_text(d, (60, 90, w - 60, 230), kind, 52 if len(kind) <= 4 else 40, colour)
    d.rectangle((70, 280, w - 70, 470), fill=(255, 255, 255))
    ruling(d, kind, (90, 290, w - 90, 460))
    for k, label in enumerate(("学校", "班级", "姓名")):
        y = 495 + 28 * k
        d.text((90, y - 18), label, font=font(20), fill="white")
        d.line((150, y + 4, w - 90, y + 4), fill="white", width=2)
    save(img, path)


def stick_frame(d, top):
    d.rectangle((12, top + 12, 491, top + BAND - 12), outline=(160, 160, 160), width=2)


def stick_cat(d, cx, cy):
    d.ellipse((cx - 90, cy - 60, cx + 90, cy + 100), outline="black", width=5)   # body
    d.ellipse((cx - 70, cy - 200, cx + 70, cy - 60), outline="black", width=5)   # head
    d.polygon([(cx - 62, cy - 170), (cx - 50, cy - 240), (cx - 15, cy - 195)], outline="black", width=5)
    d.polygon([(cx + 62, cy - 170), (cx + 50, cy - 240), (cx + 15, cy - 195)], outline="black", width=5)
    for ex in (cx - 28, cx + 28):
        d.ellipse((ex - 8, cy - 150, ex + 8, cy - 134), fill="black")
    d.line((cx, cy - 120, cx - 10, cy - 110, cx + 10, cy - 110, cx, cy - 120), fill="black", width=4)
    for s in (-1, 1):
        for k in (-8, 4):
            d.line((cx + s * 25, cy - 112 + k, cx + s * 95, cy - 118 + 2 * k), fill="black", width=3)
    d.arc((cx + 60, cy - 20, cx + 190, cy + 110), 180, 330, fill="black", width=5)  # tail


def stick_fish(d, cx, cy):
    d.ellipse((cx - 140, cy - 70, cx + 80, cy + 70), outline="black", width=5)
    d.polygon([(cx + 70, cy), (cx + 160, cy - 70), (cx + 160, cy + 70)], outline="black", width=5)
    d.ellipse((cx - 100, cy - 25, cx - 80, cy - 5), fill="black")
    for k in range(3):
        d.arc((cx - 60 + 40 * k, cy - 40, cx - 20 + 40 * k, cy + 40), 300, 60, fill="black", width=3)
    for k in range(3):
        d.ellipse((cx - 190 - 20 * k, cy - 120 - 40 * k, cx - 170 - 10 * k, cy - 100 - 30 * k),
                  outline="black", width=3)


def stick_house(d, cx, cy):
    d.rectangle((cx - 130, cy - 60, cx + 130, cy + 140), outline="black", width=5)
    d.polygon([(cx - 160, cy - 60), (cx, cy - 200), (cx + 160, cy - 60)], outline="black", width=5)
    d.rectangle((cx - 30, cy + 40, cx + 30, cy + 140), outline="black", width=5)
    d.rectangle((cx - 105, cy - 30, cx - 55, cy + 20), outline="black", width=4)
    d.line((cx - 80, cy - 30, cx - 80, cy + 20), fill="black", width=3)
    d.rectangle((cx + 55, cy - 30, cx + 105, cy + 20), outline="black", width=4)
    d.line((cx + 80, cy - 30, cx + 80, cy + 20), fill="black", width=3)
    d.rectangle((cx + 70, cy - 170, cx + 105, cy - 100), outline="black", width=4)


def stick_tree(d, cx, cy):
    d.line((cx - 25, cy + 170, cx - 18, cy), fill="black", width=5)
    d.line((cx + 25, cy + 170, cx + 18, cy), fill="black", width=5)
    for bx, by, r in ((cx, cy - 110, 90), (cx - 80, cy - 40, 70), (cx + 80, cy - 40, 70),
                      (cx, cy - 20, 70)):
        d.ellipse((bx - r, by - r, bx + r, by + r), outline="black", width=5)
    d.line((cx - 120, cy + 170, cx + 120, cy + 170), fill="black", width=5)


def stick_flower(d, cx, cy):
    for k in range(8):
        a = k * math.pi / 4
        px, py = cx + math.cos(a) * 70, cy - 80 + math.sin(a) * 70
        d.ellipse((px - 38, py - 38, px + 38, py + 38), outline="black", width=4)
    d.ellipse((cx - 45, cy - 125, cx + 45, cy - 35), outline="black", width=5, fill="white")
    d.line((cx, cy + 10, cx, cy + 200), fill="black", width=5)
    d.ellipse((cx, cy + 80, cx + 90, cy + 120), outline="black", width=4)
    d.ellipse((cx - 90, cy + 120, cx, cy + 160), outline="black", width=4)


STICK = {"小猫": stick_cat, "小鱼": stick_fish, "房子": stick_house, "大树": stick_tree,
         "太阳花": stick_flower}


def stick_drawing(path, name):
    img = Image.new("RGB", (504, 2 * BAND), "white")
    d = ImageDraw.Draw(img)
    stick_frame(d, 0)
    stick_frame(d, BAND)
    STICK[name](d, 252, 330)
    centred_text(d, (0, 30, 504, 80), name, 36, (0, 0, 0))
    centred_text(d, (0, BAND + 30, 504, BAND + 80), "照着画一画", 28, (150, 150, 150))
    save(img, path)


def picture(path, name):
    w, h = 504, 720
    img = Image.new("RGB", (w, h), "white")
    d = ImageDraw.Draw(img)
    if name == "春天的田野":
        d.rectangle((0, 0, w, 400), fill=(200, 230, 250))
        d.rectangle((0, 400, w, h), fill=(160, 215, 110))
        sun(d, 400, 110, 50)
        for k in range(6):
            x = 40 + 80 * k
            d.line((x, 520, x, 460), fill=(60, 140, 60), width=4)
            d.ellipse((x - 18, 430, x + 18, 466), fill=(250, 120, 160))
        for k in range(4):
            d.arc((60 + 90 * k, 200, 100 + 90 * k, 230), 200, 340, fill=(40, 40, 40), width=3)
    elif name == "夜空":
        d.rectangle((0, 0, w, h), fill=(20, 30, 70))
        d.ellipse((330, 60, 430, 160), fill=(250, 240, 180))
        d.ellipse((360, 50, 450, 140), fill=(20, 30, 70))
        for k in range(40):
            x, y = (k * 97) % (w - 20) + 10, (k * 53) % 520 + 20
            d.polygon([(x, y - 6), (x + 2, y - 2), (x + 6, y), (x + 2, y + 2), (x, y + 6),
                       (x - 2, y + 2), (x - 6, y), (x - 2, y - 2)], fill=(255, 255, 210))
        d.rectangle((0, 600, w, h), fill=(30, 50, 40))
    else:  # 数字卡片
        for k in range(10):
            x, y = 24 + (k % 2) * 240, 20 + (k // 2) * 128
            d.rectangle((x, y, x + 216, y + 110), outline=(60, 60, 60), width=3)
            centred_text(d, (x, y, x + 108, y + 110), str(k), 76, COLOURS[k % 8])
            for j in range(k):
                px, py = x + 120 + (j % 5) * 18, y + 38 + (j // 5) * 30
                d.ellipse((px, py, px + 14, py + 14), fill=COLOURS[k % 8])
    centred_text(d, (0, h - 60, w, h - 10), name, 32, (80, 80, 80) if name != "夜空" else (230, 230, 230))
    save(img, path)


def main():
    ap = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    a = ap.parse_args()
    files = os.path.join(a.root, "data", "content", "files")
    home(os.path.join(files, "home.jpg"))
    preview(os.path.join(files, "预览_缺省图片.jpg"), None)
    for kind, colour in zip(BOOKS, COLOURS):
        preview(os.path.join(files, "预览_%s.jpg" % kind), kind)
        cover(os.path.join(files, kind + ".jpg"), kind, colour)
    for name in STICK:
        stick_drawing(os.path.join(files, "简笔画", name + ".jpg"), name)
    for name in ("春天的田野", "夜空", "数字卡片"):
        picture(os.path.join(files, "图片", name + ".jpg"), name)


if __name__ == "__main__":
    main()
