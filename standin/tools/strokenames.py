"""Stroke kinds from recorded stroke names (npm package cnchar-order, MIT licence).

The package's bundle holds two JSON tables: character -> one letter per stroke in stroke order,
and letter -> {"name": "横折钩", "type": "折笔" or "平笔", ...}. Our resource names five kinds:
h 横 (also 提), s 竖, p 撇, d 点 (also 捺), z 折 (every turning stroke and hook).
"""

import json
import os
import re

# plain strokes by name; every stroke of type 折笔 is z
PLAIN_KINDS = {"横": "h", "提": "h", "竖": "s", "撇": "p", "点": "d", "点2": "d", "捺": "d"}


class StrokeNameError(Exception):
    pass


def kind_of(entry):
    if entry.get("type") == "折笔":
        return "z"
    kind = PLAIN_KINDS.get(entry.get("name"))
    if kind is None:
        raise StrokeNameError("unknown plain stroke %r" % entry.get("name"))
    return kind


def parse_bundle(text):
    """The bundle's text -> {char: "kinds"} with one kind letter per stroke."""
    blobs = re.findall(r"JSON\.parse\('(.*?)'\)", text)
    if any("\\" in b for b in blobs):
        raise StrokeNameError("escaped JSON text in the bundle (a new package version?)")
    tables = [json.loads(b) for b in blobs]
    names = [t for t in tables if t and all(isinstance(v, dict) and "name" in v for v in t.values())]
    orders = [t for t in tables if t and all(isinstance(v, str) for v in t.values())]
    if len(names) != 1 or len(orders) != 1:
        raise StrokeNameError("stroke name tables not found in the bundle")
    letters = {k: kind_of(v) for k, v in names[0].items()}
    out = {}
    for ch, seq in orders[0].items():
        try:
            out[ch] = "".join(letters[x] for x in seq)
        except KeyError as e:
            raise StrokeNameError("%s: unknown stroke letter %s" % (ch, e)) from None
    return out


def load(package_dir):
    with open(os.path.join(package_dir, "package.json"), encoding="utf-8") as f:
        main = json.load(f).get("main", "index.js")
    with open(os.path.join(package_dir, main), encoding="utf-8") as f:
        return parse_bundle(f.read())


def choose(ch, named, fallback):
    """The named kinds when their count matches the outline's strokes, else the fallback.
    Returns (kinds as a list, True when named)."""
    kinds = named.get(ch)
    if kinds is not None and len(kinds) == len(fallback):
        return list(kinds), True
    return list(fallback), False
